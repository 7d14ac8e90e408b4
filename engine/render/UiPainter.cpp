/*
 * Draws a UiDrawList through OpenGL, gathering vertices on the CPU and uploading them just before
 * each draw call. Draw walks the quads in order, Append adds their vertices to the shared
 * _vertices array, and Flush uploads, draws and empties that array. Pending vertices must be
 * flushed before the texture or shader changes, or they would be drawn with the wrong one.
 */
#include "engine/render/UiPainter.h"

#include "engine/render/Gl.h"
#include "engine/render/Shaders.h"
#include "engine/render/VertexLayout.h"

namespace engine {

namespace {

// Must agree with the {2, 2, 4} layout in the constructor and with the order in which Append
// writes the floats.
constexpr int FloatsPerVertex = 8;  // position 2, uv 2, colour 4

// Guide masks set either the rectangle half sizes or the circle radius.
float MaskMode(const Material& m) {
    // An explicit _Mode wins. Otherwise the mode is 1 when _Slider is set without _SliderX, and 0
    // in the remaining cases.
    if (m.HasFloat("_Mode")) return m.GetFloat("_Mode");
    return m.HasFloat("_Slider") && !m.HasFloat("_SliderX") ? 1.0f : 0.0f;
}

void BindTexture(Texture* texture, Texture& white) {
    unsigned id = texture ? texture->GlHandle() : 0;
    if (id == 0) id = white.GlHandle();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
}

}  // namespace

UiPainter::UiPainter() {
    MakeInterleavedArray(_vao, _vbo, {2, 2, 4});
    glBindVertexArray(0);
}

// Needs the GL context current, as the constructor does.
UiPainter::~UiPainter() {
    glDeleteBuffers(1, &_vbo);
    glDeleteVertexArrays(1, &_vao);
}

// The colour is repeated on each vertex, so quads of different tints can share a batch. A quad
// that is clipped away or unfilled adds nothing.
void UiPainter::Append(const UiQuad& quad) {
    for (const UiVertex& v : BuildQuadGeometry(quad))
        _vertices.insert(_vertices.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, quad.color.r,
                                           quad.color.g, quad.color.b, quad.color.a});
}

void UiPainter::Flush(Texture* texture, Texture& white) {
    // Keeps empty batches out of the call count; this happens at the first quad or when a whole
    // batch was clipped away.
    if (_vertices.empty()) return;
    BindTexture(texture, white);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    std::size_t bytes = _vertices.size() * sizeof(float);
    // Growing to twice the need avoids reallocating for each slightly larger batch. A first batch
    // of one plain quad takes 6 * 8 * 4 = 192 bytes and reserves 384.
    if (bytes > _capacity) {
        _capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size() / FloatsPerVertex));
    ++_calls;
    _vertices.clear();
}

long long UiPainter::Draw(const UiDrawList& list, int width, int height, ShaderLibrary& shaders,
                          Texture& white) {
    _calls = 0;
    if (list.Empty()) return 0;
    // With depth testing off, submission order alone decides what is on top. These states stay set
    // after Draw returns.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for the source so that coverage adds up: half-transparent over opaque
    // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_vao);
    glm::vec2 screen(std::max(width, 1), std::max(height, 1));

    ShaderProgram& ui = shaders.Get("ui");
    auto useUi = [&] {
        ui.Use();
        ui.Set("uScreen", screen);
        ui.Set("uTex", 0);
    };
    useUi();
    Texture* batch = nullptr;
    for (const UiQuad& q : list.Quads()) {
        // A material with another shader name is drawn like a plain quad.
        bool masked = q.material && q.material->Shader() == "guidemask";
        if (!masked) {
            if (q.texture.get() != batch) Flush(batch, white);
            batch = q.texture.get();
            Append(q);
            continue;
        }
        // Earlier quads must reach the screen first, while the UI shader is still active.
        Flush(batch, white);
        const Material& m = *q.material;
        ShaderProgram& mask = shaders.Get("guidemask");
        mask.Use();
        mask.Set("uScreen", screen);
        mask.Set("uTex", 0);
        mask.Set("uCanvasOrigin", q.canvasOrigin);
        mask.Set("uCanvasScale", std::max(q.canvasScale, 1e-6f));
        mask.Set("_Center", m.GetVector("_Center"));
        mask.Set("_SliderX", m.GetFloat("_SliderX"));
        mask.Set("_SliderY", m.GetFloat("_SliderY"));
        mask.Set("_Slider", m.GetFloat("_Slider"));
        mask.Set("_Mode", MaskMode(m));
        mask.Set("_Softness", m.HasFloat("_Softness") ? m.GetFloat("_Softness") : 2.0f);
        mask.Set("_Color",
                 m.HasVector("_Color") ? m.GetVector("_Color") : glm::vec4(0.0f, 0.0f, 0.0f, 0.7f));
        Append(q);
        Flush(q.texture.get(), white);
        // The mask program is still in use, so the UI program has to be selected again before the
        // next batch.
        useUi();
        batch = nullptr;
    }
    // The last batch has no following quad to trigger its flush.
    Flush(batch, white);
    glBindVertexArray(0);
    return _calls;
}

}  // namespace engine
