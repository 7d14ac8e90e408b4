/*
 * Holds the GLSL sources as strings, compiles and links them into GL programs, and hands the
 * programs out by name. ShaderLibrary builds its whole table in the constructor, so a GL context
 * must be current then, and again when the programs are destroyed. A stage or link that fails is
 * logged and leaves a program with id 0; the library's ok flag drops, but the entry stays in the
 * map. Drawing code must call Use before Set, because the setters write to whichever program is
 * bound, not to the object they are called on.
 */
#include "engine/render/Shaders.h"

#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace engine {

namespace {

// ---- sources -----------------------------------------------------------------------
// World space is left-handed; the view matrix flips Z, so lighting is done on world
// vectors here and never depends on handedness. Each source is GLSL that reads the same
// in 3.30 core and ES 3.00; the version line and precision come from gl::ShaderPrelude.

const char* MeshVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
}
)";

// Shared by the lit fragment programs.
#define JW_LIGHTING                                               \
    "uniform vec3 uSunDir;\n"                                     \
    "uniform vec3 uSunColor;\n"                                   \
    "uniform vec3 uAmbient;\n"                                    \
    "vec3 Lit(vec3 albedo, vec3 n) {\n"                           \
    "    float len = length(n);\n"                                \
    "    vec3 nn = len > 1e-5 ? n / len : vec3(0.0, 1.0, 0.0);\n" \
    "    float d = max(dot(nn, -uSunDir), 0.0);\n"                \
    "    return albedo * (uAmbient + uSunColor * d);\n"           \
    "}\n"

// The mesh programs' surface: the vertex colour tinted by _Color and _MainTex, if set.
#define JW_SURFACE                                                 \
    "in vec3 vNormal;\n"                                           \
    "in vec2 vUv;\n"                                               \
    "in vec4 vColor;\n"                                            \
    "uniform vec4 _Color;\n"                                       \
    "uniform sampler2D _MainTex;\n"                                \
    "uniform float uHasMainTex;\n"                                 \
    "out vec4 fragColor;\n"                                        \
    "vec4 Base() {\n"                                              \
    "    vec4 base = _Color * vColor;\n"                           \
    "    if (uHasMainTex > 0.5) base *= texture(_MainTex, vUv);\n" \
    "    return base;\n"                                           \
    "}\n"

// The macros expand to string literals that the compiler joins with the raw string, so Lit and
// Base are declared ahead of main. Only the rgb part is lit; the surface alpha passes through
// unchanged.
const char* StandardFragment = JW_LIGHTING JW_SURFACE R"(
void main() {
    vec4 base = Base();
    fragColor = vec4(Lit(base.rgb, vNormal), base.a);
}
)";

// The object's own look, with grime laid over where the mask's green is high. Without a
// grime texture the grime is the dirt colour broken up by a little value noise.
const char* DirtFragment = JW_LIGHTING JW_SURFACE R"(
uniform sampler2D _DirtMask;
uniform float uHasDirtMask;
uniform sampler2D _DirtTex;
uniform float uHasDirtTex;
uniform vec4 _DirtColor;
uniform float _DirtScale;
uniform float _Value;
uniform sampler2D _PartMap;
uniform float uHasPartMap;
uniform float _FlashPart;
uniform float _FlashLevel;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1, 0)), u.x), mix(Hash(i + vec2(0, 1)), Hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
    vec4 base = Base();
    float dirt = uHasDirtMask > 0.5 ? texture(_DirtMask, vUv).g : 0.0;
    vec3 grime = _DirtColor.rgb;
    if (uHasDirtTex > 0.5) {
        grime *= texture(_DirtTex, vUv * _DirtScale).rgb;
    } else {
        vec2 p = vUv * _DirtScale * 4.0;
        grime *= 0.75 + 0.35 * Noise(p) + 0.15 * Noise(p * 3.1);
    }
    grime *= _Value;
    vec3 albedo = mix(base.rgb, clamp(grime, 0.0, 1.0), clamp(dirt * _DirtColor.a, 0.0, 1.0));
    vec3 lit = Lit(albedo, vNormal);
    // A piece just washed clean glows for a moment: the part map's red is 1 + its index.
    if (_FlashLevel > 0.0 && uHasPartMap > 0.5) {
        float piece = floor(texture(_PartMap, vUv).r * 255.0 + 0.5);
        if (abs(piece - _FlashPart) < 0.5) lit = mix(lit, vec3(1.0, 0.97, 0.82), 0.6 * _FlashLevel);
    }
    fragColor = vec4(lit, base.a);
}
)";

// Maps pixels to clip space with the origin at the bottom left. With uScreen at 800 x 600, (0, 0)
// becomes (-1, -1) and (400, 300) becomes (0, 0), so y grows upwards.
const char* UiVertex = R"(layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texel is multiplied by the vertex colour, which is how a white picture with its shape in
// alpha, such as a rendered label, takes on a tint.
const char* UiFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Dims everything but a hole. Positions are worked out in canvas-local units from the
// window pixel, so the hole matches the numbers the UI computes.
const char* GuideMaskFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec2 uCanvasOrigin;
uniform float uCanvasScale;
uniform vec4 _Center;
uniform float _SliderX;
uniform float _SliderY;
uniform float _Slider;
uniform float _Mode;
uniform float _Softness;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    vec2 p = (gl_FragCoord.xy - uCanvasOrigin) / uCanvasScale;
    vec2 d = p - _Center.xy;
    float outside;
    if (_Mode > 0.5) {
        outside = length(d) - _Slider;
    } else {
        vec2 q = abs(d) - vec2(_SliderX, _SliderY);
        outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
    }
    float dim = smoothstep(0.0, max(_Softness, 1e-4), outside);
    vec4 c = _Color * vColor * texture(uTex, vUv);
    fragColor = vec4(c.rgb, c.a * dim);
}
)";

// There is no model matrix here, so the vertices must already be in world space when they are
// uploaded.
const char* ParticleVertex = R"(layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Without a texture a particle is a soft round puff.
const char* ParticleFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform float uHasMainTex;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uHasMainTex > 0.5) {
        c *= texture(_MainTex, vUv);
    } else {
        float r = length(vUv * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.55, 1.0, r);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Returns a shader object the caller must delete, or 0 after logging the driver's message. The
// name is used only in that message.
unsigned Compile(GLenum type, const char* source, const std::string& name) {
    GLuint s = glCreateShader(type);
    // The prelude has to be the first part, since GLSL accepts a version line only ahead of all
    // other code.
    const char* parts[] = {
        gl::ShaderPrelude(type == GL_VERTEX_SHADER ? gl::Stage::Vertex : gl::Stage::Fragment),
        source};
    // The null length array makes GL read both parts up to their terminating zero.
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return s;
    GLint length = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
    // The driver may report a length of 0. The buffer still gets one zeroed byte, so log.data()
    // reads as an empty string below.
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    glGetShaderInfoLog(s, length, nullptr, log.data());
    Log::Error("ShaderProgram: " + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader failed: " + log.data());
    glDeleteShader(s);
    return 0;
}

}  // namespace

// Both stages are compiled before either result is tested, so a pair with errors in both logs both
// in one run.
ShaderProgram::ShaderProgram(const std::string& name, const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, name);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, name);
    if (vs && fs) {
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = GL_FALSE;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (ok == GL_TRUE) {
            // The id is stored only after a successful link, which is why Ok() can test for
            // nonzero alone.
            _id = p;
        } else {
            // A longer link message is cut to 1023 characters plus the terminating zero.
            char log[1024] = {};
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            Log::Error("ShaderProgram: " + name + " failed to link: " + log);
            glDeleteProgram(p);
        }
    }
    // Runs on success and failure alike. While a shader is attached to a live program GL only
    // flags it and frees it along with that program; otherwise it is freed at once.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
}

ShaderProgram::~ShaderProgram() {
    if (_id) glDeleteProgram(_id);
}

// For a program that failed to build this binds 0, which leaves no program current.
void ShaderProgram::Use() const {
    glUseProgram(_id);
}

// Looks the name up in the map first and asks GL only on a miss. A result of -1 is stored as well,
// so a uniform the program lacks costs one query and not one per frame.
int ShaderProgram::Location(const std::string& uniform) {
    auto it = _locations.find(uniform);
    if (it != _locations.end()) return it->second;
    GLint loc = _id ? glGetUniformLocation(_id, uniform.c_str()) : -1;
    _locations.emplace(uniform, loc);
    return loc;
}

// GL silently ignores location -1, so setting a uniform that this program lacks does nothing. The
// uHas... flags are GLSL floats and need 1.0f here: a plain 1 would pick the int overload, which
// GL rejects for a float uniform.
void ShaderProgram::Set(const std::string& u, float v) {
    glUniform1f(Location(u), v);
}
// Samplers are set through this overload, with the texture unit as the value; GL does not accept a
// float call for them.
void ShaderProgram::Set(const std::string& u, int v) {
    glUniform1i(Location(u), v);
}
void ShaderProgram::Set(const std::string& u, glm::vec2 v) {
    glUniform2fv(Location(u), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const std::string& u, glm::vec3 v) {
    glUniform3fv(Location(u), 1, glm::value_ptr(v));
}
void ShaderProgram::Set(const std::string& u, glm::vec4 v) {
    glUniform4fv(Location(u), 1, glm::value_ptr(v));
}
// GL_FALSE means no transpose: glm stores matrices column by column, as GLSL expects.
void ShaderProgram::Set(const std::string& u, const glm::mat3& m) {
    glUniformMatrix3fv(Location(u), 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::Set(const std::string& u, const glm::mat4& m) {
    glUniformMatrix4fv(Location(u), 1, GL_FALSE, glm::value_ptr(m));
}

// Each row pairs a lookup name with its two stages. The vertex sources are shared, so a change to
// the outputs of MeshVertex or UiVertex has to suit two fragment programs.
ShaderLibrary::ShaderLibrary() {
    struct Source {
        const char* name;
        const char* vertex;
        const char* fragment;
    } sources[] = {
        {"standard", MeshVertex, StandardFragment},
        {"dirt", MeshVertex, DirtFragment},
        {"ui", UiVertex, UiFragment},
        {"guidemask", UiVertex, GuideMaskFragment},
        {"particles", ParticleVertex, ParticleFragment},
    };
    for (const auto& s : sources) {
        auto program = std::make_unique<ShaderProgram>(s.name, s.vertex, s.fragment);
        // One failure turns the flag off for good, but the loop goes on, so the remaining programs
        // are still built and each broken one is logged.
        _ok = _ok && program->Ok();
        _programs.emplace(s.name, std::move(program));
    }
}

// The at() call cannot throw, because the constructor inserts "standard" even when it fails to
// build. The fallback covers unknown names only: a known program that failed is returned as it is,
// with id 0. The reference stays valid as long as the library lives.
ShaderProgram& ShaderLibrary::Get(const std::string& name) {
    auto it = _programs.find(name);
    return it != _programs.end() ? *it->second : *_programs.at("standard");
}

}  // namespace engine
