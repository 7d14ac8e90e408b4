/*
 * Shows and edits the shared settings through six rows. Each control follows the same loop: copy
 * Settings::Current, change one field, hand the copy to Preview (sliders) or Apply (switches),
 * then call Refresh, which redraws all rows from Settings::Current. The dialog therefore keeps no
 * setting values of its own. Show loads, attaches and initialises the dialog and starts its
 * pop-in; Close applies the current settings, destroys the object and finally runs the caller's
 * callback.
 */
#include "game/ui/SettingsPanel.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/ui/MenuUi.h"

namespace game {

namespace {

constexpr std::string_view Who = "SettingsPanel";

}  // namespace

// Two decimals are always written, so 1.5 reads "1.50". The buffer has room for 15 characters and
// the terminator; snprintf cuts off anything longer.
std::string SettingsPanel::SensitivityLabel(float sensitivity) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(sensitivity));
    return text;
}

std::string SettingsPanel::FieldOfViewLabel(float degrees) {
    // Rounds to the nearest whole degree, halves away from zero: 72.5 shows as 73, where a plain
    // cast would give 72.
    return std::to_string(static_cast<int>(std::lround(degrees))) + "°";
}

// The setting is a fraction, so 0.456 becomes 45.6 and shows as 46%.
std::string SettingsPanel::VolumeLabel(float volume) {
    return std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + "%";
}

std::string SettingsPanel::InvertLabel(bool invert) {
    return invert ? "开" : "关";
}

std::string SettingsPanel::SprayModeLabel(bool toggle) {
    return toggle ? "点按切换" : "按住喷水";
}

engine::Handle<SettingsPanel> SettingsPanel::Show(std::function<void()> onClose) {
    auto* shell = GameShell::Current();
    if (!shell) {
        engine::Log::Error("SettingsPanel::Show(): no game manager to load the panel");
        return {};
    }
    engine::GameObject* go = shell->LoadPrefab(Constants::PathSettingsPanel, false);
    if (!go) return {};
    auto* panel = go->GetComponent<SettingsPanel>();
    if (!panel) {
        engine::Log::Error("SettingsPanel::Show(): the template has no SettingsPanel");
        engine::GameObject::Destroy(go);
        return {};
    }
    if (!menu::AttachToCanvas(*go, Who)) return {};
    go->SetName("SettingsPanel");
    panel->_onClose = std::move(onClose);
    panel->Init();
    // Init has already filled the rows, so the card grows with its real values in place. A
    // template without this child only loses the animation.
    if (auto* box = go->FindChild("Panel")) {
        engine::Transform& t = box->GetTransform();
        t.SetLocalScale(glm::vec3(0.0f));
        engine::Tweens::Scale(t, 1.0f, PopInSeconds).SetEase(engine::Ease::OutBack);
    }
    return engine::Handle<SettingsPanel>(panel);
}

// Finds the slider and value label under the row's path and wires the drag. The row's `set`
// function writes the slider value into the settings, which lets a row convert units on the way. A
// row without a slider still keeps its label for Refresh to fill.
void SettingsPanel::BindSlider(Row& row, const char* path,
                               std::function<void(Settings&, float)> set) {
    const auto& root = *GetGameObject();
    std::string base = std::string("Panel/Rows/") + path;
    row.slider = engine::Handle<engine::ui::Slider>(
        menu::Find<engine::ui::Slider>(root, base + "/Slider", Who));
    row.value =
        engine::Handle<engine::ui::Text>(menu::Find<engine::ui::Text>(root, base + "/Value", Who));
    auto* slider = row.slider.Get();
    if (!slider) return;
    engine::Handle<SettingsPanel> self(this);
    slider->onValueChanged.AddListener([self, set](float v) {
        if (!self) return;
        // Working on a copy of the current settings leaves the other fields as they are, so each
        // slider edits just its own.
        Settings s = Settings::Current();
        set(s, v);
        Settings::Preview(s);
        self->Refresh();
    });
}

// The caption is a child of the button itself, so both are found from one base path. A press is a
// single finished change, which is why it goes through Apply at once instead of Preview.
void SettingsPanel::BindSwitch(engine::Handle<engine::ui::Text>& caption, const char* path,
                               std::function<void(Settings&)> flip) {
    const auto& root = *GetGameObject();
    std::string base = std::string("Panel/Rows/") + path + "/Button";
    caption =
        engine::Handle<engine::ui::Text>(menu::Find<engine::ui::Text>(root, base + "/Text", Who));
    engine::Handle<SettingsPanel> self(this);
    menu::BindClick(
        root, base,
        [self, flip] {
            if (!self) return;
            menu::PlayClick();
            Settings s = Settings::Current();
            flip(s);
            Settings::Apply(s);
            self->Refresh();
        },
        Who);
}

void SettingsPanel::Init() {
    BindSlider(_sensitivity, "Sensitivity", [](Settings& s, float v) { s.lookSensitivity = v; });
    BindSlider(_fieldOfView, "FieldOfView", [](Settings& s, float v) { s.fieldOfView = v; });
    // The volume sliders count whole percent.
    BindSlider(_music, "Music", [](Settings& s, float v) { s.musicVolume = v / 100.0f; });
    BindSlider(_effects, "Effects", [](Settings& s, float v) { s.effectsVolume = v / 100.0f; });
    BindSwitch(_invert, "InvertLook", [](Settings& s) { s.invertLook = !s.invertLook; });
    BindSwitch(_sprayMode, "SprayMode", [](Settings& s) { s.sprayToggle = !s.sprayToggle; });
    const auto& root = *GetGameObject();
    engine::Handle<SettingsPanel> self(this);
    menu::BindClick(
        root, "Panel/Buttons/DefaultsButton",
        [self] {
            if (self) self->OnDefaultsClick();
        },
        Who);
    // The done button and the mask share this handler and its click sound; the keys read in Update
    // call Close directly.
    auto close = [self] {
        if (!self) return;
        menu::PlayClick();
        self->Close();
    };
    menu::BindClick(root, "Panel/Buttons/DoneButton", close, Who);
    menu::BindClick(root, "Mask", close, Who);
    // Comes last because it writes through the handles that the binding calls above have found.
    Refresh();
}

void SettingsPanel::Refresh() {
    const Settings& s = Settings::Current();
    auto show = [](Row& row, float sliderValue, const std::string& label) {
        // A notifying setter would fire the listener from BindSlider, which calls Refresh again;
        // the silent one breaks that loop.
        if (auto* slider = row.slider.Get()) slider->SetValueWithoutNotify(sliderValue);
        if (auto* t = row.value.Get()) t->SetText(label);
    };
    show(_sensitivity, s.lookSensitivity, SensitivityLabel(s.lookSensitivity));
    show(_fieldOfView, s.fieldOfView, FieldOfViewLabel(s.fieldOfView));
    // Mirrors the division in Init: a slider at 35 is held as 0.35 and shown at 35 again.
    show(_music, s.musicVolume * 100.0f, VolumeLabel(s.musicVolume));
    show(_effects, s.effectsVolume * 100.0f, VolumeLabel(s.effectsVolume));
    if (auto* t = _invert.Get()) t->SetText(InvertLabel(s.invertLook));
    if (auto* t = _sprayMode.Get()) t->SetText(SprayModeLabel(s.sprayToggle));
}

void SettingsPanel::OnDefaultsClick() {
    menu::PlayClick();
    // The defaults are whatever a default-constructed Settings holds, so a new field is reset by
    // this button through its initial value in that struct.
    Settings::Apply(Settings{});
    Refresh();
}

void SettingsPanel::Close() {
    // The buttons, the mask and the keys all lead here; the flag lets only the first call through,
    // so the callback cannot run twice.
    if (_closing) return;
    _closing = true;
    // Sliders have only previewed their changes so far; this is the step that stores them.
    Settings::Apply(Settings::Current());
    // Moved into a local because destroying the object can end the member's life before the
    // callback runs at the end.
    auto onClose = std::move(_onClose);
    GetGameObject()->SetActive(false);
    engine::GameObject::Destroy(GetGameObject());
    if (onClose) onClose();
}

void SettingsPanel::Update(float) {
    // Tested before any ConsumePress, so a press meant for a layer above is not used up here.
    if (!engine::ui::ModalLayer::OnTop(*GetGameObject())) return;
    auto& input = engine::Engine::Current().GetInput();
    if (input.ConsumePress("escape") || input.ConsumePress("pad:b")) Close();
}

}  // namespace game
