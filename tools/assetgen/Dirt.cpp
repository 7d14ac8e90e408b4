/*
 * Paints procedural dirt onto a built model's texture atlas and makes the two textures that go
 * with it, a brush stamp and a tileable grime colour. MakeDirtMask walks the mesh triangle by
 * triangle in texture space, finds the 3D point behind each touched texel and asks DirtField::At
 * how dirty that point is. It then spreads the result one texel past the islands and writes the
 * bytes last. The priority, value and piece arrays share one texel index, so they have to be
 * updated together.
 */
#include "tools/assetgen/Dirt.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "tools/assetgen/Noise.h"

namespace assetgen {

namespace {

// Cubic ease from 0 at e0 to 1 at e1 and flat outside; e0 and e1 must differ because their gap is
// the divisor. With 0.42 and 0.72, x = 0.57 gives t = 0.5 and a result of 0.5. Fade-outs use 1 -
// SmoothStep.
float SmoothStep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float SurfaceFactor(Surface s) {
    switch (s) {
        case Surface::Glass:
            return 0.7f;
        case Surface::Rubber:
            return 0.75f;
        case Surface::Metal:
            return 0.85f;
        case Surface::Fabric:
            return 0.9f;
        case Surface::Roof:
            return 0.9f;
        default:
            return 1.0f;
    }
}

// Barycentric coordinates of p in triangle abc, clamped onto the triangle.
glm::vec3 ClampedBarycentric(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const glm::vec2 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    // A triangle without area has no usable divisor, so corner a takes the whole weight.
    if (std::abs(denom) < 1e-12f) return {1.0f, 0.0f, 0.0f};
    float v = (d11 * d20 - d01 * d21) / denom;
    float w = (d00 * d21 - d01 * d20) / denom;
    v = std::clamp(v, 0.0f, 1.0f);
    w = std::clamp(w, 0.0f, 1.0f);
    // Clamping v and w one by one can still leave their sum above 1. Scaling both back keeps the
    // three weights in 0..1 with a sum of 1: 0.9 and 0.6 become 0.6 and 0.4, leaving 0 for corner
    // a.
    if (v + w > 1.0f) {
        const float s = v + w;
        v /= s;
        w /= s;
    }
    return {1.0f - v - w, v, w};
}

// Keeps references to the rules and the model, so it must not outlive either; MakeDirtMask holds
// it as a local.
struct DirtField {
    const DirtRules& rules;
    const Model& model;
    Noise noise;

    // Adds up independent layers of dirt, then scales the sum by material and style, and applies
    // the cut-offs last so that no layer can put dirt back where the spray cannot reach. p and n
    // are in model space and n is expected to have unit length.
    float At(glm::vec3 p, glm::vec3 n, const Style& style) const {
        if (style.dirt <= 0.0f) return 0.0f;
        const float h = p.y - model.groundY;
        // True for faces within about 24 degrees of upright. It also keeps n away from the up
        // axis, where the cross product below would be zero and could not be normalised.
        const bool vertical = std::abs(n.y) < 0.4f;
        float d = rules.base * (0.75f + 0.5f * noise.Fbm(p * 0.6f, 3));
        d += rules.patches * SmoothStep(0.42f, 0.72f, noise.Fbm(p * rules.patchScale + 3.1f, 4));
        d += rules.groundGrime * (1.0f - SmoothStep(0.0f, rules.groundHeight, h)) *
             (0.6f + 0.4f * noise.Fbm(p * 4.0f, 2));
        if (vertical && rules.streaks > 0.0f) {
            // Along-the-wall coordinate: streaks are thin in it and long downwards.
            const glm::vec3 along = glm::normalize(glm::cross(glm::vec3(0, 1, 0), n));
            const float s = glm::dot(p, along);
            // Sampling 9 per unit across but 0.45 down stretches the noise twenty times along the
            // wall's height.
            const float lines = noise.Fbm(glm::vec3(s * 9.0f, h * 0.45f, 5.0f), 3);
            d += 0.5f * rules.streaks * SmoothStep(0.5f, 0.75f, lines);
            for (const auto& src : model.streaks) {
                if (glm::dot(src.normal, n) < 0.7f) continue;
                // The source must lie within 0.3 of this point's plane, or a sill would also
                // streak parallel walls further back.
                if (std::abs(glm::dot(p - src.left, src.normal)) > 0.3f) continue;
                const glm::vec3 span = src.right - src.left;
                const float len = glm::length(span);
                if (len < 1e-4f) continue;
                const float t = glm::dot(p - src.left, span / len);
                if (t < -0.05f || t > len + 0.05f) continue;
                // Measured from the left end alone, so a streak source is taken to be level.
                const float below = src.left.y - p.y;
                if (below < 0.0f || below > src.length) continue;
                // Height is left out of the sample, so a column keeps its place all the way down;
                // adding left.x varies the pattern between sources at different x.
                const float column = noise.Fbm(glm::vec3(t * 11.0f, 0.0f, 9.0f + src.left.x), 2);
                const float fade = 1.0f - below / src.length;
                d += rules.streaks * fade * SmoothStep(0.35f, 0.65f, column);
            }
        }
        for (auto c : rules.splashCentres) {
            const float dist = glm::length(p - c);
            // Blotches vary the splash between 0.3 and 1.3 of its strength: at 0.55 it adds at
            // most 0.715, close to a centre.
            const float blotch = SmoothStep(0.4f, 0.7f, noise.Fbm(p * 6.0f + 11.0f, 3));
            d += rules.splashes * (1.0f - SmoothStep(0.15f, rules.splashRadius, dist)) *
                 (0.3f + blotch);
        }
        if (n.y > 0.7f) d += 0.12f;  // dust settles on what faces up
        d *= SurfaceFactor(style.surface) * style.dirt;
        // With the default reach of 4.4, dirt is untouched up to 3.9 above the ground and gone
        // from 4.8.
        d *= 1.0f - SmoothStep(rules.reach - 0.5f, rules.reach + 0.4f, h);
        // The jet comes from a gun held at chest height: it never meets an underside, nor a
        // face that looks up from above the gun. Dirt there could never be washed.
        if (n.y < -0.5f) d = 0.0f;
        if (n.y > 0.5f && h > rules.sprayHeight) d = 0.0f;
        return std::clamp(d, 0.0f, 1.0f);
    }
};

}  // namespace

Image MakeDirtMask(const BuiltModel& built, const DirtRules& rules, std::uint32_t seed,
                   Image* partMap) {
    const int size = built.maskSize;
    Image mask(size, size);
    // Filled before the early return, so the caller gets a map of the right size even for a mesh
    // without UVs.
    if (partMap) *partMap = Image(size, size, {0, 0, 0, 255});
    if (size <= 0 || !built.mesh.HasUvs()) return mask;
    const auto& mesh = built.mesh;
    DirtField field{rules, built.model, Noise(seed)};

    // Priority 2: the texel's centre lies in the triangle; 1: the triangle only touches it.
    std::vector<std::uint8_t> priority(static_cast<std::size_t>(size) * size, 0);
    std::vector<float> value(priority.size(), 0.0f);
    // 1 + the piece of the face that set the texel's value (0: none).
    std::vector<std::uint8_t> piece(priority.size(), 0);
    const float scale = static_cast<float>(size);
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const std::uint32_t i0 = mesh.indices[t * 3], i1 = mesh.indices[t * 3 + 1],
                            i2 = mesh.indices[t * 3 + 2];
        const glm::vec2 a = mesh.uvs[i0] * scale, b = mesh.uvs[i1] * scale,
                        c = mesh.uvs[i2] * scale;
        const Face& face = built.model.faces[static_cast<std::size_t>(built.triangleFace[t])];
        const int xMin = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int xMax =
            std::min(size - 1, static_cast<int>(std::floor(std::max({a.x, b.x, c.x}))));
        const int yMin = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int yMax =
            std::min(size - 1, static_cast<int>(std::floor(std::max({a.y, b.y, c.y}))));
        for (int y = yMin; y <= yMax; ++y) {
            for (int x = xMin; x <= xMax; ++x) {
                if (!TriangleTouchesTexel(a, b, c, x, y)) continue;
                const glm::vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const glm::vec3 bary = ClampedBarycentric(centre, a, b, c);
                const glm::vec2 back = a * bary.x + b * bary.y + c * bary.z;
                // Clamping moves a centre that lies outside onto the triangle, so the weights lead
                // back to the same centre only if it was inside. The clamped weights still give a
                // 3D point on the surface.
                const std::uint8_t pri = glm::length(back - centre) < 1e-3f ? 2 : 1;
                const std::size_t k = static_cast<std::size_t>(y) * size + x;
                // Equal priority overwrites, so among equals the later triangle wins, while a
                // triangle that merely touches a texel cannot displace one that covers its centre.
                if (pri < priority[k]) continue;
                const glm::vec3 p = mesh.positions[i0] * bary.x + mesh.positions[i1] * bary.y +
                                    mesh.positions[i2] * bary.z;
                priority[k] = pri;
                value[k] = field.At(p, face.normal, face.style);
                // The byte has room for parts 0 to 254, stored as 1 to 255; any other part number
                // is stored as 0, meaning no piece.
                piece[k] = face.part >= 0 && face.part < 255
                               ? static_cast<std::uint8_t>(face.part + 1)
                               : std::uint8_t{0};
            }
        }
    }

    // One texel of bleed around every island, so filtering at island edges samples dirt
    // rather than the empty gap.
    std::vector<std::uint8_t> grown = priority;
    // The bleed reads the original arrays and writes to these copies. Writing in place would let a
    // bled texel feed the next one and smear dirt across the gap.
    std::vector<float> grownValue = value;
    std::vector<std::uint8_t> grownPiece = piece;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * size + x;
            if (priority[k]) continue;
            float sum = 0.0f;
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
                    const std::size_t nk = static_cast<std::size_t>(ny) * size + nx;
                    if (!priority[nk]) continue;
                    sum += value[nk];
                    // The bleed texel washes with the first neighbour's piece.
                    if (!count) grownPiece[k] = piece[nk];
                    ++count;
                }
            }
            if (count) {
                grown[k] = 1;
                // Averages just the covered neighbours: values of 0.4 and 0.8 give 0.6, however
                // many empty texels surround them.
                grownValue[k] = sum / static_cast<float>(count);
            }
        }
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * size + x;
            if (!grown[k]) continue;
            std::uint8_t* px = mask.At(x, y);
            px[0] = 0;
            px[1] = static_cast<std::uint8_t>(std::lround(grownValue[k] * 255.0f));
            px[2] = 0;
            px[3] = 255;
            if (partMap) partMap->At(x, y)[0] = grownPiece[k];
        }
    }
    return mask;
}

Image MakeBrush(int size) {
    Image brush(size, size);
    // Integer division is intended, since the centre has to fall on a whole texel. For size 32 it
    // is 16, the core reaches 6.4 texels out and the fade ends at 15.04.
    const float centre = static_cast<float>(size / 2);
    // The stamp puts brush texel size/2 on the hit texel; the washing core sits there.
    // A washed core a fifth of the brush wide, fading out to the rim: big enough that a
    // steady sweep cleans a bin in well under a minute.
    const float inner = 0.2f * static_cast<float>(size), outer = 0.47f * static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float r =
                std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            const float keep = SmoothStep(inner, outer, r);
            std::uint8_t* px = brush.At(x, y);
            px[0] = 0;
            px[1] = static_cast<std::uint8_t>(std::lround(keep * 255.0f));
            px[2] = 0;
            px[3] = 255;
        }
    }
    return brush;
}

namespace {
const glm::vec3 GrimeDark(0.20f, 0.17f, 0.11f);
const glm::vec3 GrimeLight(0.42f, 0.36f, 0.23f);
}  // namespace

glm::vec3 GrimeMeanColour() {
    // Midpoint of the colour ramp, (0.31, 0.265, 0.17), not an average over generated pixels.
    return 0.5f * (GrimeDark + GrimeLight);
}

Image MakeGrime(int size, std::uint32_t seed) {
    Image grime(size, size);
    Noise noise(seed);
    constexpr int Period = 8;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::vec2 p(static_cast<float>(x) * Period / static_cast<float>(size),
                              static_cast<float>(y) * Period / static_cast<float>(size));
            float t = noise.TiledFbm(p, Period, 5);
            // Four times the frequency needs four times the period, or the specks would not line
            // up at the texture's edges.
            const float specks = noise.TiledFbm(p * 4.0f, Period * 4, 2);
            // Stretches contrast around 0.5: 0.7 becomes 0.86, while 0.2 would become -0.04 and is
            // clamped to 0.
            t = std::clamp((t - 0.5f) * 1.8f + 0.5f, 0.0f, 1.0f);
            if (specks > 0.68f) t *= 0.6f;
            const glm::vec3 c = glm::mix(GrimeDark, GrimeLight, t);
            std::uint8_t* px = grime.At(x, y);
            for (int k = 0; k < 3; ++k)
                px[k] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
            px[3] = 255;
        }
    }
    return grime;
}

}  // namespace assetgen
