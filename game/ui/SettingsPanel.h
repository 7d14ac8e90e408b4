#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Settings.h"

namespace engine::ui {
class Button;
class Slider;
class Text;
}  // namespace engine::ui

namespace game {

// The settings dialog, opened from the main menu and the pause dialog: six rows, each
// applying at once (sliders while dragged, stored when the dialog closes; switches stored
// at once), "恢复默认" back to the defaults, "完 成" or a tap beside the card closes it.
// It is a modal layer: while it shows, the keys are its own and Esc closes it.
class SettingsPanel : public engine::Component {
  public:
    static constexpr float PopInSeconds = 0.3f;

    // A new settings dialog under "Canvas"; `onClose` runs once it has closed. Empty when
    // the template, the shell or the canvas is missing.
    static engine::Handle<SettingsPanel> Show(std::function<void()> onClose = {});

    // Finds the rows, shows the current settings and binds the controls.
    void Init();
    // Stores what the sliders changed, closes, then runs the close action.
    void Close();
    void OnDefaultsClick();

    // The captions the rows show for a setting, for the panel and its tests.
    static std::string SensitivityLabel(float sensitivity);
    static std::string FieldOfViewLabel(float degrees);
    static std::string VolumeLabel(float volume);
    static std::string InvertLabel(bool invert);
    static std::string SprayModeLabel(bool toggle);

  protected:
    void Update(float dt) override;

  private:
    struct Row {
        engine::Handle<engine::ui::Slider> slider;
        engine::Handle<engine::ui::Text> value;
    };
    void Refresh();
    void BindSlider(Row& row, const char* path, std::function<void(Settings&, float)> set);
    void BindSwitch(engine::Handle<engine::ui::Text>& caption, const char* path,
                    std::function<void(Settings&)> flip);

    Row _sensitivity, _fieldOfView, _music, _effects;
    engine::Handle<engine::ui::Text> _invert, _sprayMode;
    std::function<void()> _onClose;
    bool _closing = false;
};

}  // namespace game
