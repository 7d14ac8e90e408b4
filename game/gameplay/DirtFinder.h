#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

// Where the dirt the player cannot see is, in plain functions: which piece an arrow at the
// screen's edge should point at, and which way.
namespace game::finder {

// The player's eye: world pose, vertical field of view and the screen's width / height.
struct View {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fovDegrees = 60.0f;
    float aspect = 16.0f / 9.0f;
    float nearClip = 0.05f;
};

// A piece's dirt in the world: its centre, mean outward direction (short or zero for a piece
// that faces every way) and how much dirt is left on it.
struct Target {
    glm::vec3 centre{0.0f};
    glm::vec3 normal{0.0f};
    float dirt = 0.0f;
};

// A world point in the eye's frame: x right, y up, z forward.
glm::vec3 ToEye(const View& view, glm::vec3 world);
// Inside the picture, `margin` (a share of the half-width and half-height) from its edges.
bool InPicture(const View& view, glm::vec3 world, float margin = 0.1f);
// In the picture and turned toward the eye (a piece facing every way counts as turned).
bool Seen(const View& view, const Target& target);

// The largest dirt the player does not see, or -1 when every dirty piece is seen.
int PickHidden(const View& view, const std::vector<Target>& targets);

// Which way to look or go for the target, a unit vector on the screen (x right, y up): toward
// it when it is out of the picture (left or right when behind), and round the object when it
// is in the picture but faces away.
glm::vec2 ArrowDirection(const View& view, const Target& target);

// The point where an arrow pointing `dir` from the screen's centre meets the rectangle
// `inset` pixels inside the screen's edges.
glm::vec2 EdgePoint(glm::vec2 screen, glm::vec2 dir, float inset);

}  // namespace game::finder
