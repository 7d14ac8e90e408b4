#include "game/gameplay/DirtFinder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace game::finder {

namespace {
// Below this the mean outward direction says nothing about where the piece faces.
constexpr float FacingLength = 0.35f;

float Sign(float x) {
    return x < 0.0f ? -1.0f : 1.0f;
}
}  // namespace

glm::vec3 ToEye(const View& view, glm::vec3 world) {
    return glm::inverse(view.rotation) * (world - view.position);
}

bool InPicture(const View& view, glm::vec3 world, float margin) {
    const glm::vec3 e = ToEye(view, world);
    if (e.z <= view.nearClip) return false;
    const float tanV = std::tan(0.5f * view.fovDegrees * 0.017453292f);
    const float tanH = tanV * view.aspect;
    const float keep = 1.0f - margin;
    return std::abs(e.x) <= e.z * tanH * keep && std::abs(e.y) <= e.z * tanV * keep;
}

bool Seen(const View& view, const Target& target) {
    if (!InPicture(view, target.centre)) return false;
    if (glm::length(target.normal) < FacingLength) return true;
    return glm::dot(target.normal, view.position - target.centre) > 0.0f;
}

int PickHidden(const View& view, const std::vector<Target>& targets) {
    int best = -1;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        if (!(t.dirt > 0.0f) || Seen(view, t)) continue;
        if (best < 0 || t.dirt > targets[static_cast<std::size_t>(best)].dirt)
            best = static_cast<int>(i);
    }
    return best;
}

glm::vec2 ArrowDirection(const View& view, const Target& target) {
    const glm::vec3 e = ToEye(view, target.centre);
    if (!InPicture(view, target.centre)) {
        // Behind the eye the way to turn is all that counts.
        if (e.z <= view.nearClip) return {Sign(e.x), 0.0f};
        const glm::vec2 d(e.x, e.y);
        const float len = glm::length(d);
        return len > 1e-6f ? d / len : glm::vec2(1.0f, 0.0f);
    }
    // In the picture but turned away: walk round toward the side it faces; straight away
    // from the eye, round the side it sits on.
    const glm::vec3 n = glm::inverse(view.rotation) * target.normal;
    if (std::abs(n.x) > 0.1f) return {Sign(n.x), 0.0f};
    return {Sign(e.x), 0.0f};
}

glm::vec2 EdgePoint(glm::vec2 screen, glm::vec2 dir, float inset) {
    const glm::vec2 centre = 0.5f * screen;
    const glm::vec2 half = glm::max(centre - glm::vec2(inset), glm::vec2(1.0f));
    const float sx = std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e30f;
    const float sy = std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e30f;
    return centre + dir * std::min(sx, sy);
}

}  // namespace game::finder
