#pragma once

#include <filesystem>
#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"

namespace engine {

class Engine;
class Camera;
class GameObject;
class MeshRenderer;
class ShaderLibrary;
class UiPainter;

// Forward renderer. Needs a current OpenGL 3.3 core context (the platform's window, or a
// hidden window in tests) for its whole life; destroy it before the context. When the last
// renderer goes, every GL name made so far counts as gone with the context, and textures
// and meshes upload again in full under the next one. Each frame: the 3D scene from the first
// enabled camera (one sun plus ambient), the particles, then the UI draw list (screen
// pixels, origin bottom-left) filled by the UI sources, then the overlays.
class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False (with a log line) when there is no usable GL 3.3 context or a shader failed.
    bool Ok() const { return _ok; }
    // The renderer made last that is still alive and usable, or nullptr (headless runs).
    static Renderer* Current();
    // False: frames are not drawn at all (tests that look only at a few frames of a long
    // run on a software renderer).
    void SetDrawing(bool on) { _drawing = on; }

    // Registers RenderFrame as the engine's Render hook (removed again on destruction).
    void Install(Engine& engine);
    // While held, the Render hook draws nothing (frames nobody will see: the start-up's);
    // RenderFrame called directly still draws.
    void Hold(bool held) { _held = held; }

    // The drawable size in pixels; also the UI's screen size.
    void SetViewport(int width, int height);
    int Width() const { return _width; }
    int Height() const { return _height; }

    // The UI fills the list through sources, called in order every frame.
    using UiSource = std::function<void(UiDrawList&)>;
    int AddUiSource(UiSource source);
    void RemoveUiSource(int id);
    using Overlay = std::function<void(Renderer&)>;
    int AddOverlay(Overlay overlay);
    void RemoveOverlay(int id);

    void RenderFrame();
    void RenderScene();                   // 3D only
    void RenderUi(const UiDrawList& ui);  // on top of what is there

    // The frame just drawn (call before the window swaps) as an RGBA texture, y = 0 the
    // bottom row.
    Texture ReadPixels() const;
    // PNG, top row first; false with a log line on failure.
    bool SaveScreenshot(const std::filesystem::path& file) const;

    // A picture of the 3D scene as `camera` sees it, drawn off-screen at width x height
    // (y = 0 the bottom row, alpha 1): meshes only, no particles and no interface, and
    // nothing under `leaveOut` (the gun in hand, say). The window's frame is untouched. An
    // empty 1 x 1 texture, with a log line, when it cannot be drawn.
    Texture RenderPicture(const Camera& camera, int width, int height,
                          const GameObject* leaveOut = nullptr);

    // Draw calls of the last frame (benchmarks).
    long long DrawCalls() const { return _drawCalls; }

  private:
    void DrawMesh(MeshRenderer& r, const glm::mat4& viewProj, glm::vec3 sunDir, glm::vec3 sunColor,
                  glm::vec3 ambient);
    void DrawParticles(const Camera& camera, const glm::mat4& viewProj);
    // Opaque meshes, then transparent ones, from `camera` into what is bound.
    // Which meshes a pass draws: all, all but those the camera carries, or only those.
    enum class Carried { Include, LeaveOut, Only };
    void DrawMeshes(const Camera& camera, float aspect, const GameObject* leaveOut,
                    Carried carried);

    bool _ok = false;
    bool _drawing = true;
    bool _counted = false;  // holds the GL context open (see the destructor)
    int _width = 1280;
    int _height = 720;
    Engine* _engine = nullptr;
    int _hook = 0;
    int _nextId = 1;
    std::vector<std::pair<int, UiSource>> _uiSources;
    std::vector<std::pair<int, Overlay>> _overlays;
    UiDrawList _ui;
    std::unique_ptr<ShaderLibrary> _shaders;
    std::unique_ptr<UiPainter> _painter;
    std::shared_ptr<Texture> _white;  // stands in for absent textures
    std::vector<float> _particleScratch;
    unsigned _particleVao = 0, _particleVbo = 0;
    long long _drawCalls = 0;
    bool _held = false;
};

// Registers the loaders for Texture and Sprite (".png"), Material (".material.json") and
// MeshData (".mesh", when the mesh file reader is built in).
void RegisterRenderLoaders();
// Registers Camera, Light, MeshRenderer and ParticleSystem by those names for prefab and
// scene files.
void RegisterRenderComponents();

}  // namespace engine
