#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Triangle mesh as it sits in memory, shared by the renderer (drawing), the physics
// (triangle colliders with texture coordinates) and the content generator.
// World conventions: left-handed, +X right, +Y up, +Z forward; counter-clockwise is not
// assumed anywhere, normals are explicit.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;    // one per position
    std::vector<glm::vec2> uvs;        // empty, or one per position (the dirt atlas)
    std::vector<glm::vec4> colors;     // empty, or one RGBA per position (albedo)
    std::vector<std::uint32_t> indices;  // three per triangle

    // Named points on the model, e.g. a gun's "SprayPos" at its nozzle tip.
    struct Marker {
        std::string name;
        glm::vec3 position{0.0f};
        glm::vec3 forward{0.0f, 0.0f, 1.0f};
    };
    std::vector<Marker> markers;

    std::size_t TriangleCount() const { return indices.size() / 3; }
    bool HasUvs() const { return !uvs.empty() && uvs.size() == positions.size(); }
    bool HasColors() const { return !colors.empty() && colors.size() == positions.size(); }
};

}  // namespace engine
