#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace game {

// One mission of the catalogue. The name is the display title and also the tag of the
// mission's object template, by which the mission scene finds the selected one.
class MissionData {
  public:
    MissionData(bool isUnlock, std::string missionName, int stars)
        : IsUnlock(isUnlock), Stars(stars), _missionName(std::move(missionName)) {}

    bool IsUnlock = false;
    int Stars = 0;
    const std::string& MissionName() const { return _missionName; }

  private:
    std::string _missionName;
};

// The fixed rows of the mission catalogue, by mission index: the display title (also the
// tag of the mission's object template) and the star rating.
struct MissionCatalogueRow {
    std::string_view name;
    int stars;
};
inline constexpr std::array<MissionCatalogueRow, 8> MissionCatalogue = {{
    {"Dumpmoor", 2}, {"Ferrowick", 3}, {"Tessaly", 2}, {"Orrin", 4},
    {"Pellam", 3}, {"Garvel", 3}, {"Ystrad", 5}, {"Cumbry", 5},
}};

}  // namespace game
