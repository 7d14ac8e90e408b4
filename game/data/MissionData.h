#pragma once

#include <string>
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

}  // namespace game
