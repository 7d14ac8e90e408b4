#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace game {

// The game's thin wrapper over the preference store (engine::Prefs::Instance()). Every
// Set is committed to disk before it returns; absent keys read as 0, 0.0 or "". Flags are
// integers: SetBool stores 1 or 0, GetBool is true only for a stored 1.
//
// Keys of the game: "Coin_0"; "EquipData110" (gun 0) and "EquipData1" .. "EquipData9";
// "Mission0" .. "Mission7"; "KEY_AGREEPRIVACY".
class PrefsManager {
  public:
    // Each returns false when the value could not be saved (the store logs why).
    static bool SetInt(std::string_view key, int value);
    static bool SetBool(std::string_view key, bool value);
    static bool SetFloat(std::string_view key, float value);
    static bool SetString(std::string_view key, std::string_view value);
    // Several integers in one transaction: after a crash at any moment either all of them
    // are stored or none is.
    static bool SetIntsTogether(std::initializer_list<std::pair<std::string_view, int>> entries);

    static int GetInt(std::string_view key);
    static bool GetBool(std::string_view key);
    static float GetFloat(std::string_view key);
    static std::string GetString(std::string_view key);

    // "Coin_0".
    static std::string CoinKey();
    // The owned flag of gun `index` as the catalogue reads it: "EquipData110" for gun 0
    // (always owned, rewritten at every start), "EquipData" + index for the others.
    static std::string EquipOwnedKey(int index);
    // The key a purchase of gun `index` writes: "EquipData" + index, never with the "11".
    static std::string EquipPurchaseKey(int index);
    // "Mission" + index.
    static std::string MissionKey(int index);
};

}  // namespace game
