#pragma once

#include <functional>
#include <string_view>

namespace game {

// The player's settings, stored in the preference store under keys of their own. The
// defaults are how the game plays without them: the touch look rule as it is, a 60° view,
// spray while held, full volume.
struct Settings {
    static constexpr float MinSensitivity = 0.25f, MaxSensitivity = 3.0f;
    static constexpr float MinFieldOfView = 50.0f, MaxFieldOfView = 90.0f;

    float lookSensitivity = 1.0f;  // a factor on every way of turning the view
    bool invertLook = false;       // pushing up looks down
    float fieldOfView = 60.0f;     // vertical, degrees
    bool sprayToggle = false;      // a press starts spraying and the next one stops it
    float musicVolume = 1.0f;      // 0..1
    float effectsVolume = 1.0f;    // 0..1

    bool operator==(const Settings&) const = default;

    // Each value brought into its range (a non-finite one back to its default).
    Settings Clamped() const;

    // Preference keys.
    static constexpr std::string_view LookSensitivityKey = "Settings_LookSensitivity";
    static constexpr std::string_view InvertLookKey = "Settings_InvertLook";
    static constexpr std::string_view FieldOfViewKey = "Settings_FieldOfView";
    static constexpr std::string_view SprayToggleKey = "Settings_SprayToggle";
    static constexpr std::string_view MusicVolumeKey = "Settings_MusicVolume";
    static constexpr std::string_view EffectsVolumeKey = "Settings_EffectsVolume";

    // The settings of this run: read from the store by Load (at start-up), the defaults
    // before that.
    static const Settings& Current();
    // Reads the stored settings; a stored value out of its range is brought into it with a
    // log line naming the key.
    static void Load();
    // Makes `next` (clamped) the current settings, writes the values that differ from the
    // stored ones and tells the listeners. False when a write failed (the value still
    // applies this run).
    static bool Apply(const Settings& next);
    // Makes `next` (clamped) the current settings and tells the listeners, writing
    // nothing: a slider while it is dragged. The next Apply stores it.
    static void Preview(const Settings& next);
    // Called after every change; the id removes it again.
    static int AddListener(std::function<void(const Settings&)> listener);
    static void RemoveListener(int id);
    // Back to the defaults without writing (tests, a fresh run).
    static void ResetForTests();
};

}  // namespace game
