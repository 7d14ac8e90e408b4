#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <string_view>

namespace engine {
class Random;
class Transform;
namespace ui {
class Canvas;
}
}  // namespace engine

namespace game {

// Small stateless helpers on scene objects, random draws, dates, the clipboard and
// folders. Random draws come from the current engine's Random (a fixed seed of our own
// when no engine runs), so a seeded run draws the same numbers every time.
class ZTool {
  public:
    ZTool() = delete;

    // Null puts the empty text: the clipboard is cleared, not left as it was.
    static void CopyText(const char* text);
    static void CopyText(std::string_view text);

    // Creates the folder and its missing parents; a failure (std::filesystem_error)
    // reaches the caller.
    static const std::filesystem::path& CheckAndCreateDirectory(const std::filesystem::path& path);

    // A world point in the local space of the canvas's own rect, projected through the
    // canvas's camera (without one the point's x and y are its screen point). (0, 0) when
    // the point cannot be mapped (behind the camera, rect edge-on).
    static glm::vec2 WorldToScreenPoint(const engine::ui::Canvas& canvas, glm::vec3 world);

    static void Identity(engine::Transform& transform);
    static void SetLocalPosX(engine::Transform& transform, float x);
    static void SetLocalPosY(engine::Transform& transform, float y);
    static void SetLocalPosZ(engine::Transform& transform, float z);
    static void SetLocalPosXY(engine::Transform& transform, float x, float y);
    static void SetLocalPosXZ(engine::Transform& transform, float x, float z);
    static void SetLocalPosYZ(engine::Transform& transform, float y, float z);
    // Attaches `child` under `transform`, keeping the child's world placement.
    static void AddChild(engine::Transform& transform, engine::Transform& child);

    // A chance test: an integer drawn from [minInclusive, maxExclusive) is below `range`.
    // Needs minInclusive < maxExclusive.
    static bool IsInRange(int range, int minInclusive, int maxExclusive);

    // One element chosen uniformly; `values` must not be empty.
    template <class T>
    static const T& GetRandomFrom(std::span<const T> values) {
        return values[RandomIndex(values.size())];
    }
    template <class T, std::size_t N>
    static const T& GetRandomFrom(const T (&values)[N]) {
        return GetRandomFrom(std::span<const T>(values));
    }

    // True while the local date and time is strictly earlier than the given moment (a
    // valid local calendar date and time of day).
    static bool InTimeRange(int year, int month, int day, int hour, int minute, int second);
    // The same against a given "now", for callers that hold the clock themselves.
    static bool InTimeRange(int year, int month, int day, int hour, int minute, int second,
                            std::time_t now);

  private:
    static engine::Random& Draws();
    static std::size_t RandomIndex(std::size_t count);
};

}  // namespace game
