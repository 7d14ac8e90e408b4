/*
 * Holds the per-mission tables and completes resource paths from their prefixes. The tables run in
 * parallel: one mission index selects the template, lines, speaker, start position, win threshold
 * and payments, so reordering missions means moving the same row in each table. The path helpers
 * only join text and check neither the number's range nor whether the resource exists.
 */
#include "game/data/Constants.h"

namespace game {

// Order matters more than the digits in the names: mission 3 loads 5_Sarnby, mission 4 loads
// 3_Quarn and mission 5 loads 4_Dunmere.
const std::array<std::string_view, Constants::MissionCount> Constants::PathMissions = {
    "Prefab/CleanPrefab/0_Rubbish", "Prefab/CleanPrefab/1_Car",    "Prefab/CleanPrefab/2_Kovo",
    "Prefab/CleanPrefab/5_Sarnby",  "Prefab/CleanPrefab/3_Quarn",  "Prefab/CleanPrefab/4_Dunmere",
    "Prefab/CleanPrefab/6_Trell",   "Prefab/CleanPrefab/7_Lindel",
};

// Each dialog opens with a greeting, an exclamation or a silence, and one line asks for
// the cleaning.
const std::array<std::vector<std::string_view>, Constants::MissionCount> Constants::Dialog = {{
    {"你好呀！", "我家门口的垃圾桶脏得都发臭了，能帮我用水枪冲洗干净吗？",
     "洗干净了我就付你工钱，拜托啦！"},
    {"嘿，年轻人！", "我的爱车在路边停了一个冬天，全是泥点和灰尘。", "能帮我把它冲得亮亮的吗？",
     "洗完之后报酬少不了你的。"},
    {"......", "唉，我的渔船出海一趟回来，船身上全是水垢和海藻。",
     "能帮我把船身和驾驶舱都冲洗干净吗？", "谢谢你，真是帮了大忙。"},
    {"哇，你终于来了！", "我的水果摊被尘土和果汁弄得脏兮兮的，客人都不愿意靠近了。",
     "请把摊位和遮阳棚都冲洗干净吧。", "等你洗完，我请你吃水果，工钱也照付！"},
    {"欢迎欢迎！", "我的小屋明天要迎接一位重要的客人。", "墙上这么脏可不行，拜托你把小屋冲洗干净！",
     "做得好的话，我会多付你一些报酬。"},
    {"早上好！", "这栋老房子被风吹雨打，墙上全是污渍。", "能帮我把它冲洗得焕然一新吗？",
     "辛苦你了，回头见！"},
    {"天哪！", "一场大风把我的餐厅弄得满是泥土，快帮我把它冲洗干净吧！",
     "洗完我马上付钱，谢谢你！"},
    {"又见面啦！", "这次是我的大餐厅，重新开张之前想让它干干净净的。",
     "请帮我把整座餐厅的门面冲洗一遍吧。", "这是最后一单了，谢谢你一路的帮忙，再见！"},
}};

// Speakers may repeat: Tobble has missions 2 and 3, and Lindel both the first and the last.
const std::array<Character, Constants::MissionCount> Constants::Characters = {
    Character::Lindel, Character::Morrow, Character::Tobble, Character::Tobble,
    Character::Quarn,  Character::Morrow, Character::Vesk,   Character::Lindel,
};

// Only x differs between missions; height 1.2 and depth 18 are shared by all eight.
const std::array<glm::vec3, Constants::MissionCount> Constants::PlayerMissionPos = {
    glm::vec3(-8.0f, 1.2f, 18.0f),  glm::vec3(3.0f, 1.2f, 18.0f),   glm::vec3(-8.0f, 1.2f, 18.0f),
    glm::vec3(17.0f, 1.2f, 18.0f),  glm::vec3(-15.5f, 1.2f, 18.0f), glm::vec3(13.5f, 1.2f, 18.0f),
    glm::vec3(-31.0f, 1.2f, 18.0f), glm::vec3(0.0f, 1.2f, 18.0f),
};

// The share of dirt that may remain, so a higher number is easier: mission 0 is won at 70 percent
// cleaned, mission 6 at 35.
const std::array<int, Constants::MissionCount> Constants::MissonRate = {30, 25, 40, 25,
                                                                        60, 55, 65, 55};
const std::array<int, Constants::MissionCount> Constants::MissonRewrd = {1000, 2000, 2000, 3000,
                                                                         3000, 3000, 5000, 5000};
// Goes with MissonNeedTime below: mission 0 has a bonus of 200 and a limit of 90 seconds, next to
// its 1000 for winning.
const std::array<int, Constants::MissionCount> Constants::MissonTimeReward = {200, 450, 450, 450,
                                                                              600, 600, 800, 800};
const std::array<int, Constants::MissionCount> Constants::MissonNeedTime = {90,  90,  90,  120,
                                                                            120, 120, 120, 120};

// The prefix already ends in an underscore, so gun 3 gives "Prefab/GunPrefab/WaterGun_3".
std::string Constants::GunPrefabPath(int gun) {
    return std::string(PathGunPrefab) + std::to_string(gun);
}

// This prefix has no trailing underscore, so it is added here: gun 3 gives
// "Sprites/WaterGun/WaterGun_3".
std::string Constants::WaterGunSpritePath(int gun) {
    return std::string(PathWaterGunSprite) + "_" + std::to_string(gun);
}

// The text from ToString becomes part of the path, so renaming a character there also changes
// which sprite is looked for.
std::string Constants::AvatarSpritePath(Character character) {
    return std::string(PathAvatarSprite) + "/" + std::string(ToString(character));
}

std::string Constants::NozzleSpritePath(int nozzle) {
    return std::string(PathNozzle) + "_" + std::to_string(nozzle);
}

// The prefix ends in a slash, so mission 0 gives "Sprites/Mission/0".
std::string Constants::MissionSpritePath(int mission) {
    return std::string(PathMissonSprite) + std::to_string(mission);
}

}  // namespace game
