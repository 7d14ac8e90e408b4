/*
 * Builds models from flat faces in code and turns them into triangle meshes with a packed texture
 * atlas. Shape calls pass through the current transform into one model-space face list, and each
 * face also keeps a flat layout in metres inside a numbered island (chart). Finish hands the model
 * over; BuildMesh then measures the islands, searches for a texel density at which they all pack,
 * and emits vertices, uvs and triangles. CoverTriangles maps texels back to those triangles.
 * Transform, style and part are builder state, so set them before the shapes they should affect.
 */
#include "tools/assetgen/ModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <numeric>

namespace assetgen {

namespace {

// Sections are drawn in the ground plane, so the second coordinate of a 2D point becomes z.
glm::vec3 Horizontal(glm::vec2 p, float y) {
    return {p.x, y, p.y};
}

// Averages the corners, not the area. For a convex polygon that point still lies inside, which is
// all the outward and inward tests in Sweep need. The polygon must not be empty, or this divides
// by zero.
glm::vec2 Centroid(const std::vector<glm::vec2>& poly) {
    glm::vec2 c(0.0f);
    for (auto p : poly) c += p;
    return c / static_cast<float>(poly.size());
}

}  // namespace

ModelBuilder::ModelBuilder(std::string name) {
    _model.name = std::move(name);
}

void ModelBuilder::Push() {
    _stack.push_back(_transform);
}

// A Pop without a matching Push leaves the transform as it is.
void ModelBuilder::Pop() {
    if (_stack.empty()) return;
    _transform = _stack.back();
    _stack.pop_back();
}

// The new step is multiplied on the right, so it acts in the current local frame: after a
// rotation, the offset runs along the rotated axes.
void ModelBuilder::Translate(glm::vec3 offset) {
    _transform = glm::translate(_transform, offset);
}

void ModelBuilder::Rotate(float degrees, glm::vec3 axis) {
    _transform = glm::rotate(_transform, glm::radians(degrees), glm::normalize(axis));
}

// Every face enters the model here, taking the current transform and part with it. Points and
// normal go to model space, but the chart stays untouched in metres, which fits because rotations
// and translations keep lengths.
void ModelBuilder::AddFace(std::vector<glm::vec3> localPoints, std::vector<glm::vec2> chart,
                           glm::vec3 localNormal, int chartId, const Style& style) {
    Face face;
    face.points.reserve(localPoints.size());
    for (auto p : localPoints) face.points.push_back(glm::vec3(_transform * glm::vec4(p, 1.0f)));
    // The upper 3x3 drops the translation. It would not be right for normals under uneven scaling,
    // which the builder has no call for.
    face.normal = glm::normalize(glm::mat3(_transform) * localNormal);
    face.chart = std::move(chart);
    face.style = style;
    face.chartId = chartId;
    face.part = _part;
    _model.faces.push_back(std::move(face));
}

namespace {
// Finds a name or appends it, so equal names share one index and indices follow first use. They
// hold until Finish closes the gaps.
int PartIndex(Model& model, const std::string& name) {
    for (std::size_t i = 0; i < model.partNames.size(); ++i)
        if (model.partNames[i] == name) return static_cast<int>(i);
    model.partNames.push_back(name);
    return static_cast<int>(model.partNames.size()) - 1;
}
}  // namespace

void ModelBuilder::SetPart(const std::string& name) {
    _part = PartIndex(_model, name);
}

void ModelBuilder::NameFaces(std::size_t firstFace,
                             const std::function<std::string(const Face&)>& name) {
    for (std::size_t i = firstFace; i < _model.faces.size(); ++i) {
        const std::string n = name(_model.faces[i]);
        if (!n.empty()) _model.faces[i].part = PartIndex(_model, n);
    }
}

// A box is a swept rectangle whose four side flags are reordered into edge bits. NoBottom, for
// example, gives sides = 15 with a top cap and no bottom cap.
void ModelBuilder::Box(glm::vec3 min, glm::vec3 max, unsigned faces) {
    // Section corners run -Z side, +X side, +Z side, -X side.
    const std::vector<glm::vec2> section = {
        {min.x, min.z}, {max.x, min.z}, {max.x, max.z}, {min.x, max.z}};
    std::uint64_t sides = 0;
    if (faces & NegZ) sides |= 1;
    if (faces & PosX) sides |= 2;
    if (faces & PosZ) sides |= 4;
    if (faces & NegX) sides |= 8;
    Sweep(section, min.y, section, max.y, sides, (faces & PosY) != 0, (faces & NegY) != 0, true);
}

void ModelBuilder::Prism(const std::vector<glm::vec2>& section, float y0, float y1,
                         std::uint64_t sides, bool top, bool bottom) {
    Sweep(section, y0, section, y1, sides, top, bottom, true);
}

void ModelBuilder::Loft(const std::vector<glm::vec2>& bottomSection, float y0,
                        const std::vector<glm::vec2>& topSection, float y1, std::uint64_t sides,
                        bool top, bool bottom) {
    Sweep(bottomSection, y0, topSection, y1, sides, top, bottom, false);
}

void ModelBuilder::Cylinder(glm::vec3 base, float radius, float height, int segments, bool top,
                            bool bottom) {
    std::vector<glm::vec2> section;
    for (int i = 0; i < segments; ++i) {
        // The half step puts flat sides, not corners, on the axes when there are four segments:
        // corners fall at 45, 135, 225 and 315 degrees. The radius reaches the corners, so those
        // flats lie at about 0.707 of it.
        const float a =
            2.0f * 3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        section.push_back({base.x + radius * std::sin(a), base.z + radius * std::cos(a)});
    }
    Sweep(section, base.y, section, base.y + height, ~0ull, top, bottom, true);
}

// Makes the side faces one by one, laying them left to right in an island, then the caps. `exact`
// says both sections are the same, which lets a cap share an edge with a side in the layout.
// Sections of unequal size or with fewer than three corners make nothing.
void ModelBuilder::Sweep(const std::vector<glm::vec2>& bottomSection, float y0,
                         const std::vector<glm::vec2>& topSection, float y1, std::uint64_t sides,
                         bool top, bool bottom, bool exact) {
    const std::size_t n = bottomSection.size();
    if (n < 3 || topSection.size() != n) return;
    const glm::vec2 centre = Centroid(bottomSection);

    int chart = -1;
    float prevRightBottom = 0.0f, prevRightTop = 0.0f, prevHeight = 1.0f;
    int firstChart = -1;
    // Caps unfold about the widest side of the first island, which keeps the island compact.
    float attachU = 0.0f, attachHeight = 0.0f, attachWidth = -1.0f;
    std::size_t attachSide = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Edges from 63 on share the last bit, as shifting a 64-bit value by 64 or more is
        // undefined.
        if (((sides >> std::min<std::size_t>(i, 63)) & 1ull) == 0) continue;
        const std::size_t j = (i + 1) % n;
        const glm::vec3 b0 = Horizontal(bottomSection[i], y0),
                        b1 = Horizontal(bottomSection[j], y0);
        const glm::vec3 t0 = Horizontal(topSection[i], y1), t1 = Horizontal(topSection[j], y1);
        const glm::vec3 e = glm::normalize(b1 - b0);
        // e runs along the bottom edge and w is the part of the rise at right angles to it, so the
        // two span the side's plane even when it leans. A side with no rise has no such plane and
        // is skipped.
        glm::vec3 w = (t0 - b0) - e * glm::dot(t0 - b0, e);
        if (glm::length(w) < 1e-6f) continue;
        w = glm::normalize(w);
        glm::vec3 normal = glm::normalize(glm::cross(e, w));
        const glm::vec2 mid = 0.5f * (bottomSection[i] + bottomSection[j]);
        // The normal is turned away from the section's centre, so the corners may run either way
        // round.
        if (glm::dot(glm::vec2(normal.x, normal.z), mid - centre) < 0.0f) normal = -normal;

        const std::vector<glm::vec3> pts = {b0, b1, t1, t0};
        // The side in its own plane: bottom edge (0, 0)-(L, 0), top edge (a0, h)-(a1, h).
        const float length = glm::dot(b1 - b0, e), a0 = glm::dot(t0 - b0, e),
                    a1 = glm::dot(t1 - b0, e);
        const float h = glm::dot(t0 - b0, w);
        // Each side is shifted left until it touches the previous one, so a tapered strip
        // stays one connected island.
        auto place = [&]() {
            if (chart < 0) return -std::min(0.0f, a0);
            const float hm = std::min(prevHeight, h);
            const float rightAtTop =
                prevRightBottom + (prevRightTop - prevRightBottom) * (hm / prevHeight);
            return std::max(prevRightBottom, rightAtTop - a0 * (hm / h));
        };
        float offset = place();
        // A side that would pass the strip limit opens a new island, but the first side of an
        // island is accepted however long it is. With a limit of 6, a box 2 m by 4 m has sides of
        // 2, 4, 2 and 4: the first two end at exactly 6 and stay together, and the third would
        // reach 8, so the last two form a second island.
        if (chart < 0 || (offset > 0.0f && offset + std::max(length, a1) > _stripLimit)) {
            chart = NewChart();
            if (firstChart < 0) firstChart = chart;
            offset = -std::min(0.0f, a0);
        }
        std::vector<glm::vec2> uv;
        for (auto p : pts) uv.push_back({offset + glm::dot(p - b0, e), glm::dot(p - b0, w)});
        // The comparison is strict, so the first of several equally wide sides is kept. Later
        // islands are not considered because the caps join the first one.
        if (chart == firstChart && length > attachWidth) {
            attachWidth = length;
            attachSide = i;
            attachU = offset;
            attachHeight = h;
        }
        AddFace(pts, std::move(uv), normal, chart, _style);
        prevRightBottom = offset + length;
        prevRightTop = offset + a1;
        prevHeight = h;
    }

    auto cap = [&](const std::vector<glm::vec2>& section, float y, bool isTop) {
        std::vector<glm::vec3> pts;
        for (auto p : section) pts.push_back(Horizontal(p, y));
        // Without an exact section or without any side made, there is no edge to attach to and the
        // cap is laid out from its own first edge.
        const std::size_t k0 = exact && attachWidth > 0.0f ? attachSide : 0;
        const glm::vec3 start = pts[k0];
        const glm::vec3 e = glm::normalize(pts[(k0 + 1) % n] - start);
        glm::vec3 inward = glm::normalize(glm::cross(glm::vec3(0, 1, 0), e));
        const glm::vec2 c = Centroid(section);
        // Pointing inward makes b zero or more over a convex section, so an attached cap unfolds
        // away from the side strip and cannot cover it.
        if (glm::dot(glm::vec2(inward.x, inward.z), c - section[k0]) < 0.0f) inward = -inward;
        std::vector<glm::vec2> uv;
        int capChart;
        if (exact && attachWidth > 0.0f) {
            // Unfolded about that side's top (or bottom) edge: the cap stays on its island.
            capChart = firstChart;
            // For a box 3 m high and 2 m deep from the attached side, the side fills v 0 to 3, the
            // top cap 3 to 5 and the bottom cap -2 to 0. Negative values do no harm, since
            // BuildMesh subtracts each island's minimum.
            for (auto p : pts) {
                const float a = glm::dot(p - start, e), b = glm::dot(p - start, inward);
                uv.push_back(isTop ? glm::vec2(attachU + a, attachHeight + b)
                                   : glm::vec2(attachU + a, -b));
            }
        } else {
            capChart = NewChart();
            for (auto p : pts)
                uv.push_back({glm::dot(p - pts[0], e), glm::dot(p - pts[0], inward)});
        }
        AddFace(pts, std::move(uv), glm::vec3(0, isTop ? 1.0f : -1.0f, 0), capChart, _style);
    };
    if (top) cap(topSection, y1, true);
    if (bottom) cap(bottomSection, y0, false);
}

// Cuts the wall into a grid along all opening edges, emits the solid cells, then adds a pane and
// four reveals per opening. Wall coordinates (u, v) serve directly as chart coordinates.
void ModelBuilder::Wall(glm::vec3 origin, glm::vec3 right, float width, float height,
                        const std::vector<Opening>& openings, float gableHeight) {
    right = glm::normalize(glm::vec3(right.x, 0.0f, right.z));
    const glm::vec3 up(0, 1, 0);
    // With right along +X this gives -Z. Positive depth in `at` goes against the normal, into the
    // wall.
    const glm::vec3 normal = glm::cross(up, right);
    const int chart = NewChart();
    auto at = [&](float u, float v, float depth = 0.0f) {
        return origin + right * u + up * v - normal * depth;
    };

    // Every opening edge becomes a grid line, so a cell is either wholly solid or wholly open and
    // testing its centre is enough. Edges are clamped so that an opening past the border cannot
    // stretch the wall.
    std::vector<float> xs = {0.0f, width}, ys = {0.0f, height};
    for (const auto& o : openings) {
        xs.push_back(std::clamp(o.u0, 0.0f, width));
        xs.push_back(std::clamp(o.u1, 0.0f, width));
        ys.push_back(std::clamp(o.v0, 0.0f, height));
        ys.push_back(std::clamp(o.v1, 0.0f, height));
    }
    // Near-equal cuts are merged, as aligned openings would otherwise leave cells of almost no
    // width.
    auto unique = [](std::vector<float>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(),
                            [](float a, float b) { return std::abs(a - b) < 1e-4f; }),
                v.end());
    };
    unique(xs);
    unique(ys);
    auto inOpening = [&](float u, float v) {
        return std::any_of(openings.begin(), openings.end(), [&](const Opening& o) {
            return u > o.u0 && u < o.u1 && v > o.v0 && v < o.v1;
        });
    };
    auto quad = [&](float u0, float v0, float u1, float v1) {
        AddFace({at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)},
                {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}, normal, chart, _style);
    };
    for (std::size_t r = 0; r + 1 < ys.size(); ++r) {
        // Runs of solid cells in a row become one quad.
        std::size_t c = 0;
        while (c + 1 < xs.size()) {
            const float vm = 0.5f * (ys[r] + ys[r + 1]);
            if (inOpening(0.5f * (xs[c] + xs[c + 1]), vm)) {
                ++c;
                continue;
            }
            // In a 4 m wall with one opening from 1 to 2, the cuts are 0, 1, 2 and 4. A row
            // through the opening yields quads 0 to 1 and 2 to 4, while a row above it yields a
            // single quad 0 to 4.
            std::size_t end = c + 1;
            while (end + 1 < xs.size() && !inOpening(0.5f * (xs[end] + xs[end + 1]), vm)) ++end;
            quad(xs[c], ys[r], xs[end], ys[r + 1]);
            c = end;
        }
    }

    for (const auto& o : openings) {
        // A negative depth makes the opening stand out of the wall instead (raised letters).
        const float d = o.depth;
        // When the opening stands out of the wall, its four sides are seen from outside, so their
        // normals flip.
        const float side = d < 0.0f ? -1.0f : 1.0f;
        // The recess folds into the hole's own rectangle: the pane shrinks by r on each side
        // and the four reveals fill the frame around it, so the wall stays one island.
        const float r = std::min(0.5f * std::abs(d), 0.2f * std::min(o.u1 - o.u0, o.v1 - o.v0));
        const float a0 = o.u0 + r, a1 = o.u1 - r, c0 = o.v0 + r, c1 = o.v1 - r;
        AddFace({at(o.u0, o.v0, d), at(o.u1, o.v0, d), at(o.u1, o.v1, d), at(o.u0, o.v1, d)},
                {{a0, c0}, {a1, c0}, {a1, c1}, {a0, c1}}, normal, chart, o.back);
        AddFace({at(o.u0, o.v0), at(o.u1, o.v0), at(o.u1, o.v0, d), at(o.u0, o.v0, d)},
                {{o.u0, o.v0}, {o.u1, o.v0}, {a1, c0}, {a0, c0}}, up * side, chart, o.reveal);
        AddFace({at(o.u1, o.v1), at(o.u0, o.v1), at(o.u0, o.v1, d), at(o.u1, o.v1, d)},
                {{o.u1, o.v1}, {o.u0, o.v1}, {a0, c1}, {a1, c1}}, -up * side, chart, o.reveal);
        AddFace({at(o.u0, o.v1), at(o.u0, o.v0), at(o.u0, o.v0, d), at(o.u0, o.v1, d)},
                {{o.u0, o.v1}, {o.u0, o.v0}, {a0, c0}, {a0, c1}}, right * side, chart, o.reveal);
        AddFace({at(o.u1, o.v0), at(o.u1, o.v1), at(o.u1, o.v1, d), at(o.u1, o.v0, d)},
                {{o.u1, o.v0}, {o.u1, o.v1}, {a1, c1}, {a1, c0}}, -right * side, chart, o.reveal);
        // Streaks start below recessed openings whose sill is more than 0.25 above the wall's
        // foot, and their length is capped so that they end there at the latest. The points are
        // still local, because Streak applies the transform itself.
        if (d > 0.0f && o.v0 > 0.25f)
            Streak(at(o.u0, o.v0), at(o.u1, o.v0), normal, std::min(1.6f, o.v0));
    }
    // The gable continues the chart straight above the wall's top edge, so it stays on the same
    // island.
    if (gableHeight > 0.0f) {
        AddFace({at(0, height), at(width, height), at(0.5f * width, height + gableHeight)},
                {{0, height}, {width, height}, {0.5f * width, height + gableHeight}}, normal, chart,
                _style);
    }
}

// The first edge sets the chart's u axis, so the first two points must differ. Corner order may
// run either way, since BuildMesh winds triangles by the normal.
void ModelBuilder::Polygon(const std::vector<glm::vec3>& points, glm::vec3 normal) {
    if (points.size() < 3) return;
    const glm::vec3 e = glm::normalize(points[1] - points[0]);
    const glm::vec3 w = glm::normalize(glm::cross(glm::normalize(normal), e));
    std::vector<glm::vec2> uv;
    for (auto p : points) uv.push_back({glm::dot(p - points[0], e), glm::dot(p - points[0], w)});
    AddFace(points, std::move(uv), normal, NewChart(), _style);
}

void ModelBuilder::Marker(const std::string& name, glm::vec3 position, glm::vec3 forward) {
    engine::MeshData::Marker m;
    m.name = name;
    // Positions use w = 1 to take the translation, while directions go through the 3x3 part and do
    // not.
    m.position = glm::vec3(_transform * glm::vec4(position, 1.0f));
    m.forward = glm::normalize(glm::mat3(_transform) * forward);
    _model.markers.push_back(std::move(m));
}

void ModelBuilder::Streak(glm::vec3 left, glm::vec3 right, glm::vec3 normal, float length) {
    StreakSource s;
    s.left = glm::vec3(_transform * glm::vec4(left, 1.0f));
    s.right = glm::vec3(_transform * glm::vec4(right, 1.0f));
    s.normal = glm::normalize(glm::mat3(_transform) * normal);
    s.length = length;
    _model.streaks.push_back(s);
}

// Call this last: it moves the model out of the builder. Part indices are compacted first, so the
// name list and the faces must be rewritten together.
Model ModelBuilder::Finish() {
    // A piece whose faces were all renamed to others is no piece at all.
    std::vector<int> remap(_model.partNames.size(), -1);
    for (const Face& f : _model.faces)
        if (f.part >= 0) remap[static_cast<std::size_t>(f.part)] = 0;
    std::vector<std::string> used;
    for (std::size_t i = 0; i < remap.size(); ++i) {
        if (remap[i] < 0) continue;
        remap[i] = static_cast<int>(used.size());
        used.push_back(_model.partNames[i]);
    }
    for (Face& f : _model.faces)
        if (f.part >= 0) f.part = remap[static_cast<std::size_t>(f.part)];
    _model.partNames = std::move(used);
    return std::move(_model);
}

// ---------------------------------------------------------------------------------------
// Atlas

namespace {

// The box starts inside out so that the first point sets both corners. An island without points
// stays that way, which BuildMesh detects by min.x > max.x.
struct ChartBox {
    glm::vec2 min{1e9f}, max{-1e9f};
    glm::vec2 Size() const { return max - min; }
};

// Skyline packer: each rectangle goes where its top ends lowest.
class Skyline {
  public:
    Skyline(int size, int reserved) : _size(size), _height(static_cast<std::size_t>(size), 0) {
        for (int x = 0; x < std::min(reserved, size); ++x)
            _height[static_cast<std::size_t>(x)] = reserved;
    }

    // Position of a w x h rectangle, or false when it does not fit.
    bool Place(int w, int h, int& outX, int& outY) {
        if (w > _size || h > _size) return false;
        int bestX = -1, bestY = _size + 1;
        std::deque<int> window;  // indices with decreasing heights: sliding maximum
        for (int x = 0; x < _size; ++x) {
            while (!window.empty() && Height(window.back()) <= Height(x)) window.pop_back();
            window.push_back(x);
            // The window moves one column at a time, so at most one index drops out per step.
            if (window.front() <= x - w) window.pop_front();
            const int start = x - w + 1;
            if (start < 0) continue;
            const int y = Height(window.front());
            // Strictly lower wins, so ties go to the leftmost position.
            if (y + h <= _size && y < bestY) {
                bestY = y;
                bestX = start;
            }
        }
        if (bestX < 0) return false;
        for (int x = bestX; x < bestX + w; ++x) _height[static_cast<std::size_t>(x)] = bestY + h;
        outX = bestX;
        outY = bestY;
        return true;
    }

  private:
    int Height(int x) const { return _height[static_cast<std::size_t>(x)]; }
    int _size;
    std::vector<int> _height;
};

struct Packing {
    std::vector<glm::ivec2> origin;  // texel position of each chart's content
    float fill = 0.0f;
};

// Tries to place all islands at one density. At 100 texels per metre with padding 10, an island of
// 1.5 by 0.5 m needs 171 by 71 texels. On false, `out` is incomplete and must not be used.
bool Pack(const std::vector<ChartBox>& charts, float texelsPerMetre, const AtlasOptions& o,
          Packing& out) {
    std::vector<int> order(charts.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<glm::ivec2> rect(charts.size());
    for (std::size_t i = 0; i < charts.size(); ++i) {
        const glm::vec2 s = charts[i].Size() * texelsPerMetre;
        // +1: the content may touch one texel more than its size on each axis.
        rect[i] = {static_cast<int>(std::ceil(s.x)) + 1 + 2 * o.padding,
                   static_cast<int>(std::ceil(s.y)) + 1 + 2 * o.padding};
    }
    // Tall rectangles go first, so later, lower ones can settle around them. The stable sort keeps
    // equal rectangles in chart order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (rect[a].y != rect[b].y) return rect[a].y > rect[b].y;
        return rect[a].x > rect[b].x;
    });
    Skyline sky(o.size, o.reservedCorner);
    out.origin.assign(charts.size(), glm::ivec2(0));
    long long used = 0;
    for (int i : order) {
        int x = 0, y = 0;
        if (!sky.Place(rect[i].x, rect[i].y, x, y)) return false;
        // The origin skips the padding and points at the content itself.
        out.origin[i] = {x + o.padding, y + o.padding};
        used += static_cast<long long>(rect[i].x) * rect[i].y;
    }
    out.fill = static_cast<float>(used) / static_cast<float>(o.size * o.size);
    return true;
}

}  // namespace

// Runs in three steps: measure and turn the islands, find a density if an atlas is wanted, then
// emit the mesh. Every chartId must be below chartCount, as it indexes the boxes directly.
BuiltModel BuildMesh(Model model, const AtlasOptions* atlas) {
    BuiltModel built;
    std::vector<ChartBox> charts(static_cast<std::size_t>(model.chartCount));
    for (const auto& f : model.faces) {
        auto& box = charts[static_cast<std::size_t>(f.chartId)];
        for (auto c : f.chart) {
            box.min = glm::min(box.min, c);
            box.max = glm::max(box.max, c);
        }
    }
    // Lay every island on its long side: the packer fills rows better with wide islands.
    std::vector<bool> turned(charts.size(), false);
    for (std::size_t i = 0; i < charts.size(); ++i) {
        auto& box = charts[i];
        if (box.min.x > box.max.x) box.min = box.max = glm::vec2(0.0f);
        if (box.Size().y > box.Size().x) {
            turned[i] = true;
            // A quarter turn maps (x, y) to (y, -x). A box from (0, 0) to (1, 3) becomes (0, -1)
            // to (3, 0). The vertex loop must turn the chart points in the same way.
            box = ChartBox{{box.min.y, -box.max.x}, {box.max.y, -box.min.x}};
        }
    }

    Packing packing;
    float density = 0.0f;
    if (atlas) {
        double area = 0.0;
        for (const auto& box : charts) area += static_cast<double>(box.Size().x) * box.Size().y;
        // At this density the bare islands would fill the whole mask, so it is an upper bound: 4
        // square metres in a 512 mask give 256 texels per metre. The floor on the area avoids
        // dividing by zero.
        float hi =
            static_cast<float>(atlas->size) / static_cast<float>(std::sqrt(std::max(area, 1e-6)));
        float lo = 0.0f;
        // Bisection keeps lo at a density that packed, or at 0 if none did. Packing the same input
        // gives the same result, so the call after the loop succeeds for any lo above 0.
        for (int step = 0; step < 24; ++step) {
            const float mid = 0.5f * (lo + hi);
            Packing trial;
            if (Pack(charts, mid, *atlas, trial))
                lo = mid;
            else
                hi = mid;
        }
        density = lo;
        built.atlas.ok = density > 0.0f && Pack(charts, density, *atlas, packing);
        built.atlas.texelsPerMetre = density;
        built.atlas.fill = packing.fill;
        built.maskSize = atlas->size;
    }

    auto& mesh = built.mesh;
    for (std::size_t fi = 0; fi < model.faces.size(); ++fi) {
        const Face& f = model.faces[fi];
        if (f.points.size() < 3) continue;
        // Vertices are not shared between faces, so each face keeps its own normal, colour and
        // uvs.
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (std::size_t k = 0; k < f.points.size(); ++k) {
            mesh.positions.push_back(f.points[k]);
            mesh.normals.push_back(f.normal);
            mesh.colors.push_back(f.style.color);
            if (atlas && built.atlas.ok) {
                const auto& box = charts[static_cast<std::size_t>(f.chartId)];
                const glm::vec2 origin(packing.origin[static_cast<std::size_t>(f.chartId)]);
                const glm::vec2 c = turned[static_cast<std::size_t>(f.chartId)]
                                        ? glm::vec2(f.chart[k].y, -f.chart[k].x)
                                        : f.chart[k];
                // Both c and box.min are in turned coordinates, so the difference is the distance
                // in metres from the island's corner.
                const glm::vec2 texel = origin + (c - box.min) * density;
                mesh.uvs.push_back(texel / static_cast<float>(atlas->size));
            }
        }
        // A fan from the first point, which is right for convex faces.
        for (std::size_t k = 1; k + 1 < f.points.size(); ++k) {
            std::uint32_t a = base, b = base + static_cast<std::uint32_t>(k),
                          c = base + static_cast<std::uint32_t>(k + 1);
            const glm::vec3 cr =
                glm::cross(f.points[k] - f.points[0], f.points[k + 1] - f.points[0]);
            if (glm::length(cr) < 1e-9f) continue;  // a sliver adds nothing
            // Winding follows the stored normal and not the order in which the points were given.
            if (glm::dot(cr, f.normal) < 0.0f) std::swap(b, c);
            mesh.indices.insert(mesh.indices.end(), {a, b, c});
            // One entry goes in per triangle kept, so this list stays in step with the index
            // buffer even when slivers are dropped.
            built.triangleFace.push_back(static_cast<int>(fi));
        }
    }
    // The markers are copied before the model is moved away on the next line.
    mesh.markers = model.markers;
    built.model = std::move(model);
    return built;
}

// Separating axis test: the shapes are apart if the x axis, the y axis or the normal of a triangle
// edge separates them. Contact within Eps does not count, so a triangle ending on a texel border
// does not claim the neighbour.
bool TriangleTouchesTexel(glm::vec2 a, glm::vec2 b, glm::vec2 c, int x, int y) {
    constexpr float Eps = 1e-4f;
    const float x0 = static_cast<float>(x), x1 = x0 + 1.0f;
    const float y0 = static_cast<float>(y), y1 = y0 + 1.0f;
    if (std::max({a.x, b.x, c.x}) <= x0 + Eps || std::min({a.x, b.x, c.x}) >= x1 - Eps)
        return false;
    if (std::max({a.y, b.y, c.y}) <= y0 + Eps || std::min({a.y, b.y, c.y}) >= y1 - Eps)
        return false;
    const glm::vec2 tri[3] = {a, b, c};
    const glm::vec2 box[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int e = 0; e < 3; ++e) {
        const glm::vec2 p = tri[e], q = tri[(e + 1) % 3], r = tri[(e + 2) % 3];
        const glm::vec2 n(-(q - p).y, (q - p).x);
        // The third corner tells which side of the edge is inside, so either winding works. For
        // (0, 0), (4, 0), (0, 4), all corners of texel (3, 3) lie beyond the slanted edge,
        // although the bounding boxes overlap.
        const float side = glm::dot(r - p, n);
        if (std::abs(side) < 1e-12f) return false;  // degenerate
        // The box lies wholly on the far side of this edge: separated.
        const float sign = side > 0.0f ? 1.0f : -1.0f;
        // n is not unit length, so the tolerance is scaled by its length to stay a distance in
        // texels.
        const float tolerance = Eps * glm::length(n);
        bool separated = true;
        for (auto corner : box) {
            if (glm::dot(corner - p, n) * sign > tolerance) {
                separated = false;
                break;
            }
        }
        if (separated) return false;
    }
    return true;
}

// Visits the texels in each triangle's bounding box, clipped to the grid. Later triangles
// overwrite earlier ones, and the stored index is raised by one so that 0 can mean uncovered.
std::vector<int> CoverTriangles(const engine::MeshData& mesh, int w, int h) {
    std::vector<int> cover(static_cast<std::size_t>(w) * h, 0);
    if (!mesh.HasUvs()) return cover;
    const glm::vec2 scale(static_cast<float>(w), static_cast<float>(h));
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const glm::vec2 a = mesh.uvs[mesh.indices[t * 3]] * scale;
        const glm::vec2 b = mesh.uvs[mesh.indices[t * 3 + 1]] * scale;
        const glm::vec2 c = mesh.uvs[mesh.indices[t * 3 + 2]] * scale;
        const int xMin = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int xMax = std::min(w - 1, static_cast<int>(std::floor(std::max({a.x, b.x, c.x}))));
        const int yMin = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int yMax = std::min(h - 1, static_cast<int>(std::floor(std::max({a.y, b.y, c.y}))));
        for (int y = yMin; y <= yMax; ++y) {
            for (int x = xMin; x <= xMax; ++x) {
                if (TriangleTouchesTexel(a, b, c, x, y)) {
                    cover[static_cast<std::size_t>(y) * w + x] = static_cast<int>(t) + 1;
                }
            }
        }
    }
    return cover;
}

}  // namespace assetgen
