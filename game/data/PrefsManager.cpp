/*
 * Wraps the engine's preference store with typed access and builds the keys used in it. Keys start
 * with a PrefsType name, and getters supply a zero, false or empty default for a missing key.
 */
#include "game/data/PrefsManager.h"

#include <vector>

#include "engine/prefs/Prefs.h"
#include "game/data/Enums.h"

namespace game {

namespace {

engine::Prefs& Store() {
    return engine::Prefs::Instance();
}

std::string Stem(PrefsType type) {
    return std::string(ToString(type));
}

}  // namespace

bool PrefsManager::SetInt(std::string_view key, int value) {
    return Store().SetInt(key, value);
}
bool PrefsManager::SetBool(std::string_view key, bool value) {
    // Stored as an integer, so a flag can also be written as a plain 1 through SetIntsTogether.
    return Store().SetInt(key, value ? 1 : 0);
}
bool PrefsManager::SetFloat(std::string_view key, float value) {
    return Store().SetFloat(key, value);
}
bool PrefsManager::SetString(std::string_view key, std::string_view value) {
    return Store().SetString(key, value);
}
bool PrefsManager::SetIntsTogether(
    std::initializer_list<std::pair<std::string_view, int>> entries) {
    std::vector<engine::Prefs::Entry> batch;
    batch.reserve(entries.size());
    for (const auto& [key, value] : entries) batch.push_back({key, value});
    // Handing over the whole batch in one call lets a purchase store its coins and its flag
    // together.
    return Store().SetTogether(std::span<const engine::Prefs::Entry>(batch));
}

int PrefsManager::GetInt(std::string_view key) {
    return Store().GetInt(key, 0);
}
bool PrefsManager::GetBool(std::string_view key) {
    // Only 1 is true; any other stored number, such as 2, reads as false.
    return Store().GetInt(key, 0) == 1;
}
float PrefsManager::GetFloat(std::string_view key) {
    return Store().GetFloat(key, 0.0f);
}
std::string PrefsManager::GetString(std::string_view key) {
    return Store().GetString(key, {});
}

std::string PrefsManager::CoinKey() {
    // The stem is already the full key, "Coin_0"; no index is appended.
    return Stem(PrefsType::Coin_0);
}
std::string PrefsManager::EquipOwnedKey(int index) {
    // Gun 0 has its own owned key, "EquipData110", distinct from its purchase key "EquipData0".
    // For other guns both keys agree, so gun 2 gives "EquipData2" either way.
    if (index == 0) return Stem(PrefsType::EquipData) + "11" + std::to_string(index);
    return EquipPurchaseKey(index);
}
std::string PrefsManager::EquipPurchaseKey(int index) {
    return Stem(PrefsType::EquipData) + std::to_string(index);
}
// Mission 3 gives "Mission3", the same form GameManager::InitMissionData builds by hand, so the
// two must stay in step.
std::string PrefsManager::MissionKey(int index) {
    return Stem(PrefsType::Mission) + std::to_string(index);
}

}  // namespace game
