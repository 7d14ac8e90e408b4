/*
 * Keeps two copies of the settings in memory, the one in effect and the one last loaded or
 * applied, and moves values between them, the preference store and the listeners. Load fills both
 * copies; Preview changes only the live one, so a later Apply can still tell which keys differ
 * from the stored copy. Numbers are brought into range on the way in. Nothing here locks, so calls
 * must not overlap across threads.
 */
#include "game/data/Settings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/data/PrefsManager.h"

namespace game {

namespace {

struct Listeners {
    int next = 1;
    std::map<int, std::function<void(const Settings&)>> byId;
};

Listeners& AllListeners() {
    static Listeners listeners;
    return listeners;
}

Settings& Live() {
    static Settings settings;
    return settings;
}

// What the store holds (or the defaults for keys it does not have).
Settings& Stored() {
    static Settings settings;
    return settings;
}

// A listener removed by an earlier one in the same round is still called, because the copy holds
// it, so whatever it captured must outlive the round.
void Notify() {
    // A copy: a listener may add or remove listeners.
    for (auto& [id, fn] : std::map(AllListeners().byId)) fn(Live());
}

float Within(float value, float low, float high, float fallback) {
    // Tested first because std::clamp would pass a NaN through; an infinity also takes the
    // fallback, not the nearer bound.
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, low, high);
}

// A stored number, or `fallback` when the key is absent; out of range is said and mended.
float StoredFloat(std::string_view key, float low, float high, float fallback) {
    auto& store = engine::Prefs::Instance();
    if (!store.HasKey(key)) return fallback;
    float value = store.GetFloat(key, fallback);
    float kept = Within(value, low, high, fallback);
    // A stored NaN differs from every number, so it is reported too.
    if (kept != value)
        engine::Log::Warning("Settings::Load(): " + std::string(key) + " out of range (" +
                             std::to_string(value) + "), using " + std::to_string(kept));
    return kept;
}

bool StoredFlag(std::string_view key, bool fallback) {
    auto& store = engine::Prefs::Instance();
    if (!store.HasKey(key)) return fallback;
    // Only a stored 1 is true, as in PrefsManager::GetBool; a stored 2 reads as false.
    return store.GetInt(key, fallback ? 1 : 0) == 1;
}

}  // namespace

Settings Settings::Clamped() const {
    const Settings d;
    Settings s = *this;
    s.lookSensitivity = Within(lookSensitivity, MinSensitivity, MaxSensitivity, d.lookSensitivity);
    s.fieldOfView = Within(fieldOfView, MinFieldOfView, MaxFieldOfView, d.fieldOfView);
    s.musicVolume = Within(musicVolume, 0.0f, 1.0f, d.musicVolume);
    s.effectsVolume = Within(effectsVolume, 0.0f, 1.0f, d.effectsVolume);
    return s;
}

const Settings& Settings::Current() {
    return Live();
}

void Settings::Load() {
    const Settings d;
    Settings s;
    s.lookSensitivity =
        StoredFloat(LookSensitivityKey, MinSensitivity, MaxSensitivity, d.lookSensitivity);
    s.invertLook = StoredFlag(InvertLookKey, d.invertLook);
    s.fieldOfView = StoredFloat(FieldOfViewKey, MinFieldOfView, MaxFieldOfView, d.fieldOfView);
    s.sprayToggle = StoredFlag(SprayToggleKey, d.sprayToggle);
    s.musicVolume = StoredFloat(MusicVolumeKey, 0.0f, 1.0f, d.musicVolume);
    s.effectsVolume = StoredFloat(EffectsVolumeKey, 0.0f, 1.0f, d.effectsVolume);
    Live() = s;
    Stored() = s;
    Notify();
}

void Settings::Preview(const Settings& next) {
    const Settings s = next.Clamped();
    // Compared after clamping: a view dragged from 90 to 95 degrees stays at 90 and calls no
    // listener.
    if (s == Live()) return;
    Live() = s;
    Notify();
}

bool Settings::Apply(const Settings& next) {
    // Both copies are taken before being overwritten: `before` decides which keys are written,
    // `shown` whether the listeners are told. After a Preview of volume 0.5 over a stored 1.0,
    // applying 0.5 writes the key but notifies nobody.
    const Settings before = Stored();
    const Settings shown = Live();
    const Settings s = next.Clamped();
    Live() = s;
    Stored() = s;
    bool ok = true;
    // In each of these the Set call stands left of `&& ok`, so it still runs after an earlier
    // write has failed.
    if (s.lookSensitivity != before.lookSensitivity)
        ok = PrefsManager::SetFloat(LookSensitivityKey, s.lookSensitivity) && ok;
    if (s.invertLook != before.invertLook)
        ok = PrefsManager::SetBool(InvertLookKey, s.invertLook) && ok;
    if (s.fieldOfView != before.fieldOfView)
        ok = PrefsManager::SetFloat(FieldOfViewKey, s.fieldOfView) && ok;
    if (s.sprayToggle != before.sprayToggle)
        ok = PrefsManager::SetBool(SprayToggleKey, s.sprayToggle) && ok;
    if (s.musicVolume != before.musicVolume)
        ok = PrefsManager::SetFloat(MusicVolumeKey, s.musicVolume) && ok;
    if (s.effectsVolume != before.effectsVolume)
        ok = PrefsManager::SetFloat(EffectsVolumeKey, s.effectsVolume) && ok;
    if (!(s == shown)) Notify();
    return ok;
}

int Settings::AddListener(std::function<void(const Settings&)> listener) {
    auto& l = AllListeners();
    // Ids count up and are not reused, so an old id cannot remove a newer listener.
    int id = l.next++;
    l.byId.emplace(id, std::move(listener));
    return id;
}

void Settings::RemoveListener(int id) {
    AllListeners().byId.erase(id);
}

void Settings::ResetForTests() {
    // Listeners stay registered and are not told.
    Live() = Settings{};
    Stored() = Settings{};
}

}  // namespace game
