#include "game/shell/LoadingPanel.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Slider.h"
#include "game/ui/MenuUi.h"

namespace game {

engine::Handle<LoadingPanel> LoadingPanel::Instance;

void LoadingPanel::Init() {
    Instance = this;
    _slider = menu::Find<engine::ui::Slider>(*GetGameObject(), "Slider", "LoadingPanel");
}

float LoadingPanel::BarValue() const {
    return _slider ? _slider->Value() : 0.0f;
}

void LoadingPanel::SetBar(float value) {
    if (_slider) _slider->SetValue(value);
}

void LoadingPanel::LoadSceneAsync(std::string_view sceneName) {
    SetBar(0.0f);
    SetPanelActive(true);
    std::shared_ptr<engine::AsyncOperation> op =
        engine::Engine::Current().Scenes().LoadSceneAsync(std::string(sceneName));
    if (!op) {
        // Nothing will ever report progress: do not leave the screen covered.
        prgCB = nullptr;
        SetPanelActive(false);
        return;
    }
    // One step per load, holding that load's handle; a newer load replaces it.
    prgCB = [this, op] {
        if (op->Failed() || op->Replaced()) {
            // Failed, or replaced by a load this panel does not follow: progress would never
            // reach 1, so stop covering the screen.
            if (op->Failed())
                engine::Log::Error("LoadingPanel: the scene '" + op->SceneName() +
                                   "' could not be loaded");
            prgCB = nullptr;
            SetPanelActive(false);
            return;
        }
        float p = op->Progress();
        SetBar(p);
        if (p == 1.0f) {
            prgCB = nullptr;  // drops the handle
            SetPanelActive(false);
        }
    };
}

void LoadingPanel::Update(float) {
    if (!prgCB) return;
    auto step = prgCB;  // the step may clear itself
    step();
}

void LoadingPanel::OnDestroy() {
    if (Instance.Get() == this) Instance = {};
}

}  // namespace game
