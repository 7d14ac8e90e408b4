#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Scene.h"

namespace engine {

// Fills a freshly created scene with its objects; false when it cannot.
using SceneBuild = std::function<bool(Scene&)>;
// Finds how to build a scene by name (for example by parsing its file); nothing when the
// scene does not exist or cannot be read.
using SceneResolver = std::function<std::optional<SceneBuild>(const std::string& name)>;

// Progress of an asynchronous scene load, shared between the SceneManager and whoever
// asked for it, so a caller may keep it across frames and loads.
//
//   outcome    IsDone  Failed  Replaced  Progress            completed callback
//   loading    false   false   false     0, 0.3, 0.9         -
//   loaded     true    false   false     1                   once, after the swap
//   failed     true    true    false     where it stopped    never
//   replaced   true    false   true      where it stopped    never
//
// A load is replaced when another load (direct or async) is asked for before it swapped
// in: the last request wins, and the earlier one reads as finished without its scene.
class AsyncOperation {
  public:
    float Progress() const { return _progress; }
    bool IsDone() const { return _done; }
    bool Failed() const { return _failed; }
    bool Replaced() const { return _replaced; }
    const std::string& SceneName() const { return _sceneName; }
    void OnCompleted(std::function<void()> fn) { _completed = std::move(fn); }

  private:
    friend class SceneManager;
    std::string _sceneName;
    float _progress = 0.0f;
    bool _done = false;
    bool _failed = false;
    bool _replaced = false;
    int _stage = 0;
    std::optional<SceneBuild> _build;
    std::unique_ptr<Scene> _staging;
    std::function<void()> _completed;
};

// One loaded scene at a time plus the persistent scene. A completed load replaces the
// loaded scene; objects moved to the persistent scene survive. As a scene swaps in,
// every held key and pointer is released (Input::ReleaseAll).
//
//   load kind   requested        completes
//   direct      LoadScene(name)  at the end of the same frame
//   async       LoadSceneAsync   over several frames: resolve (0.3), build (0.9),
//                                swap in (1.0, done)
class SceneManager {
  public:
    SceneManager();
    ~SceneManager();

    // Scenes written in code; they win over the resolver.
    void RegisterScene(const std::string& name, SceneBuild build);
    // Fallback for names not registered (the asset module resolves scene files).
    void SetResolver(SceneResolver resolver) { _resolver = std::move(resolver); }
    bool HasScene(const std::string& name) const;

    Scene* ActiveScene() const { return _active.get(); }
    Scene& Persistent() { return *_persistent; }
    // Where new objects go: the scene being built, else the active scene.
    Scene& TargetScene();

    // False when no such scene exists; the current scene then stays.
    bool LoadScene(const std::string& name);
    // Nullptr when no such scene exists.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    bool IsLoading() const { return _pendingDirect.has_value() || _async != nullptr; }

    // Called by the engine at the end of each frame.
    void AdvanceLoads();
    // Every loaded scene, persistent last.
    std::vector<Scene*> LoadedScenes() const;

    // Frees everything, for the end of a run.
    void UnloadAll();

  private:
    std::optional<SceneBuild> Resolve(const std::string& name) const;
    void SwapIn(std::unique_ptr<Scene> scene);
    // Ends the async load in flight, if any, without its scene.
    void ReplaceAsync(const std::string& by);
    void AdvanceAsync();
    static void Finish(AsyncOperation& op);

    std::map<std::string, SceneBuild> _registered;
    SceneResolver _resolver;
    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _persistent;
    std::optional<std::pair<std::string, SceneBuild>> _pendingDirect;
    std::shared_ptr<AsyncOperation> _async;
    Scene* _building = nullptr;
};

}  // namespace engine
