/*
 * Loads scenes by name and swaps them in, keeping one active scene beside a persistent one. A
 * request only resolves the name to a build function and stores it; AdvanceLoads does the work
 * later, a direct load in one call and an async load one stage per call. While a build runs,
 * _building sends new objects to the unfinished scene. Builds and callbacks may themselves request
 * loads, so pending state is moved out or copied before they run.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

SceneManager::SceneManager()
    : _active(std::make_unique<Scene>("Untitled")),
      _persistent(std::make_unique<Scene>("DontDestroyOnLoad", true)) {}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(const std::string& name, SceneBuild build) {
    _registered[name] = std::move(build);
}

bool SceneManager::HasScene(const std::string& name) const {
    // Asking about an unregistered name runs the resolver in full and discards the build it
    // returns.
    return _registered.count(name) > 0 || (_resolver && _resolver(name).has_value());
}

Scene& SceneManager::TargetScene() {
    return _building ? *_building : *_active;
}

std::optional<SceneBuild> SceneManager::Resolve(const std::string& name) const {
    if (auto it = _registered.find(name); it != _registered.end()) return it->second;
    if (_resolver) return _resolver(name);
    return std::nullopt;
}

bool SceneManager::LoadScene(const std::string& name) {
    // Resolved before anything is replaced, so an unknown name leaves a load in flight untouched.
    auto build = Resolve(name);
    if (!build) {
        Log::Error("SceneManager::LoadScene(): no scene named '" + name + "'");
        return false;
    }
    Trace::Emit("scene_load", {{"scene", name}, {"mode", "direct"}});
    ReplaceAsync(name);
    _pendingDirect.emplace(name, std::move(*build));
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto build = Resolve(name);
    if (!build) {
        Log::Error("SceneManager::LoadSceneAsync(): no scene named '" + name + "'");
        return nullptr;
    }
    Trace::Emit("scene_load", {{"scene", name}, {"mode", "async"}});
    // A pending direct load stays queued: AdvanceLoads runs it first, and this one starts on a
    // later call.
    ReplaceAsync(name);
    _async = std::make_shared<AsyncOperation>();
    _async->_sceneName = name;
    _async->_build = std::move(build);
    return _async;
}

void SceneManager::ReplaceAsync(const std::string& by) {
    if (!_async) return;
    Log::Warning("SceneManager: the load of '" + _async->_sceneName + "' is replaced by '" + by +
                 "' before it finished");
    auto op = std::move(_async);
    // _staging is set only between the build and the swap. If the request comes from inside the
    // running build, the scene is still local to AdvanceAsync, which sees _replaced and tears it
    // down there.
    if (op->_staging) Engine::Current().Life().TearDownScene(*op->_staging);
    op->_staging.reset();
    op->_replaced = true;
    Finish(*op);
}

// Dropping the build and the callback frees whatever they captured, even while a caller still
// holds the operation.
void SceneManager::Finish(AsyncOperation& op) {
    op._done = true;
    op._build.reset();
    op._completed = nullptr;
}

void SceneManager::AdvanceLoads() {
    if (_pendingDirect) {
        auto [name, build] = std::move(*_pendingDirect);
        // Emptied before the build runs, so a LoadScene call made by the build queues a fresh
        // request that survives.
        _pendingDirect.reset();
        auto scene = std::make_unique<Scene>(name);
        scene->_building = true;
        _building = scene.get();
        bool ok = build(*scene);
        _building = nullptr;
        if (ok) {
            SwapIn(std::move(scene));
        } else {
            Log::Error("SceneManager: scene '" + name +
                       "' failed to build; keeping the current scene");
            Engine::Current().Life().TearDownScene(*scene);
        }
        return;  // one load per frame
    }
    if (_async) AdvanceAsync();
}

void SceneManager::AdvanceAsync() {
    // Held here: anything this step runs (a build, an Awake) may ask for the next load.
    std::shared_ptr<AsyncOperation> op = _async;
    switch (op->_stage) {
        case 0:
            op->_progress = 0.3f;
            op->_stage = 1;
            break;
        case 1: {
            // A copy, because a load requested inside the build makes Finish reset op->_build
            // while it is still executing.
            SceneBuild build = *op->_build;
            auto staging = std::make_unique<Scene>(op->_sceneName);
            staging->_building = true;
            _building = staging.get();
            bool ok = build(*staging);
            _building = nullptr;
            if (!ok || op->_replaced) {
                if (!ok)
                    Log::Error("SceneManager: scene '" + op->_sceneName +
                               "' failed to build; keeping the current scene");
                Engine::Current().Life().TearDownScene(*staging);
                // ReplaceAsync has already finished this operation, and _async may now hold its
                // successor, so neither is touched.
                if (op->_replaced) return;
                op->_failed = true;
                _async.reset();
                Finish(*op);
                return;
            }
            op->_staging = std::move(staging);
            op->_progress = 0.9f;
            op->_stage = 2;
            break;
        }
        default: {
            // Cleared before the swap, so a load requested while the new scene starts is not
            // reported as replacing this one.
            _async.reset();
            op->_progress = 1.0f;
            // Taken out before Finish clears it, then called after the swap so that it sees the
            // new active scene.
            auto completed = std::move(op->_completed);
            Finish(*op);
            SwapIn(std::move(op->_staging));
            if (completed) completed();
            break;
        }
    }
}

void SceneManager::SwapIn(std::unique_ptr<Scene> scene) {
    auto& engine = Engine::Current();
    if (_active) {
        engine.Life().TearDownScene(*_active);
        _active.reset();
    }
    // Nothing pressed in the old scene stays pressed in the new one: a lift the old
    // scene's controls never saw would leave the player walking or spraying.
    engine.GetInput().ReleaseAll();
    _active = std::move(scene);
    // Cleared before SceneLoaded, so code run by that call already finds IsBuilding() false.
    _active->_building = false;
    Trace::Emit("scene_loaded", {{"scene", _active->Name()}});
    engine.Life().SceneLoaded(*_active);
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    if (_active) out.push_back(_active.get());
    out.push_back(_persistent.get());
    return out;
}

void SceneManager::UnloadAll() {
    auto* engine = Engine::TryCurrent();
    if (auto op = std::move(_async)) {
        op->_staging.reset();
        op->_replaced = true;
        Finish(*op);
    }
    _pendingDirect.reset();
    if (engine) {
        if (_active) engine->Life().TearDownScene(*_active);
        engine->Life().TearDownScene(*_persistent);
    }
    // Empty scenes take over because Persistent() and TargetScene() dereference these pointers
    // without a check.
    _active = std::make_unique<Scene>("Untitled");
    _persistent = std::make_unique<Scene>("DontDestroyOnLoad", true);
}

}  // namespace engine
