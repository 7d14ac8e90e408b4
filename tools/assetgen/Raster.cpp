/*
 * Draws meshes into an image on the CPU. SetCamera, called directly or through LookAt, sets the
 * view and field of view that Draw and DrawMarkers project with, so it belongs before them. Draw
 * lights the vertices and passes triangles on in camera space; Triangle clips, projects and fills
 * them against a depth buffer kept for the Raster's lifetime, so meshes from several calls hide
 * one another. DrawMarkers ignores that buffer and belongs last. Image rows count upward from the
 * bottom of the view.
 */
#include "tools/assetgen/Raster.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

namespace {

// Being above zero, it also keeps the divisions by view z in Triangle and DrawMarkers finite.
constexpr float Near = 0.05f;

struct Vert {
    glm::vec3 view;  // camera space: x right, y up, z forward
    glm::vec3 colour;
    glm::vec2 uv;
};

Vert Mix(const Vert& a, const Vert& b, float t) {
    return {a.view + (b.view - a.view) * t, a.colour + (b.colour - a.colour) * t,
            a.uv + (b.uv - a.uv) * t};
}

}  // namespace

// The angles act on a vertex in the order z, x, y and the move comes last, because each glm call
// multiplies on the right.
glm::mat4 Placement(glm::vec3 position, glm::vec3 eulerDegrees) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(eulerDegrees.y), glm::vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(eulerDegrees.x), glm::vec3(1, 0, 0));
    m = glm::rotate(m, glm::radians(eulerDegrees.z), glm::vec3(0, 0, 1));
    return m;
}

Raster::Raster(int width, int height, glm::vec3 sky) : _image(width, height) {
    // A depth far beyond the scenes drawn here, so the first surface to reach a pixel passes the
    // test.
    _depth.assign(static_cast<std::size_t>(width) * height, 1e30f);
    for (int y = 0; y < height; ++y) {
        // A slightly lighter horizon.
        const float t = static_cast<float>(y) / static_cast<float>(height);
        const glm::vec3 c = glm::mix(glm::vec3(0.93f, 0.96f, 1.0f), sky, t);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = _image.At(x, y);
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
            px[3] = 255;
        }
    }
}

void Raster::SetCamera(glm::vec3 eye, float yawDegrees, float pitchDegrees, float fovY) {
    const float yaw = glm::radians(yawDegrees), pitch = glm::radians(pitchDegrees);
    // A yaw and pitch of 0 look along +Z; a yaw of 90 looks along +X, and positive pitch looks
    // down.
    const glm::vec3 forward(std::sin(yaw) * std::cos(pitch), -std::sin(pitch),
                            std::cos(yaw) * std::cos(pitch));
    const glm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
    const glm::vec3 up(std::sin(yaw) * std::sin(pitch), std::cos(pitch),
                       std::cos(yaw) * std::sin(pitch));
    // Rows of the view matrix are the camera axes (column-major storage).
    _view = glm::mat4(1.0f);
    for (int c = 0; c < 3; ++c) {
        _view[c][0] = right[c];
        _view[c][1] = up[c];
        _view[c][2] = forward[c];
    }
    _view[3][0] = -glm::dot(right, eye);
    _view[3][1] = -glm::dot(up, eye);
    _view[3][2] = -glm::dot(forward, eye);
    _fovY = glm::radians(fovY);
}

void Raster::LookAt(glm::vec3 eye, glm::vec3 target, float fovY) {
    const glm::vec3 d = target - eye;
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    // The sign is turned because positive pitch looks down. An offset of (0, -26, 42) gives a yaw
    // of 0 and a pitch of about 31.8 degrees.
    const float pitch = glm::degrees(-std::atan2(d.y, std::hypot(d.x, d.z)));
    SetCamera(eye, yaw, pitch, fovY);
}

void Raster::Draw(const engine::MeshData& mesh, const glm::mat4& model, const Image* mask,
                  const Image* grime) {
    const glm::vec3 sun = glm::normalize(glm::vec3(0.35f, -0.8f, 0.5f));
    // Fits rotation and uniform scale; a model matrix that stretches one axis would tilt the
    // normals.
    const glm::mat3 normalMatrix(model);
    const bool hasUv = mesh.HasUvs() && mask != nullptr;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        glm::vec4 clip[3];
        glm::vec3 colour[3];
        glm::vec2 uv[3];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t i = mesh.indices[t * 3 + static_cast<std::size_t>(k)];
            const glm::vec4 world = model * glm::vec4(mesh.positions[i], 1.0f);
            clip[k] = _view * world;
            const glm::vec3 n = glm::normalize(normalMatrix * mesh.normals[i]);
            // Faces turned from the sun keep 0.5, shifted by up to 0.08 for how far they face up
            // or down. A flat top gets about 1.06 and an underside 0.42; results above 1 are cut
            // when the pixel is written.
            const float light = 0.5f + 0.6f * std::max(0.0f, glm::dot(n, -sun)) + 0.08f * n.y;
            const glm::vec3 base = mesh.HasColors() ? glm::vec3(mesh.colors[i]) : glm::vec3(0.8f);
            colour[k] = base * light;
            uv[k] = mesh.HasUvs() ? mesh.uvs[i] : glm::vec2(0.0f);
        }
        Triangle(clip, colour, uv, hasUv, mask, grime);
    }
}

void Raster::Triangle(const glm::vec4 view[3], const glm::vec3 colour[3], const glm::vec2 uv[3],
                      bool hasUv, const Image* mask, const Image* grime) {
    // Clip against the near plane (Sutherland-Hodgman with one plane).
    std::vector<Vert> in = {{glm::vec3(view[0]), colour[0], uv[0]},
                            {glm::vec3(view[1]), colour[1], uv[1]},
                            {glm::vec3(view[2]), colour[2], uv[2]}};
    std::vector<Vert> poly;
    // Keeps corners beyond the plane and adds a point where an edge crosses it: one corner behind
    // gives four points, two give three, three give none. The division is reached only when the
    // ends lie on different sides, so it is never by zero.
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Vert& a = in[i];
        const Vert& b = in[(i + 1) % in.size()];
        const bool aIn = a.view.z >= Near, bIn = b.view.z >= Near;
        if (aIn) poly.push_back(a);
        if (aIn != bIn) poly.push_back(Mix(a, b, (Near - a.view.z) / (b.view.z - a.view.z)));
    }
    if (poly.size() < 3) return;

    const float w = static_cast<float>(_image.width), h = static_cast<float>(_image.height);
    // Pixels per unit of x / z or y / z. At 540 rows and a field of view of 90 degrees it is 270.
    const float focal = 0.5f * h / std::tan(0.5f * _fovY);
    // Attributes are stored divided by z because in that form they vary linearly across the
    // screen; the pixel loop multiplies by z again. Halfway on screen between z = 1 and z = 3, 1 /
    // z is 2/3 and z is 1.5, not 2.
    struct Screen {
        glm::vec2 p;
        float invZ;
        glm::vec3 colourZ;
        glm::vec2 uvZ;
    };
    std::vector<Screen> s;
    for (const auto& v : poly) {
        const float iz = 1.0f / v.view.z;
        s.push_back({{0.5f * w + v.view.x * iz * focal, 0.5f * h + v.view.y * iz * focal},
                     iz,
                     v.colour * iz,
                     v.uv * iz});
    }
    for (std::size_t k = 1; k + 1 < s.size(); ++k) {
        const Screen& a = s[0];
        const Screen& b = s[k];
        const Screen& c = s[k + 1];
        // Twice the signed area. Dividing by it makes the weights positive inside for either
        // winding, so back faces are drawn too; slivers near zero are dropped before that
        // division.
        const float area = (b.p.x - a.p.x) * (c.p.y - a.p.y) - (b.p.y - a.p.y) * (c.p.x - a.p.x);
        if (std::abs(area) < 1e-8f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.p.x, b.p.x, c.p.x}))));
        const int x1 = std::min(_image.width - 1,
                                static_cast<int>(std::ceil(std::max({a.p.x, b.p.x, c.p.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.p.y, b.p.y, c.p.y}))));
        const int y1 = std::min(_image.height - 1,
                                static_cast<int>(std::ceil(std::max({a.p.y, b.p.y, c.p.y}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const float l0 =
                    ((b.p.x - p.x) * (c.p.y - p.y) - (b.p.y - p.y) * (c.p.x - p.x)) / area;
                const float l1 =
                    ((c.p.x - p.x) * (a.p.y - p.y) - (c.p.y - p.y) * (a.p.x - p.x)) / area;
                const float l2 = 1.0f - l0 - l1;
                if (l0 < 0.0f || l1 < 0.0f || l2 < 0.0f) continue;
                const float iz = l0 * a.invZ + l1 * b.invZ + l2 * c.invZ;
                const float z = 1.0f / iz;
                const std::size_t k2 = static_cast<std::size_t>(y) * _image.width + x;
                // On equal depth the surface drawn first stays.
                if (z >= _depth[k2]) continue;
                _depth[k2] = z;
                glm::vec3 col = (l0 * a.colourZ + l1 * b.colourZ + l2 * c.colourZ) * z;
                if (hasUv) {
                    const glm::vec2 t = (l0 * a.uvZ + l1 * b.uvZ + l2 * c.uvZ) * z;
                    const int mx =
                        std::clamp(static_cast<int>(t.x * static_cast<float>(mask->width)), 0,
                                   mask->width - 1);
                    const int my =
                        std::clamp(static_cast<int>(t.y * static_cast<float>(mask->height)), 0,
                                   mask->height - 1);
                    const float dirt = static_cast<float>(mask->At(mx, my)[1]) / 255.0f;
                    glm::vec3 g(0.3f, 0.26f, 0.17f);
                    if (grime) {
                        // Four grime texels pass for each mask texel and the index wraps, so a
                        // grime image 256 wide repeats every 64 mask texels.
                        const int gx = (mx * 4) % grime->width, gy = (my * 4) % grime->height;
                        const std::uint8_t* gp = grime->At(gx, gy);
                        g = glm::vec3(gp[0], gp[1], gp[2]) / 255.0f;
                    }
                    // At most 0.9 of the grime goes in, so a tenth of the lit colour still shows;
                    // the grime itself isn't shaded.
                    col = glm::mix(col, g, std::min(1.0f, dirt * 0.9f));
                }
                std::uint8_t* px = _image.At(x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    px[ch] = static_cast<std::uint8_t>(
                        std::lround(std::clamp(col[ch], 0.0f, 1.0f) * 255.0f));
                }
            }
        }
    }
}

void Raster::DrawMarkers(const engine::MeshData& mesh, const glm::mat4& model) {
    const float w = static_cast<float>(_image.width), h = static_cast<float>(_image.height);
    const float focal = 0.5f * h / std::tan(0.5f * _fovY);
    for (const auto& m : mesh.markers) {
        auto project = [&](glm::vec3 p, glm::vec2& out) {
            const glm::vec4 v = _view * model * glm::vec4(p, 1.0f);
            // A marker with either end nearer than this is skipped whole rather than clipped.
            if (v.z < Near) return false;
            out = {0.5f * w + v.x / v.z * focal, 0.5f * h + v.y / v.z * focal};
            return true;
        };
        glm::vec2 a, b;
        if (!project(m.position, a) || !project(m.position + m.forward * 0.15f, b)) continue;
        // 41 samples run from the marker to 0.15 along its forward direction. Depth isn't tested,
        // so the line shows through the mesh.
        for (int i = 0; i <= 40; ++i) {
            const glm::vec2 p = glm::mix(a, b, static_cast<float>(i) / 40.0f);
            for (int d = -1; d <= 1; ++d) {
                const int x = static_cast<int>(p.x) + d, y = static_cast<int>(p.y);
                if (_image.Inside(x, y)) {
                    std::uint8_t* px = _image.At(x, y);
                    px[0] = 255;
                    px[1] = 0;
                    px[2] = 200;
                }
            }
        }
    }
}

}  // namespace assetgen
