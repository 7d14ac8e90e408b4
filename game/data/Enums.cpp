/*
 * Converts enum values to names and back through one table per enum. Both directions share the
 * same table, so a name that ToString returns for a panel state or character parses back to the
 * same value.
 */
#include "game/data/Enums.h"

#include <array>

namespace game {

namespace {

// Position is the enum's numeric value, so entries must keep the enumerators' order.
constexpr std::array<std::string_view, 6> PanelStateNames = {"MainMenu", "Store", "LevelSelections",
                                                             "Mission",  "Win",   "Pause"};
// These texts become stored preference keys; changing one would orphan values already saved.
constexpr std::array<std::string_view, 3> PrefsTypeNames = {"Coin_0", "EquipData", "Mission"};
constexpr std::array<std::string_view, 5> CharacterNames = {"Tobble", "Quarn", "Vesk", "Morrow",
                                                            "Lindel"};

template <class E, std::size_t N>
std::string_view NameOf(E value, const std::array<std::string_view, N>& names) {
    // A negative value turns into a huge index here, so the single test below covers both ends and
    // yields an empty view.
    auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : std::string_view{};
}

template <class E, std::size_t N>
std::optional<E> FromName(std::string_view name, const std::array<std::string_view, N>& names) {
    // Exact, case-sensitive match: "Store" gives 1, "store" gives nullopt.
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::string_view ToString(PanelState state) {
    return NameOf(state, PanelStateNames);
}
std::string_view ToString(PrefsType type) {
    return NameOf(type, PrefsTypeNames);
}
std::string_view ToString(Character character) {
    return NameOf(character, CharacterNames);
}

std::optional<PanelState> PanelStateFromString(std::string_view name) {
    return FromName<PanelState>(name, PanelStateNames);
}
std::optional<Character> CharacterFromString(std::string_view name) {
    return FromName<Character>(name, CharacterNames);
}

}  // namespace game
