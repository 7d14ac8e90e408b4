#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/Enums.h"

namespace game {

// The fixed content of the game: scene names, every resource path loaded by name, a few
// numbers, the privacy key and the eight per-mission tables (indexed by mission 0 to 7,
// the same index as the mission catalogue). Nothing here changes while the game runs.
struct Constants {
    static constexpr std::string_view StartScene = "Start";
    static constexpr std::string_view MainScene = "Main";

    // World units per second.
    static constexpr int PlayerMoveSpeed = 3;
    // Joystick knob travel in pixels on a screen 1080 pixels high; scales with the height.
    static constexpr int ScreenOPDistance = 90;
    static constexpr std::string_view KEY_AGREEPRIVACY = "KEY_AGREEPRIVACY";
    static constexpr int MissionCount = 8;

    static constexpr std::string_view PathEquipBtn = "Prefab/UIPrefab/EquipButton";
    static constexpr std::string_view PathTipPanel = "Prefab/UIPrefab/TipPanel";
    static constexpr std::string_view PathFreeUsePanel = "Prefab/UIPrefab/FreeUsePanel";
    static constexpr std::string_view PathSettingsPanel = "Prefab/UIPrefab/SettingsPanel";
    static constexpr std::string_view PathPrivacyPanel = "Prefab/UIPrefab/PrivacyPanel";
    static constexpr std::string_view PathMissionBtn = "Prefab/UIPrefab/MissionButton";
    static constexpr std::string_view PathReward = "Prefab/UIPrefab/Reward";
    // Prefix: gun n is this followed by n.
    static constexpr std::string_view PathGunPrefab = "Prefab/GunPrefab/WaterGun_";
    static constexpr std::string_view PathSmokeParticlePrefab = "Prefab/ParticlePrefab/SpraySmoke";
    static constexpr std::string_view PathSmokeParticlePrefab_2 =
        "Prefab/ParticlePrefab/SpraySmoke_2";
    static constexpr std::string_view PathAudio_A = "Audios/Audio_A";
    static constexpr std::string_view PathAudio_B = "Audios/Audio_B";
    static constexpr std::string_view PathAudio_C = "Audios/Audio_C";
    static constexpr std::string_view PathAudio_D = "Audios/Audio_D";
    static constexpr std::string_view PathAudio_BtnClick = "Audios/ButtonClick";
    static constexpr std::string_view PathAudio_BtnClick_1 = "Audios/ButtonClick_1";
    static constexpr std::string_view PathAudio_Nozzle = "Audios/Nozzle";
    static constexpr std::string_view PathAudio_MainBgm = "Audios/MainBgm";
    static constexpr std::string_view PathAudio_Footsteps = "Audios/Footsteps";
    static constexpr std::string_view PathAudio_Win = "Audios/Win";
    // A piece of the mission object washed clean.
    static constexpr std::string_view PathAudio_PartClean = "Audios/PartClean";
    // Prefix: picture of gun n is this, "_" and n.
    static constexpr std::string_view PathWaterGunSprite = "Sprites/WaterGun/WaterGun";
    // Folder: the avatar of a speaker is this, "/" and the speaker's name.
    static constexpr std::string_view PathAvatarSprite = "Sprites/Avatar";
    static constexpr std::string_view PathNozzlePrefab = "Prefab/UIPrefab/NozzleBtn";
    // Prefix: picture of nozzle n is this, "_" and n.
    static constexpr std::string_view PathNozzle = "Sprites/WaterGun/Nozzle";
    static constexpr std::string_view PathMissonRewardIcon = "Sprites/EmptyStar";
    static constexpr std::string_view PathMissonQualityIcon = "Sprites/StarIcon";
    static constexpr std::string_view PathMissonAccuracyIcon = "Sprites/EmptyStar";
    static constexpr std::string_view PathMissonTimeIcon = "Sprites/StarIcon";
    // Prefix: icon of mission n is this followed by n.
    static constexpr std::string_view PathMissonSprite = "Sprites/Mission/";

    // The list position decides the mission, not the digit a template name starts with.
    static const std::array<std::string_view, MissionCount> PathMissions;
    // The customer's lines per mission, all spoken by Characters[i].
    static const std::array<std::vector<std::string_view>, MissionCount> Dialog;
    static const std::array<Character, MissionCount> Characters;
    // Where the player stands when the mission starts.
    static const std::array<glm::vec3, MissionCount> PlayerMissionPos;
    // The mission is won once (100 - MissonRate[i]) percent of the dirt is cleaned.
    static const std::array<int, MissionCount> MissonRate;
    // Coins paid on winning.
    static const std::array<int, MissionCount> MissonRewrd;
    // Time bonus, also the lower base of the quality and accuracy bonuses.
    static const std::array<int, MissionCount> MissonTimeReward;
    // Time limit in seconds for the time bonus.
    static const std::array<int, MissionCount> MissonNeedTime;

    // The prefixes above, completed.
    static std::string GunPrefabPath(int gun);
    static std::string WaterGunSpritePath(int gun);
    static std::string AvatarSpritePath(Character character);
    static std::string NozzleSpritePath(int nozzle);
    static std::string MissionSpritePath(int mission);
};

}  // namespace game
