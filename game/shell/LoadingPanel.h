#pragma once

#include <functional>
#include <string_view>

#include "engine/core/Object.h"
#include "game/ui/Panel.h"

namespace engine {
class AsyncOperation;
}
namespace engine::ui {
class Slider;
}

namespace game {

// The loading screen: a load behind the progress bar ("Slider", 0 to 1). It is visible
// from LoadSceneAsync until the frame in which the load's progress reads exactly 1; a
// newer load replaces the progress step, so the bar follows the newest load.
class LoadingPanel : public LoadingBar {
  public:
    // The loading panel that last ran Init.
    static engine::Handle<LoadingPanel> Instance;

    void Init() override;
    void LoadSceneAsync(std::string_view sceneName) override;

    // Whether a load is being followed.
    bool Following() const { return static_cast<bool>(prgCB); }
    float BarValue() const;

  protected:
    // Runs the progress step once per frame while one is set.
    void Update(float dt) override;
    void OnDestroy() override;

  private:
    void SetBar(float value);

    engine::Handle<engine::ui::Slider> _slider;
    std::function<void()> prgCB;
};

}  // namespace game
