#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

// A ray from the camera through a screen point, in world space (direction normalised).
struct ScreenRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 At(float distance) const { return origin + direction * distance; }
};

// Perspective camera on a scene object; it looks along the object's forward (+Z).
// The renderer draws from the first enabled camera in the loaded scenes.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    // On a screen narrower than this aspect the vertical field widens so the horizontal
    // one stays what it is at this aspect: a phone held upright still sees the object
    // whole. 0 keeps the vertical field on every screen.
    float minAspect = 0.0f;
    float nearClip = 0.05f;
    float farClip = 500.0f;
    glm::vec4 clearColor{0.38f, 0.55f, 0.75f, 1.0f};

    // World (left-handed) to OpenGL eye space (right-handed: Z flipped).
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // The vertical field of view in degrees that a screen of this aspect gets.
    float VerticalFieldOfView(float aspect) const;
    // World point to screen pixels (origin bottom-left) and depth in front of the camera
    // (z, world units; negative behind).
    glm::vec3 WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const;
    // Screen pixels (origin bottom-left) and a depth in front of the camera to world.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen, glm::vec2 screenSize) const;
    // From the near plane through the screen point.
    ScreenRay ScreenPointToRay(glm::vec2 screen, glm::vec2 screenSize) const;

    // First enabled camera of the loaded scenes, or nullptr.
    static Camera* Main();

    void ReadFields(FieldReader& reader) override;
};

}  // namespace engine
