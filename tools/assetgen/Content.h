#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/assetgen/Dirt.h"
#include "tools/assetgen/ModelBuilder.h"

namespace assetgen {

inline constexpr int MissionCount = 8;
inline constexpr int GunCount = 10;
inline constexpr float EyeHeight = 1.2f;
inline constexpr float SprayReach = 5.0f;

// A mission object in the street. Its model's origin is the point the player faces at
// the start (the mission template's origin), so the model's ground lies `originHeight`
// below it.
struct MissionSite {
    const char* templateName;  // "0_Rubbish": Models/Clean/<name>, Textures/Dirt/<name>
    glm::vec3 player;          // where the game puts the player (eye height 1.2)
    glm::vec3 origin;          // world position of the template's origin
    float yaw;                 // degrees about +Y
    float groundY;             // world height of the ground under it
    int maskSize;
};

const std::array<MissionSite, MissionCount>& MissionSites();

Model BuildMissionModel(int index);
DirtRules MissionDirt(int index);

// Gun n, held at the origin (the hand), pointing along +Z; marker "SprayPos" at the
// nozzle tip, forward = spray direction.
Model BuildGun(int index);

struct StreetPiece {
    std::string name;  // Models/Street/<name>
    Model model;
};
std::vector<StreetPiece> BuildStreetModels();

// Where everything stands: the street pieces and props, the eight mission objects and
// the player's start for each mission.
nlohmann::json BuildStreetLayout();

// Yaw and pitch (degrees, pitch positive down) that look from `from` toward `to`.
glm::vec2 LookAngles(glm::vec3 from, glm::vec3 to);
// The start view after the joystick's start conversion mirrors the pitch: the pitch the
// player actually sees with (positive looks down), from the pitch that faced the origin.
float StartViewPitch(float facingPitch);

}  // namespace assetgen
