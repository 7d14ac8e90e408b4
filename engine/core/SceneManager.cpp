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
    return _registered.count(name) > 0 || (_resolver && _resolver(name).has_value());
}

Scene& SceneManager::TargetScene() { return _building ? *_building : *_active; }

std::optional<SceneBuild> SceneManager::Resolve(const std::string& name) const {
    if (auto it = _registered.find(name); it != _registered.end()) return it->second;
    if (_resolver) return _resolver(name);
    return std::nullopt;
}

bool SceneManager::LoadScene(const std::string& name) {
    auto build = Resolve(name);
    if (!build) {
        Log::Error("SceneManager::LoadScene(): no scene named '" + name + "'");
        return false;
    }
    Trace::Emit("scene_load", {{"scene", name}, {"mode", "direct"}});
    _pendingDirect.emplace(name, std::move(*build));
    return true;
}

AsyncOperation* SceneManager::LoadSceneAsync(const std::string& name) {
    auto build = Resolve(name);
    if (!build) {
        Log::Error("SceneManager::LoadSceneAsync(): no scene named '" + name + "'");
        return nullptr;
    }
    Trace::Emit("scene_load", {{"scene", name}, {"mode", "async"}});
    if (_async) Log::Warning("SceneManager::LoadSceneAsync(): '" + _async->_sceneName +
                             "' is replaced by '" + name + "' before it finished");
    _async = std::make_unique<AsyncOperation>();
    _async->_sceneName = name;
    _async->_build = std::move(build);
    return _async.get();
}

void SceneManager::AdvanceLoads() {
    if (_pendingDirect) {
        auto [name, build] = std::move(*_pendingDirect);
        _pendingDirect.reset();
        auto scene = std::make_unique<Scene>(name);
        scene->_building = true;
        _building = scene.get();
        bool ok = build(*scene);
        _building = nullptr;
        if (ok) {
            SwapIn(std::move(scene));
        } else {
            Log::Error("SceneManager: scene '" + name + "' failed to build; keeping the current scene");
            Engine::Current().TearDownScene(*scene);
        }
        return;  // one load per frame
    }
    if (!_async) return;
    AsyncOperation& op = *_async;
    switch (op._stage) {
        case 0:
            op._progress = 0.3f;
            op._stage = 1;
            break;
        case 1: {
            op._staging = std::make_unique<Scene>(op._sceneName);
            op._staging->_building = true;
            _building = op._staging.get();
            bool ok = (*op._build)(*op._staging);
            _building = nullptr;
            if (!ok) {
                Log::Error("SceneManager: scene '" + op._sceneName + "' failed to build; keeping the current scene");
                Engine::Current().TearDownScene(*op._staging);
                op._staging.reset();
                op._failed = true;
                op._done = true;
                _finishedAsync = std::move(_async);
                return;
            }
            op._progress = 0.9f;
            op._stage = 2;
            break;
        }
        default: {
            SwapIn(std::move(op._staging));
            op._progress = 1.0f;
            op._done = true;
            auto completed = std::move(op._completed);
            _finishedAsync = std::move(_async);
            if (completed) completed();
            break;
        }
    }
}

void SceneManager::SwapIn(std::unique_ptr<Scene> scene) {
    auto& engine = Engine::Current();
    if (_active) {
        engine.TearDownScene(*_active);
        _active.reset();
    }
    _active = std::move(scene);
    _active->_building = false;
    Trace::Emit("scene_loaded", {{"scene", _active->Name()}});
    engine.WakeScene(*_active);
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    if (_active) out.push_back(_active.get());
    out.push_back(_persistent.get());
    return out;
}

void SceneManager::UnloadAll() {
    auto* engine = Engine::TryCurrent();
    _async.reset();
    _finishedAsync.reset();
    _pendingDirect.reset();
    if (engine) {
        if (_active) engine->TearDownScene(*_active);
        engine->TearDownScene(*_persistent);
    }
    _active = std::make_unique<Scene>("Untitled");
    _persistent = std::make_unique<Scene>("DontDestroyOnLoad", true);
}

}  // namespace engine
