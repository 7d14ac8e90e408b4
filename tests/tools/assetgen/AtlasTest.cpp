/*
 * Checks that a mission's mesh and its dirt mask fit together, so that a brush stamp washes only
 * the surface it hits and all the dirt can be removed. A test turns its mission index into a
 * template name and reads the files back from disk; the first read in the process runs the
 * generator. Texture coordinates are scaled by the mask width, so geometry and pixels are compared
 * in texels. The island test chains the helpers: triangle coverage is dilated, labelled into
 * islands, then searched with a window for a second label within brush reach.
 */
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numeric>

#include "GeneratedContent.h"

namespace {

using assetgen::Image;

// Triangle corners in texels, not in the 0 to 1 range of the mesh.
struct Uv3 {
    glm::vec2 a, b, c;
};

// Triangle t owns indices 3t to 3t + 2. With size 1024, a coordinate of 0.25 becomes texel
// position 256.
Uv3 TriangleUv(const engine::MeshData& m, std::size_t t, float size) {
    return {m.uvs[m.indices[t * 3]] * size, m.uvs[m.indices[t * 3 + 1]] * size,
            m.uvs[m.indices[t * 3 + 2]] * size};
}

// Strictly inside, with a margin, so triangles that only share an edge never both count.
bool StrictlyInside(const Uv3& t, glm::vec2 p) {
    // Twice the signed area of a, b, q, which is also the length of ab times the distance of q
    // from that line. The sign tells on which side q lies.
    auto edge = [](glm::vec2 a, glm::vec2 b, glm::vec2 q) {
        return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    };
    const float area = edge(t.a, t.b, t.c);
    // A triangle collapsed to a line or point has no inside, so it never claims a sample.
    if (std::abs(area) < 1e-9f) return false;
    // Mirrored islands wind the other way; multiplying by the sign of the area makes inside
    // positive for both windings.
    const float s = area > 0 ? 1.0f : -1.0f;
    constexpr float Eps = 1e-3f;
    const float len0 = glm::length(t.b - t.a), len1 = glm::length(t.c - t.b),
                len2 = glm::length(t.a - t.c);
    // Since edge() grows with the side's length, scaling Eps by that length turns the margin into
    // a plain distance: a point must be more than 0.001 texel from each side.
    return s * edge(t.a, t.b, p) > Eps * len0 && s * edge(t.b, t.c, p) > Eps * len1 &&
           s * edge(t.c, t.a, p) > Eps * len2;
}

// Connected regions (8-neighbour) of the non-zero cells; labels from 1.
std::vector<int> Label(const std::vector<int>& cells, int w, int h, int& count) {
    // Cells are stored row by row, index y * w + x. Label 0 stays for empty cells, and count ends
    // as the highest label used.
    std::vector<int> label(cells.size(), 0);
    count = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!cells[static_cast<std::size_t>(start)] || label[static_cast<std::size_t>(start)])
            continue;
        ++count;
        stack.push_back(start);
        // A cell is labelled when it is pushed, not when it is popped, so it cannot enter the
        // stack twice through different neighbours.
        label[static_cast<std::size_t>(start)] = count;
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            const int x = k % w, y = k / w;
            // Diagonal steps count, so two cells that touch only at a corner join one region. The
            // centre step is harmless because that cell already has its label.
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const std::size_t nk = static_cast<std::size_t>(ny) * w + nx;
                    if (cells[nk] && !label[nk]) {
                        label[nk] = count;
                        stack.push_back(static_cast<int>(nk));
                    }
                }
            }
        }
    }
    return label;
}

// Grows the non-zero cells by r in a square, so r = 1 turns a single cell into a 3 by 3 block, cut
// off at the border. Writing to a separate array matters: growing in place would let new cells
// grow again.
std::vector<int> Dilate(const std::vector<int>& cells, int w, int h, int r) {
    std::vector<int> out(cells.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!cells[static_cast<std::size_t>(y) * w + x]) continue;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h)
                        out[static_cast<std::size_t>(ny) * w + nx] = 1;
                }
            }
        }
    }
    return out;
}

// Smallest and largest label within `r` texels (square window) of every texel.
void WindowMinMax(const std::vector<int>& label, int w, int h, int r, std::vector<int>& lo,
                  std::vector<int>& hi) {
    // Rows are reduced first, then columns of those results, which gives the full square window at
    // far lower cost: for r = 16 it takes 33 + 33 reads per texel instead of 33 * 33. A window
    // without labels keeps lo at the largest int and hi at 0, so the two differ there as well and
    // callers must skip such texels.
    const int none = std::numeric_limits<int>::max();
    std::vector<int> rowLo(label.size()), rowHi(label.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int a = none, b = 0;
            for (int dx = -r; dx <= r; ++dx) {
                const int nx = x + dx;
                if (nx < 0 || nx >= w) continue;
                const int v = label[static_cast<std::size_t>(y) * w + nx];
                // Background must not take part, or its 0 would become the minimum beside every
                // island edge.
                if (!v) continue;
                a = std::min(a, v);
                b = std::max(b, v);
            }
            rowLo[static_cast<std::size_t>(y) * w + x] = a;
            rowHi[static_cast<std::size_t>(y) * w + x] = b;
        }
    }
    lo.assign(label.size(), none);
    hi.assign(label.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int dy = -r; dy <= r; ++dy) {
                const int ny = y + dy;
                if (ny < 0 || ny >= h) continue;
                const std::size_t k = static_cast<std::size_t>(ny) * w + x;
                lo[static_cast<std::size_t>(y) * w + x] =
                    std::min(lo[static_cast<std::size_t>(y) * w + x], rowLo[k]);
                hi[static_cast<std::size_t>(y) * w + x] =
                    std::max(hi[static_cast<std::size_t>(y) * w + x], rowHi[k]);
            }
        }
    }
}

// The parameter is the mission index that Name() maps to a template name.
class Atlas : public GeneratedContent, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(Atlas, UvsLieInsideTheUnitSquare) {
    const auto mesh = Mesh("Models/Clean/" + Name(GetParam()));
    ASSERT_TRUE(mesh.HasUvs());
    // Mesh() returns an empty mesh after a failed read; without this floor the loop below would
    // pass with nothing to check.
    ASSERT_GT(mesh.TriangleCount(), 50u);
    for (auto uv : mesh.uvs) {
        ASSERT_GE(uv.x, 0.0f);
        ASSERT_LE(uv.x, 1.0f);
        ASSERT_GE(uv.y, 0.0f);
        ASSERT_LE(uv.y, 1.0f);
    }
}

TEST_P(Atlas, NoTwoTrianglesShareATexel) {
    const auto mesh = Mesh("Models/Clean/" + Name(GetParam()));
    const Image mask = Png("Textures/Dirt/" + Name(GetParam()));
    ASSERT_GT(mask.width, 0);
    const int size = mask.width;
    // One slot per sample point: texel centres and two quarter points, so thin slivers are
    // sampled too. A texel may be shared by neighbours along an edge; a point may not.
    std::vector<std::uint8_t> count(static_cast<std::size_t>(size) * size * 3, 0);
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const Uv3 tri = TriangleUv(mesh, t, static_cast<float>(size));
        // Only texels in the triangle's bounding box are visited. Corners at x 10.2, 12.0 and 14.9
        // give columns 10 to 14. A coordinate of exactly 1 scales to size, one past the last
        // column, hence the clamp.
        const int x0 = std::max(0, static_cast<int>(std::min({tri.a.x, tri.b.x, tri.c.x})));
        const int x1 = std::min(size - 1, static_cast<int>(std::max({tri.a.x, tri.b.x, tri.c.x})));
        const int y0 = std::max(0, static_cast<int>(std::min({tri.a.y, tri.b.y, tri.c.y})));
        const int y1 = std::min(size - 1, static_cast<int>(std::max({tri.a.y, tri.b.y, tri.c.y})));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 offsets[3] = {{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.75f}};
                for (std::size_t o = 0; o < 3; ++o) {
                    if (!StrictlyInside(tri, glm::vec2(x, y) + offsets[o])) continue;
                    // Three slots per texel: with size 4, texel (1, 2) and offset 2 use slot (2 *
                    // 4 + 1) * 3 + 2 = 29.
                    auto& c = count[(static_cast<std::size_t>(y) * size + x) * 3 + o];
                    ASSERT_EQ(c, 0)
                        << "texel " << x << "," << y << " is covered twice (triangle " << t << ")";
                    c = 1;
                }
            }
        }
    }
}

TEST_P(Atlas, DirtLiesOnlyOnIslandsAndStampsCannotReachAnotherIsland) {
    const auto mesh = Mesh("Models/Clean/" + Name(GetParam()));
    const Image mask = Png("Textures/Dirt/" + Name(GetParam()));
    const int size = mask.width;
    ASSERT_EQ(mask.height, size);
    const auto cover = assetgen::CoverTriangles(mesh, size, size);
    // One texel of growth permits a thin border of dirt around the covered area; anything further
    // out fails below.
    const auto islands = Dilate(cover, size, size, 1);
    double dirt = 0.0;
    std::size_t onIslands = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint8_t* px = mask.At(x, y);
            const std::size_t k = static_cast<std::size_t>(y) * size + x;
            if (!islands[k]) {
                // The OR is zero only if all four channels are zero, so even a stray alpha value
                // is caught.
                ASSERT_EQ(px[0] | px[1] | px[2] | px[3], 0)
                    << "texel " << x << "," << y << " lies off the islands";
            }
            if (cover[k]) {
                EXPECT_EQ(px[3], 255) << "texel " << x << "," << y;
                // Undersides and faces looking up above the gun are left clean on purpose.
                if (px[1] > 0) ++onIslands;
            }
            // Channel 1 is read as the amount of dirt, 255 being a full 1.0. A sum of 40 over 100
            // dirty texels is a mean of 0.4.
            dirt += px[1] / 255.0;
        }
    }
    EXPECT_GT(dirt, 0.0);
    // Dirty enough to be worth washing: where the islands carry dirt, a clear film on average.
    EXPECT_GT(dirt / static_cast<double>(onIslands), 0.3) << "mean dirt on the islands";

    // The brush (32 texels) reaches 16 texels from the hit texel: no texel of one island
    // may lie that close to another island's dirt.
    int count = 0;
    const auto label = Label(islands, size, size, count);
    // With a single island the search for a second label could never fail, so it would prove
    // nothing.
    ASSERT_GE(count, 2);
    std::vector<int> lo, hi;
    WindowMinMax(label, size, size, 16, lo, hi);
    int conflicts = 0;
    std::size_t first = 0;
    for (std::size_t k = 0; k < label.size(); ++k) {
        // A covered texel always finds its own label in the window, so lo and hi differ only if
        // another island is within 16 texels. The increment comes last in the condition, so it
        // counts conflicts alone, and first keeps the earliest one.
        if (cover[k] && lo[k] != hi[k] && conflicts++ == 0) first = k;
    }
    EXPECT_EQ(conflicts, 0) << "texels whose stamp would reach another island, the first at "
                            << first % static_cast<std::size_t>(size) << ","
                            << first / static_cast<std::size_t>(size);

    // Hits on surfaces without texture coordinates land at texel (0, 0): keep that corner
    // free so they wash nothing.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) ASSERT_EQ(mask.At(x, y)[1], 0);
    }
}

TEST_P(Atlas, NoDirtWhereTheJetCannotReach) {
    // The gun is held a little below the eye (1.2 m): undersides and faces looking up from
    // above 0.85 m can never be hit, so they carry no dirt that would block the win.
    const auto mesh = Mesh("Models/Clean/" + Name(GetParam()));
    const Image mask = Png("Textures/Dirt/" + Name(GetParam()));
    const int size = mask.width;
    // Heights are measured from the lowest vertex, because the model's own origin need not be at
    // its foot.
    float ground = 1e9f;
    for (auto p : mesh.positions) ground = std::min(ground, p.y);
    int checked = 0;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const auto i0 = mesh.indices[t * 3], i1 = mesh.indices[t * 3 + 1], i2 = mesh.indices[t * 3 + 2];
        const glm::vec3 a = mesh.positions[i0], b = mesh.positions[i1], c = mesh.positions[i2];
        const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const float low = std::min({a.y, b.y, c.y}) - ground;
        // A normal with y beyond 0.6 either way lies within about 53 degrees of vertical. Upward
        // faces count only if their lowest corner is more than 0.9 m up; one that starts at 0.88 m
        // is not checked here.
        if (!(n.y < -0.6f || (n.y > 0.6f && low > 0.9f))) continue;
        const glm::vec2 ua = mesh.uvs[i0] * float(size), ub = mesh.uvs[i1] * float(size), uc = mesh.uvs[i2] * float(size);
        const float area = std::abs((ub.x - ua.x) * (uc.y - ua.y) - (uc.x - ua.x) * (ub.y - ua.y)) / 2.0f;
        if (area < 40.0f) continue;  // too small to sample away from its edges
        // The middle of the triangle, well away from neighbours that may be dirty.
        const glm::vec2 m = (ua + ub + uc) / 3.0f;
        // The cast drops the fraction, so a middle at (100.7, 40.2) reads texel (100, 40).
        const std::uint8_t* px = mask.At(static_cast<int>(m.x), static_cast<int>(m.y));
        EXPECT_EQ(px[1], 0) << "triangle " << t << " (normal y " << n.y << ", from " << low << " m)";
        ++checked;
    }
    // Guards against passing because the filters above skipped all the triangles.
    EXPECT_GT(checked, 0) << "every object has an underside or a top";
}

TEST_P(Atlas, TexelSizeIsSimilarAcrossObjects) {
    const auto mesh = Mesh("Models/Clean/" + Name(GetParam()));
    const Image mask = Png("Textures/Dirt/" + Name(GetParam()));
    const float size = static_cast<float>(mask.width);
    double uvArea = 0.0, worldArea = 0.0;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const Uv3 uv = TriangleUv(mesh, t, size);
        uvArea += 0.5 * std::abs((uv.b.x - uv.a.x) * (uv.c.y - uv.a.y) -
                                 (uv.b.y - uv.a.y) * (uv.c.x - uv.a.x));
        const glm::vec3 a = mesh.positions[mesh.indices[t * 3]],
                        b = mesh.positions[mesh.indices[t * 3 + 1]],
                        c = mesh.positions[mesh.indices[t * 3 + 2]];
        worldArea += 0.5 * glm::length(glm::cross(b - a, c - a));
    }
    // The root turns an area ratio into a length ratio: 8192 square texels over 2 square metres
    // give 64 texels per metre, so the brush spans half a metre. It is a mean over the whole
    // object; a single triangle may differ. An empty mesh gives NaN, which fails both limits.
    const double texelsPerMetre = std::sqrt(uvArea / worldArea);
    // The brush is 32 texels: between about 0.25 and 1 m on every object.
    EXPECT_GT(texelsPerMetre, 32.0);
    EXPECT_LT(texelsPerMetre, 130.0);
}

TEST_P(Atlas, TrianglesFaceTheirNormals) {
    const auto mesh = Mesh("Models/Clean/" + Name(GetParam()));
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const auto i0 = mesh.indices[t * 3], i1 = mesh.indices[t * 3 + 1],
                   i2 = mesh.indices[t * 3 + 2];
        const glm::vec3 n = glm::cross(mesh.positions[i1] - mesh.positions[i0],
                                       mesh.positions[i2] - mesh.positions[i0]);
        // The cross product follows the winding and only its sign matters, so it is not
        // normalised. A zero-area triangle gives 0 and fails too.
        ASSERT_GT(glm::dot(n, mesh.normals[i0]), 0.0f) << "triangle " << t;
        ASSERT_NEAR(glm::length(mesh.normals[i0]), 1.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Missions, Atlas, testing::Range(0, assetgen::MissionCount),
    [](const testing::TestParamInfo<int>& p) {
        // Test names may hold only letters, digits and underscores and must be unique, so template
        // names have to keep to that as well.
        std::string n = assetgen::MissionSites()[static_cast<std::size_t>(p.param)].templateName;
        return "M" + n;
    });
