#pragma once

#include <memory>
#include <vector>

#include "engine/render/UiDrawList.h"

namespace engine {

class ShaderLibrary;

// Draws a UI draw list with the UI shader, batching neighbouring quads that share a
// texture into one draw call; a quad with a material (the guide mask) draws on its own.
// Needs a current GL context.
class UiPainter {
  public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // On top of what is there; returns the number of draw calls made.
    long long Draw(const UiDrawList& list, int width, int height, ShaderLibrary& shaders,
                   Texture& white);

  private:
    void Flush(Texture* texture, Texture& white);
    void Append(const UiQuad& quad);

    unsigned _vao = 0, _vbo = 0;
    std::size_t _capacity = 0;
    std::vector<float> _vertices;
    long long _calls = 0;
};

}  // namespace engine
