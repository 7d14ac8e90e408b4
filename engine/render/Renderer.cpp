/*
 * Draws a frame with OpenGL in a fixed order: world meshes, particles, meshes carried by the
 * camera, UI, overlays. The engine's Render hook calls RenderFrame, which gathers the active
 * components afresh through ActiveComponents, so no scene objects are kept between frames. The
 * drawing steps share GL state such as depth test, depth mask and blending, and each relies on
 * what the one before it left behind. Renderers also share a live count that decides when GL
 * resources in the context are given up, and RenderPicture reuses the mesh pass on an off-screen
 * target.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Gl.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SceneQuery.h"
#include "engine/render/Shaders.h"
#include "engine/render/UiPainter.h"
#include "engine/render/VertexLayout.h"

namespace engine {

namespace {

// Must equal the sum of the {3, 2, 4} layout given to MakeInterleavedArray and the floats pushed
// per vertex in DrawParticles, since the vertex count is found by dividing by it.
constexpr int ParticleFloats = 9;  // position 3, uv 2, colour 4

// Renderers sharing one context: GL stays available until the last of them goes.
int gLiveRenderers = 0;

struct Sun {
    glm::vec3 direction;
    glm::vec3 color;
    glm::vec3 ambient;
};

// Uses the main light if there is one, else a fixed default so an unlit scene is still visible.
// Intensity scales the light's colour but not its ambient term.
Sun FindSun() {
    if (Light* light = Light::Main())
        return {light->Direction(), light->color * light->intensity, light->ambient};
    // From above, a little from the front and the left.
    return {glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f)), glm::vec3(1.0f, 0.96f, 0.9f),
            glm::vec3(0.35f, 0.38f, 0.45f)};
}

// The current context is checked first, because asking about its version makes sense only when one
// exists.
bool ContextUsable() {
    if (!SDL_GL_GetCurrentContext()) {
        Log::Error("Renderer: no current OpenGL context");
        return false;
    }
    std::string why;
    if (gl::ContextSupported(why)) return true;
    Log::Error("Renderer: " + why);
    return false;
}

// Binds a material texture to `unit` and says whether there was one.
float BindOptional(ShaderProgram& p, const Material& m, const char* name, int unit,
                   Texture& white) {
    std::shared_ptr<Texture> tex = m.GetTexture(name);
    unsigned id = tex ? tex->GlHandle() : 0;
    glActiveTexture(GL_TEXTURE0 + unit);
    // The unit gets a texture in either case, white when the material has none or its handle is 0,
    // so the sampler never reads whatever an earlier draw left bound there. The program must
    // already be in use, as the sampler uniform is set next.
    glBindTexture(GL_TEXTURE_2D, id ? id : white.GlHandle());
    p.Set(name, unit);
    return id ? 1.0f : 0.0f;
}

float FloatOr(const Material& m, const char* name, float fallback) {
    return m.HasFloat(name) ? m.GetFloat(name) : fallback;
}

glm::vec4 VectorOr(const Material& m, const char* name, glm::vec4 fallback) {
    return m.HasVector(name) ? m.GetVector(name) : fallback;
}

// Looks only at the alpha of _Color, not at the texture. A material without _Color counts as
// opaque, and so does an alpha of 0.999 or more, which leaves room for rounding; 0.5 is
// transparent.
bool IsTransparent(const Material& m) {
    return VectorOr(m, "_Color", glm::vec4(1.0f)).a < 0.999f;
}

}  // namespace

namespace {
// Set at the very end of a successful construction, so a renderer that failed part way never
// becomes current.
Renderer* gCurrent = nullptr;
}

Renderer* Renderer::Current() {
    return gCurrent;
}

Renderer::Renderer() {
    if (!ContextUsable()) return;
    // Counted before the shaders are built: a renderer whose shaders fail still takes part in the
    // count, and _counted tells the destructor to undo it. One that found no context never touches
    // the count.
    ++gLiveRenderers;
    _counted = true;
    Texture::SetGlAvailable(true);
    _shaders = std::make_unique<ShaderLibrary>();
    if (!_shaders->Ok()) {
        Log::Error("Renderer: the built-in shaders did not compile; nothing will be drawn");
        return;
    }
    _painter = std::make_unique<UiPainter>();
    _white = std::make_shared<Texture>(1, 1, Texture::Rgba8{255, 255, 255, 255});
    MakeInterleavedArray(_particleVao, _particleVbo, {3, 2, 4});
    glBindVertexArray(0);
    // Prefilled with the default size, and a zero width or height from GL is ignored, so the
    // viewport is usable even when the context has none yet.
    GLint viewport[4] = {0, 0, _width, _height};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] > 0 && viewport[3] > 0) SetViewport(viewport[2], viewport[3]);
    _ok = true;
    gCurrent = this;
}

Renderer::~Renderer() {
    if (gCurrent == this) gCurrent = nullptr;
    // The stored pointer is only compared until it proves to be the current engine, so an engine
    // destroyed before the renderer is not dereferenced.
    if (_engine && Engine::TryCurrent() == _engine) _engine->RemoveHook(_hook);
    if (Texture::GlAvailable()) {
        if (_particleVbo) glDeleteBuffers(1, &_particleVbo);
        if (_particleVao) glDeleteVertexArrays(1, &_particleVao);
    }
    // These may own GL objects, so they are released while GL is still marked available, before
    // the last renderer switches it off below.
    _painter.reset();
    _shaders.reset();
    _white.reset();
    if (_counted && --gLiveRenderers == 0) {
        GpuMesh::ClearCache();
        // Everything still holding a GL name made in this context must not touch it again.
        Texture::SetGlAvailable(false);
    }
}

void Renderer::Install(Engine& engine) {
    // Installing again on the same engine first drops the old hook, otherwise each frame would be
    // drawn twice.
    if (_engine && Engine::TryCurrent() == _engine) _engine->RemoveHook(_hook);
    _engine = &engine;
    _hook = engine.AddHook(FramePhase::Render, [this](float) {
        if (!_held) RenderFrame();
    });
}

void Renderer::SetViewport(int width, int height) {
    // At least one pixel each way, because RenderScene divides width by height for the aspect
    // ratio.
    _width = std::max(width, 1);
    _height = std::max(height, 1);
}

int Renderer::AddUiSource(UiSource source) {
    // UI sources and overlays draw ids from the same counter, which starts at 1 and only goes up,
    // so an id is not handed out again after removal.
    int id = _nextId++;
    _uiSources.emplace_back(id, std::move(source));
    return id;
}

void Renderer::RemoveUiSource(int id) {
    // An id that is not in the list removes nothing.
    std::erase_if(_uiSources, [id](const auto& s) { return s.first == id; });
}

int Renderer::AddOverlay(Overlay overlay) {
    int id = _nextId++;
    _overlays.emplace_back(id, std::move(overlay));
    return id;
}

void Renderer::RemoveOverlay(int id) {
    std::erase_if(_overlays, [id](const auto& s) { return s.first == id; });
}

void Renderer::RenderFrame() {
    // Reset before the early return, so a frame that is not drawn reports zero calls rather than
    // the previous frame's.
    _drawCalls = 0;
    if (!_ok || !_drawing) return;
    glViewport(0, 0, _width, _height);
    RenderScene();
    _ui.Clear();
    // Copies: a source or overlay may add or remove others while it runs.
    auto sources = _uiSources;
    // Runs over the copy: a source added during the loop is first called next frame, and one
    // removed during it is still called this time.
    for (auto& [id, source] : sources) source(_ui);
    RenderUi(_ui);
    // Copied only after the sources have run, so an overlay that a source adds is already drawn in
    // this frame.
    auto overlays = _overlays;
    for (auto& [id, overlay] : overlays) overlay(*this);
}

void Renderer::RenderScene() {
    if (!_ok) return;
    Camera* camera = Camera::Main();
    glm::vec4 clear = camera ? camera->clearColor : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear obeys the depth mask; with writes off the depth buffer would keep the last frame's
    // values.
    glDepthMask(GL_TRUE);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the frame is still cleared, to opaque black, so the UI is not drawn over an
    // old picture.
    if (!camera) return;

    // What the camera carries (the gun in hand) is drawn after the world on a cleared depth
    // buffer, so walking up to a wall never pushes it into the wall.
    float aspect = static_cast<float>(_width) / static_cast<float>(_height);
    DrawMeshes(*camera, aspect, nullptr, Carried::LeaveOut);
    glm::mat4 viewProj = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
    glEnable(GL_DEPTH_TEST);
    // Drawn after the world so that particles are hidden by the meshes in front of them, and
    // before the depth clear, which would take that depth away.
    DrawParticles(*camera, viewProj);
    glDepthMask(GL_TRUE);
    // Only depth is cleared; the colours of the world stay and the carried meshes are painted over
    // them.
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawMeshes(*camera, aspect, nullptr, Carried::Only);
    // The depth test is left off for the UI and overlays that follow.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

// Collects the active meshes, drops those this pass must not show, and draws the opaque ones
// before the transparent ones. It draws into whatever framebuffer and viewport are bound, which is
// how the window and RenderPicture share it.
void Renderer::DrawMeshes(const Camera& camera, float aspect, const GameObject* leaveOut,
                          Carried carried) {
    glm::mat4 viewProj = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
    Sun sun = FindSun();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes carry explicit normals and no agreed winding; the view's Z flip would reverse
    // it anyway.
    glDisable(GL_CULL_FACE);

    auto renderers = render_detail::ActiveComponents<MeshRenderer>();
    if (leaveOut) {
        // The walk starts at the mesh's own transform, so a mesh on leaveOut itself is dropped
        // along with those on its descendants.
        auto under = [leaveOut](MeshRenderer* r) {
            for (const Transform* t = &r->GetTransform(); t; t = t->Parent())
                if (t->GetGameObject() == leaveOut) return true;
            return false;
        };
        renderers.erase(std::remove_if(renderers.begin(), renderers.end(), under), renderers.end());
    }
    if (carried != Carried::Include) {
        const Transform* eye = &camera.GetTransform();
        // The walk starts at the parent, so a mesh on the camera's own object is not counted as
        // carried. For a carried mesh held is true: LeaveOut compares true != false and removes
        // it, Only compares true != true and keeps it.
        auto wrongPass = [eye, carried](MeshRenderer* r) {
            bool held = false;
            for (const Transform* t = r->GetTransform().Parent(); t && !held; t = t->Parent())
                held = t == eye;
            return held != (carried == Carried::Only);
        };
        renderers.erase(std::remove_if(renderers.begin(), renderers.end(), wrongPass),
                        renderers.end());
    }
    // Opaque meshes go first so the transparent ones blend over a finished background. Within each
    // group the scene order is kept; nothing is sorted by distance.
    std::stable_partition(renderers.begin(), renderers.end(),
                          [](MeshRenderer* r) { return !IsTransparent(r->GetMaterial()); });
    for (MeshRenderer* r : renderers) {
        bool transparent = IsTransparent(r->GetMaterial());
        if (transparent) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that it adds up as coverage: alpha 0.5 over an opaque
            // pixel gives 0.5 + 1 * 0.5 = 1. With the colour factors it would give 0.25 + 0.5 =
            // 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            // Transparent meshes are tested against depth but do not write it, so one of them does
            // not hide another drawn later behind it.
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        DrawMesh(*r, viewProj, sun.direction, sun.color, sun.ambient);
    }
    // The last mesh may have been transparent; writes must be back on or the next depth clear
    // would do nothing.
    glDepthMask(GL_TRUE);
}

Texture Renderer::RenderPicture(const Camera& camera, int width, int height,
                                const GameObject* leaveOut) {
    // Checked before any GL object is made, so this early return has nothing to clean up.
    if (!_ok || width < 1 || height < 1 || width > 8192 || height > 8192) {
        Log::Error("Renderer::RenderPicture(): cannot draw a " + std::to_string(width) + " x " +
                   std::to_string(height) + " picture here");
        return Texture(1, 1);
    }
    GLint previous = 0;
    // The caller may have its own framebuffer bound; it is remembered here and bound again at the
    // end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    Texture out(width, height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glViewport(0, 0, width, height);
        glm::vec4 clear = camera.clearColor;
        glDepthMask(GL_TRUE);
        // Takes the camera's colour but not its alpha, since the picture is to be opaque.
        glClearColor(clear.r, clear.g, clear.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The aspect ratio comes from the picture's size, not the window's. Carried meshes share
        // one depth buffer with the world here, as there is no second pass.
        DrawMeshes(camera, static_cast<float>(width) / static_cast<float>(height), leaveOut,
                   Carried::Include);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // Rows are packed without padding, which the tightly laid out pixel array expects.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.Data());
        // A picture is opaque whatever blending left in the alpha channel.
        std::uint8_t* px = out.Data();
        // Pixels are four bytes, R, G, B, A, so alpha sits at bytes 3, 7, 11 and so on.
        for (std::size_t i = 3; i < out.GetPixels().size(); i += 4) px[i] = 255;
        out.MarkChanged({0, 0, width, height});
    } else {
        Log::Error("Renderer::RenderPicture(): the off-screen target is incomplete");
        out = Texture(1, 1);
    }
    // Both outcomes reach this point, so the temporary objects are deleted and the window's
    // viewport put back even when the target was incomplete.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &fbo);
    glViewport(0, 0, _width, _height);
    return out;
}

void Renderer::DrawMesh(MeshRenderer& r, const glm::mat4& viewProj, glm::vec3 sunDir,
                        glm::vec3 sunColor, glm::vec3 ambient) {
    GpuMesh* gpu = r.Gpu();
    // A mesh with nothing to draw is skipped before any state changes and does not count as a draw
    // call.
    if (!gpu || gpu->IndexCount() == 0) return;
    const Material& m = r.GetMaterial();
    // Any shader name other than "dirt" is drawn with the standard program.
    bool dirt = m.Shader() == "dirt";
    ShaderProgram& p = _shaders->Get(dirt ? "dirt" : "standard");
    p.Use();
    glm::mat4 model = r.GetTransform().LocalToWorld();
    p.Set("uModel", model);
    p.Set("uViewProj", viewProj);
    // The inverse transpose keeps normals at right angles to the surface under uneven scale: a
    // scale of (2, 1, 1) multiplies normals by (0.5, 1, 1). The scale must not be zero on any
    // axis, as the matrix then has no inverse.
    p.Set("uNormalMatrix", glm::inverseTranspose(glm::mat3(model)));
    p.Set("uSunDir", sunDir);
    p.Set("uSunColor", sunColor);
    p.Set("uAmbient", ambient);
    p.Set("_Color", VectorOr(m, "_Color", glm::vec4(1.0f)));
    // BindOptional binds the texture and returns 1 or 0, which tells the shader whether a real
    // texture or the white one is there.
    p.Set("uHasMainTex", BindOptional(p, m, "_MainTex", 0, *_white));
    if (dirt) {
        // The grime tiles over the object (_DirtScale repeats), so it must wrap.
        if (auto grime = m.GetTexture("_DirtTex"); grime && grime->Wrap() != TextureWrap::Repeat)
            grime->SetWrap(TextureWrap::Repeat);
        // The dirt textures take units 1 to 3 so they can be bound together with _MainTex on unit
        // 0. Values the material lacks get the fallbacks given here.
        p.Set("uHasDirtMask", BindOptional(p, m, "_DirtMask", 1, *_white));
        p.Set("uHasDirtTex", BindOptional(p, m, "_DirtTex", 2, *_white));
        p.Set("_DirtColor", VectorOr(m, "_DirtColor", glm::vec4(0.36f, 0.27f, 0.16f, 1.0f)));
        p.Set("_DirtScale", FloatOr(m, "_DirtScale", 8.0f));
        p.Set("_Value", FloatOr(m, "_Value", 1.0f));
        p.Set("uHasPartMap", BindOptional(p, m, "_PartMap", 3, *_white));
        p.Set("_FlashPart", FloatOr(m, "_FlashPart", 0.0f));
        p.Set("_FlashLevel", FloatOr(m, "_FlashLevel", 0.0f));
    }
    gpu->Draw();
    ++_drawCalls;
}

// Builds camera-facing quads on the CPU and issues one draw call for each system that has live
// particles. The depth test is left as the caller set it, so it must already be on.
void Renderer::DrawParticles(const Camera& camera, const glm::mat4& viewProj) {
    auto systems = render_detail::ActiveComponents<ParticleSystem>();
    if (systems.empty()) return;
    // Camera-facing: every quad spans the camera's own right and up.
    glm::vec3 right = camera.GetTransform().Right();
    glm::vec3 up = camera.GetTransform().Up();
    ShaderProgram& p = _shaders->Get("particles");
    p.Use();
    p.Set("uViewProj", viewProj);
    glEnable(GL_BLEND);
    // Particles do not write depth, so they do not cut holes in one another where their quads
    // overlap.
    glDepthMask(GL_FALSE);
    glBindVertexArray(_particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, _particleVbo);
    // One scratch vector serves every system and frame; clear() keeps its memory, which avoids
    // allocating again each time.
    std::vector<float>& v = _particleScratch;
    for (ParticleSystem* ps : systems) {
        if (ps->Particles().empty()) continue;
        v.clear();
        // World-space particles already hold world positions, so they get the identity. Only the
        // centre is transformed, so an object's scale moves local particles apart but does not
        // enlarge their quads.
        glm::mat4 toWorld = ps->worldSpace ? glm::mat4(1.0f) : ps->GetTransform().LocalToWorld();
        for (const auto& particle : ps->Particles()) {
            glm::vec3 c = glm::vec3(toWorld * glm::vec4(particle.position, 1.0f));
            // The corners lie half a size from the centre each way: size 0.2 gives an offset of
            // 0.1 and a quad 0.2 wide.
            float h = ps->SizeAt(particle) * 0.5f;
            glm::vec4 col = ps->ColorAt(particle);
            glm::vec3 corners[4] = {c - right * h - up * h, c + right * h - up * h,
                                    c + right * h + up * h, c - right * h + up * h};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles share the diagonal from corner 0 to corner 2. That makes 6 vertices of
            // 9 floats, or 54 floats per particle.
            for (int k : {0, 1, 2, 0, 2, 3})
                v.insert(v.end(), {corners[k].x, corners[k].y, corners[k].z, uvs[k][0], uvs[k][1],
                                   col.r, col.g, col.b, col.a});
        }
        // Either the component's flag or the material's _Additive value is enough to switch to
        // additive blending.
        bool additive = ps->additive || ps->material.GetFloat("_Additive") > 0.5f;
        if (additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        p.Set("uHasMainTex", BindOptional(p, ps->material, "_MainTex", 0, *_white));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STREAM_DRAW);
        // Ten particles make 540 floats, and 540 / 9 gives the 60 vertices to draw.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / ParticleFloats));
        ++_drawCalls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::RenderUi(const UiDrawList& ui) {
    if (!_ok) return;
    glViewport(0, 0, _width, _height);
    // Adds to the count so that the frame's total covers both the scene and the UI.
    _drawCalls += _painter->Draw(ui, _width, _height, *_shaders, *_white);
}

Texture Renderer::ReadPixels() const {
    // Sized before the check, so a failed read still returns a texture of the viewport's size.
    Texture out(_width, _height);
    if (!_ok) {
        Log::Error("Renderer::ReadPixels(): no usable GL context");
        return out;
    }
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL's first row is the bottom one, as in our textures.
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, out.Data());
    out.MarkChanged({0, 0, _width, _height});
    return out;
}

bool Renderer::SaveScreenshot(const std::filesystem::path& file) const {
    if (!_ok) {
        Log::Error("Renderer::SaveScreenshot(): no usable GL context for " + file.string());
        return false;
    }
    // Reads the current framebuffer, so the frame must be drawn before this is called; the alpha
    // fix below touches only this copy.
    Texture frame = ReadPixels();
    // The window is opaque whatever blending left in the alpha channel.
    std::uint8_t* px = frame.Data();
    for (std::size_t i = 3; i < frame.GetPixels().size(); i += 4) px[i] = 255;
    return frame.SavePng(file);
}

}  // namespace engine
