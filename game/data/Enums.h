#pragma once

#include <optional>
#include <string_view>

namespace game {

// Menu panel states (see GameManager::SetPanelState).
enum class PanelState {
    MainMenu = 0,
    Store = 1,
    LevelSelections = 2,
    Mission = 3,
    Win = 4,
    Pause = 5
};

// Stems of the preference keys: a key is the value's name, alone or followed by an index.
enum class PrefsType { Coin_0 = 0, EquipData = 1, Mission = 2 };

// Speakers of the customers' dialogs; the names are the avatar sprite names.
enum class Character { Tobble = 0, Quarn = 1, Vesk = 2, Morrow = 3, Lindel = 4 };

std::string_view ToString(PanelState state);
std::string_view ToString(PrefsType type);
std::string_view ToString(Character character);

std::optional<PanelState> PanelStateFromString(std::string_view name);
std::optional<Character> CharacterFromString(std::string_view name);

}  // namespace game
