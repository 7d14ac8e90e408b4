// Prefab and scene files: parsed as both, and what loads is built, run for a frame and
// destroyed. A refused file is one error line naming it.
#include <memory>
#include <string>

#include "FuzzDriver.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneFile.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiRegistry.h"

const char* const fuzz::HarnessName = "object-tree";

namespace {

engine::Engine& Setup() {
    static const bool registered = [] {
        engine::Resources::SetRoot(JW_TEST_ASSETS);  // nested prefabs resolve to real ones
        engine::RegisterAssetLoaders();
        engine::RegisterRenderLoaders();
        engine::RegisterRenderComponents();
        engine::RegisterAudioComponents();
        engine::ui::RegisterUiComponents();
        return true;
    }();
    // Never destroyed: at exit the interface's own statics are gone before it would be.
    // Reachable from this static, so the leak checker does not count it.
    static engine::Engine* engine = new engine::Engine();
    (void)registered;
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& engine = Setup();
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool accepted = false;
    {
        fuzz::LogWatch log;
        const std::string label = "Prefab/Fuzz.prefab.json";
        if (auto prefab = engine::Prefab::Parse(text, label)) {
            if (auto* go = prefab->Instantiate()) engine::GameObject::Destroy(go);
            engine.Frame(0.02f);
            accepted = true;
        } else {
            log.ExpectOneRefusal(label);
        }
    }
    {
        fuzz::LogWatch log;
        const std::string label = "Scenes/Fuzz.scene.json";
        if (auto file = engine::SceneFile::Parse(text, label)) {
            engine.Scenes().RegisterScene("Fuzz", [file](engine::Scene& scene) {
                file->Build(scene);
                return true;
            });
            engine.Scenes().LoadScene("Fuzz");
            engine.Frame(0.02f);  // swapped in, replacing the last case's scene
            engine.Frame(0.02f);
            accepted = true;
        } else {
            log.ExpectOneRefusal(label);
        }
    }
    fuzz::Note(!accepted);
    return 0;
}
