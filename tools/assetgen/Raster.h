#pragma once

#include <glm/mat4x4.hpp>

#include "engine/assets/MeshData.h"
#include "tools/assetgen/Image.h"

namespace assetgen {

// A small software renderer for looking at the generated content before (and without)
// the game's renderer: perspective, depth buffer, one sun, vertex colours, and the dirt
// mask mixed with the grime colour where a mask is given.
class Raster {
  public:
    Raster(int width, int height, glm::vec3 sky);

    // Camera at `eye` turned by yaw (right) and pitch (down), degrees; vertical fov 60.
    void SetCamera(glm::vec3 eye, float yawDegrees, float pitchDegrees, float fovY = 60.0f);
    void LookAt(glm::vec3 eye, glm::vec3 target, float fovY = 60.0f);

    void Draw(const engine::MeshData& mesh, const glm::mat4& model, const Image* mask = nullptr,
              const Image* grime = nullptr);
    // Draws the markers as small crosses.
    void DrawMarkers(const engine::MeshData& mesh, const glm::mat4& model);

    const Image& Result() const { return _image; }

  private:
    void Triangle(const glm::vec4 clip[3], const glm::vec3 colour[3], const glm::vec2 uv[3],
                  bool hasUv, const Image* mask, const Image* grime);

    Image _image;
    std::vector<float> _depth;
    glm::mat4 _view{1.0f};
    float _fovY = 1.0472f;  // radians
};

// Model matrix from a position and Euler angles (degrees; applied Z, then X, then Y).
glm::mat4 Placement(glm::vec3 position, glm::vec3 eulerDegrees);

}  // namespace assetgen
