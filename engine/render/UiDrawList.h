#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLabel.h"
#include "engine/render/Texture.h"

namespace engine {

// Screen rectangle in pixels, origin bottom-left, y up.
struct UiRect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    // Overlap of two rects (zero size when they do not meet).
    UiRect Intersect(const UiRect& o) const;
    bool operator==(const UiRect&) const = default;
};

// One textured quad of the UI. Items draw in submission order (later on top).
struct UiQuad {
    UiRect rect;                           // where, in screen pixels
    std::shared_ptr<Texture> texture;      // nullptr: plain colour
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0, u1, v1 of the texture
    glm::vec4 color{1.0f};                 // tint, multiplied with the texels
    // Nine-slice: border widths in texels (left, bottom, right, top); the corners keep
    // their size (times borderScale pixels per texel), the edges and middle stretch.
    glm::vec4 border{0.0f};
    float borderScale = 1.0f;
    // Horizontal fill from the left edge: 0.5 draws the left half (texture cut, not
    // squeezed).
    float fillAmount = 1.0f;
    std::optional<UiRect> clip;  // scissor rectangle in screen pixels
    // A material replaces the UI sprite shader (the guide mask's dim-with-a-hole).
    std::shared_ptr<Material> material;
    // Where canvas-local (0, 0) lies on screen and pixels per canvas unit, for material
    // shaders that work in canvas units (the guide mask's "_Center" and sizes).
    glm::vec2 canvasOrigin{0.0f};
    float canvasScale = 1.0f;
};

// What the UI hands the renderer each frame: quads in draw order; text arrives as the
// textures of its labels.
class UiDrawList {
  public:
    void Clear() { _quads.clear(); }
    UiQuad& Add(const UiQuad& quad);
    // A sprite stretched (or nine-sliced when it has a border) over rect.
    UiQuad& AddSprite(const Sprite& sprite, UiRect rect, glm::vec4 tint = glm::vec4(1.0f),
                      float fillAmount = 1.0f, std::optional<UiRect> clip = std::nullopt,
                      float borderScale = 1.0f);
    // The label's rendered block placed in rect by the style's alignment. `scale` maps
    // label pixels to screen pixels (render the label at the screen size for crisp text
    // and pass 1). Nothing is added for empty text.
    void AddLabel(TextLabel& label, UiRect rect, glm::vec4 tint = glm::vec4(1.0f),
                  std::optional<UiRect> clip = std::nullopt, float scale = 1.0f);

    const std::vector<UiQuad>& Quads() const { return _quads; }
    bool Empty() const { return _quads.empty(); }

  private:
    std::vector<UiQuad> _quads;
};

// The screen placement of a text block of `blockSize` inside rect for this alignment.
UiRect PlaceTextBlock(glm::vec2 blockSize, UiRect rect, TextAlignH h, TextAlignV v);

// Geometry the UI shader draws for one quad: positions in screen pixels and uvs, two
// triangles per piece, nine-slice and fill already applied (exposed for tests).
struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
};
std::vector<UiVertex> BuildQuadGeometry(const UiQuad& quad);

}  // namespace engine
