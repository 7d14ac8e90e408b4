#pragma once

// A hidden window with a GL 3.3 core context and a renderer of the window's size (which
// lets textures upload), made on the first Get(); nothing without a display, so the GL
// cases of a benchmark skip where there is none.

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "engine/render/GpuMesh.h"
#include "engine/render/Renderer.h"

namespace bench {

template <int Width, int Height>
struct HiddenGl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<engine::Renderer> renderer;

    static HiddenGl& Get() {
        static HiddenGl gl;
        return gl;
    }
    bool Ok() const { return renderer && renderer->Ok(); }

  private:
    HiddenGl() {
        // Statics end in the reverse order of their making, and the renderer's end clears
        // the GPU mesh cache. Made here, the cache is complete before this is and so ends
        // after it; made later (a mesh first drawn after the window), it would be gone when
        // the renderer clears it at exit.
        engine::GpuMesh::ClearCache();
        if (!std::getenv("DISPLAY") || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window =
            SDL_CreateWindow("bench", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        if (!context) return;
        renderer = std::make_unique<engine::Renderer>();
        renderer->SetViewport(Width, Height);
    }
};

}  // namespace bench
