/*
 * Wraps engine, clipboard, folder and calendar calls in short static helpers. The SetLocalPos
 * family goes through one function that rewrites the local position. Chance tests and random picks
 * both draw from the generator that Draws selects, so they advance one shared sequence and adding
 * a draw shifts the ones after it.
 */
#include "game/services/ZTool.h"

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiConvert.h"

namespace game {

// A string_view must not be built from a null pointer, so null becomes an empty view first.
void ZTool::CopyText(const char* text) {
    CopyText(text ? std::string_view(text) : std::string_view());
}

void ZTool::CopyText(std::string_view text) {
    engine::Clipboard::SetText(std::string(text));
}

// The returned reference is the argument itself, so it is valid only as long as the caller's path.
const std::filesystem::path& ZTool::CheckAndCreateDirectory(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) std::filesystem::create_directories(path);
    return path;
}

glm::vec2 ZTool::WorldToScreenPoint(const engine::ui::Canvas& canvas, glm::vec3 world) {
    return engine::ui::WorldToCanvasLocal(canvas, world).value_or(glm::vec2(0.0f));
}

void ZTool::Identity(engine::Transform& transform) {
    transform.SetLocalPosition(glm::vec3(0.0f));
    // glm::quat takes w first, so this is the rotation by nothing.
    transform.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    transform.SetLocalScale(glm::vec3(1.0f));
}

namespace {
// Reads the local position once, replaces the given axes and writes it back whole.
void ReplaceLocal(engine::Transform& t, std::optional<float> x, std::optional<float> y,
                  std::optional<float> z) {
    glm::vec3 p = t.LocalPosition();
    // An axis left empty keeps its value, while a given 0 is written: (1, 2, 3) with x = 0 and z =
    // 7 becomes (0, 2, 7).
    p = {x.value_or(p.x), y.value_or(p.y), z.value_or(p.z)};
    t.SetLocalPosition(p);
}
}  // namespace

void ZTool::SetLocalPosX(engine::Transform& transform, float x) {
    ReplaceLocal(transform, x, {}, {});
}
void ZTool::SetLocalPosY(engine::Transform& transform, float y) {
    ReplaceLocal(transform, {}, y, {});
}
void ZTool::SetLocalPosZ(engine::Transform& transform, float z) {
    ReplaceLocal(transform, {}, {}, z);
}
void ZTool::SetLocalPosXY(engine::Transform& transform, float x, float y) {
    ReplaceLocal(transform, x, y, {});
}
void ZTool::SetLocalPosXZ(engine::Transform& transform, float x, float z) {
    ReplaceLocal(transform, x, {}, z);
}
void ZTool::SetLocalPosYZ(engine::Transform& transform, float y, float z) {
    ReplaceLocal(transform, {}, y, z);
}

void ZTool::AddChild(engine::Transform& transform, engine::Transform& child) {
    child.SetParent(&transform, true);
}

// IsInRange(30, 0, 100) is true for the draws 0 to 29, 30 of the 100 possible ones.
bool ZTool::IsInRange(int range, int minInclusive, int maxExclusive) {
    return Draws().Range(minInclusive, maxExclusive) < range;
}

bool ZTool::InTimeRange(int year, int month, int day, int hour, int minute, int second) {
    return InTimeRange(year, month, day, hour, minute, second, std::time(nullptr));
}

bool ZTool::InTimeRange(int year, int month, int day, int hour, int minute, int second,
                        std::time_t now) {
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    moment.tm_isdst = -1;  // let the C library decide summer time for that date
    return now < std::mktime(&moment);
}

// The engine is looked up on each call, so draws switch to its generator once one runs. The
// fallback is static and continues its sequence between calls instead of restarting.
engine::Random& ZTool::Draws() {
    if (auto* e = engine::Engine::TryCurrent()) return e->GetRandom();
    static engine::Random fallback;
    return fallback;
}

std::size_t ZTool::RandomIndex(std::size_t count) {
    return static_cast<std::size_t>(Draws().Range(0, static_cast<int>(count)));
}

}  // namespace game
