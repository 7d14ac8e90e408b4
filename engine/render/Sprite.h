#pragma once

#include <filesystem>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/render/Texture.h"

namespace engine {

// A picture for the UI: a texture, the pixel rectangle it uses and an optional nine-slice
// border. Loaded from "<name>.png" with an optional sidecar "<name>.sprite.json"
// {"border": [left, bottom, right, top], "pixelsPerUnit": 1} in texels.
struct Sprite {
    std::shared_ptr<Texture> texture;
    TexelRect rect;              // in texture pixels, bottom-left origin
    glm::vec4 border{0.0f};      // left, bottom, right, top, in texels
    float pixelsPerUnit = 1.0f;  // texels per canvas unit

    // The rect as texture coordinates (u0, v0, u1, v1).
    glm::vec4 Uv() const;
    // Size in canvas units at pixelsPerUnit.
    glm::vec2 NativeSize() const;
    bool HasBorder() const { return border != glm::vec4(0.0f); }

    // The whole texture as a sprite.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture);
    // Loads the PNG and its sidecar (a malformed sidecar is logged and ignored).
    static std::shared_ptr<Sprite> LoadFile(const std::filesystem::path& png);
};

}  // namespace engine
