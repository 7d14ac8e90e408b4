// Rays against one mesh collider's triangles.
//
// Bullet's tree over a mesh has one triangle a leaf, two children a node and boxes packed
// in 16 bits, and its ray walk visits every node the whole segment meets, in array order,
// never shortening the segment as hits are found. Here the ray walks a four-way tree of its
// own (built on the first ray against the mesh) nearest child first, skipping what lies
// beyond the best hit so far, and tests a leaf's four triangles side by side. The answer is
// Bullet's: a triangle counts only if its leaf in Bullet's tree passes Bullet's own test,
// and between equal distances the triangle later in Bullet's order wins, as it does there.

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// Four floats side by side (GCC and Clang vector extensions; each lane is plain IEEE float
// arithmetic, so a lane computes exactly what the scalar code does).
typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneMask __attribute__((vector_size(16)));
constexpr int Width = 4;

Lanes Splat(float v) {
    return Lanes{v, v, v, v};
}
// Bit k set where lane k of the mask is.
unsigned Bits(LaneMask m) {
    return unsigned(m[0] & 1) | unsigned(m[1] & 2) | unsigned(m[2] & 4) | unsigned(m[3] & 8);
}

constexpr float Eps = 1e-6f;  // no cracks along shared edges

// Ray against one triangle, and the best hit so far.
struct TriangleTest {
    glm::vec3 from{0.0f}, delta{0.0f};
    MeshRayHit hit;
    int order = -1;  // of the triangle in `hit`, in Bullet's node order

    // Hits farther than this from the triangle's box are not on it (see Take).
    float offBox = 0.0f;

    // The rest of the test for a triangle whose u, w (with slack) are in range. The degenerate
    // check comes late, as only the few triangles that get this far need its lengths; the
    // checks before it have no effect of their own, so their order changes no answer (a zero
    // or tiny det leaves u, w or t rejected or non-finite, or fails it here). A sliver thin
    // enough (or a ray grazing its plane) can pass that check with u, w and t so far off that
    // the point lies well away from the triangle; such a point is no hit. `alsoNeeded` is
    // asked last of all.
    template <class Condition>
    void Take(glm::vec3 v0, glm::vec3 e1, glm::vec3 e2, float det, float u, float w, float t,
              int index, int nodeOrder, Condition alsoNeeded) {
        if (!(t >= 0.0f) || t > hit.fraction) return;
        if (t == hit.fraction && hit.triangle >= 0 && nodeOrder < order) return;
        float scale = glm::length(e1) * glm::length(e2) * glm::length(delta);
        if (!(std::abs(det) > 1e-7f * scale)) return;
        const glm::vec3 point = from + t * delta, v1 = v0 + e1, v2 = v0 + e2;
        const glm::vec3 lo = glm::min(v0, glm::min(v1, v2)) - offBox;
        const glm::vec3 hi = glm::max(v0, glm::max(v1, v2)) + offBox;
        if (glm::any(glm::lessThan(point, lo)) || glm::any(glm::greaterThan(point, hi))) return;
        if (!alsoNeeded()) return;
        hit.fraction = t;
        hit.triangle = index;
        order = nodeOrder;
        u = std::clamp(u, 0.0f, 1.0f);
        w = std::clamp(w, 0.0f, 1.0f - u);
        hit.bary = glm::vec3(1.0f - u - w, u, w);
        hit.normal = cross(e1, e2);
    }

    void Test(glm::vec3 v0, glm::vec3 v1, glm::vec3 v2, int index, int nodeOrder) {
        glm::vec3 e1 = v1 - v0, e2 = v2 - v0;
        glm::vec3 p = cross(delta, e2);
        float det = dot(e1, p);
        float inv = 1.0f / det;
        glm::vec3 s = from - v0;
        float u = dot(s, p) * inv;
        if (u < -Eps || u > 1.0f + Eps) return;
        glm::vec3 q = cross(s, e1);
        float w = dot(delta, q) * inv;
        if (w < -Eps || u + w > 1.0f + Eps) return;
        float t = dot(e2, q) * inv;
        Take(v0, e1, e2, det, u, w, t, index, nodeOrder, [] { return true; });
    }
};

// The segment as Bullet's walk of a quantized tree sees it, and its test of a node.
struct QuantizedRay {
    const btQuantizedBvh& bvh;
    btVector3 from;
    btVector3 inverse;  // of the unit direction, huge where it is zero
    unsigned sign[3];
    float lambdaMax;  // the segment's length along the unit direction
    unsigned short queryMin[3], queryMax[3];

    QuantizedRay(const btQuantizedBvh& h, const btVector3& a, const btVector3& b)
        : bvh(h), from(a) {
        btVector3 dir = b - a;
        dir.safeNormalize();
        lambdaMax = dir.dot(b - a);
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
            sign[i] = inverse[i] < 0.0f;
        }
        btVector3 lo = a, hi = a;
        lo.setMin(b);
        hi.setMax(b);
        bvh.quantizeWithClamp(queryMin, lo, 0);
        bvh.quantizeWithClamp(queryMax, hi, 1);
    }

    // Bullet's own test of a node: the quantized boxes overlap, then the segment meets the
    // node's box unpacked.
    bool Meets(const btQuantizedBvhNode& node) const {
        if (!testQuantizedAabbAgainstQuantizedAabb(queryMin, queryMax, node.m_quantizedAabbMin,
                                                   node.m_quantizedAabbMax))
            return false;
        btVector3 bounds[2] = {bvh.unQuantize(node.m_quantizedAabbMin),
                               bvh.unQuantize(node.m_quantizedAabbMax)};
        btScalar param = 1.0f;
        return btRayAabb2(from, inverse, sign, bounds, param, 0.0f, lambdaMax);
    }
};

}  // namespace

// Boxes are grown by a pad of 1/10,000 of the mesh's size, so a triangle hit within its
// edges' slack lies inside every box above it, and a box the segment enters beyond the best
// hit so far holds nothing nearer.
struct MeshRayTree {
    struct Node {
        Lanes lo[3], hi[3];  // per axis, a lane per child; an unused child is inside out
        // >= 0: the child node; < 0: ~ the child leaf.
        int child[Width];
    };
    // Up to four triangles: corners and edges per axis, a lane per triangle.
    struct Leaf {
        Lanes v0[3], e1[3], e2[3];
        int triangle[Width];
        int order[Width];  // the triangle's leaf in Bullet's tree; -1 for an unused lane
    };
    std::vector<Node> nodes;
    std::vector<Leaf> leaves;
    int root = ~0;  // a node, or a leaf for a mesh of four triangles or fewer
    glm::vec3 lo{0.0f}, hi{0.0f};  // the whole mesh, grown
    float pad = 0.0f;
};

namespace {

struct TreeBuilder {
    const MeshCollider::Geometry& g;
    MeshRayTree& tree;
    const std::vector<int>& order;
    std::vector<glm::vec3> lo, hi, centre;  // per triangle
    float pad = 0.0f;

    glm::vec3 Vertex(int i) const {
        const float* v = &g.positions[3 * std::size_t(i)];
        return {v[0], v[1], v[2]};
    }
    void Bounds(const int* first, int count, glm::vec3& l, glm::vec3& h) const {
        l = glm::vec3(Infinity);
        h = glm::vec3(-Infinity);
        for (const int* t = first; t != first + count; ++t) {
            l = glm::min(l, lo[std::size_t(*t)]);
            h = glm::max(h, hi[std::size_t(*t)]);
        }
        l -= pad;
        h += pad;
    }
    static float HalfArea(glm::vec3 l, glm::vec3 h) {
        glm::vec3 e = glm::max(h - l, glm::vec3(0.0f));
        return e.x * e.y + e.y * e.z + e.z * e.x;
    }
    // Splits [first, first + count) in two where the summed box areas weighted by triangle
    // counts are least (a ray meets a box about in proportion to its area), trying a few
    // planes across the spread of centres on each axis; at the middle if none divides them
    // with at least an eighth on each side.
    int* Split(int* first, int count) const {
        glm::vec3 cl(Infinity), ch(-Infinity);
        for (const int* t = first; t != first + count; ++t) {
            cl = glm::min(cl, centre[std::size_t(*t)]);
            ch = glm::max(ch, centre[std::size_t(*t)]);
        }
        constexpr int Bins = 12;
        float bestCost = Infinity, bestPlane = 0.0f;
        int bestAxis = -1;
        for (int axis = 0; axis < 3; ++axis) {
            const float span = ch[axis] - cl[axis];
            if (!(span > 0.0f)) continue;
            glm::vec3 bl[Bins], bh[Bins];
            int n[Bins] = {};
            for (int i = 0; i < Bins; ++i) bl[i] = glm::vec3(Infinity), bh[i] = glm::vec3(-Infinity);
            auto bin = [&](int t) {
                int i = int(float(Bins) * (centre[std::size_t(t)][axis] - cl[axis]) / span);
                return std::clamp(i, 0, Bins - 1);
            };
            for (const int* t = first; t != first + count; ++t) {
                int i = bin(*t);
                ++n[i];
                bl[i] = glm::min(bl[i], lo[std::size_t(*t)]);
                bh[i] = glm::max(bh[i], hi[std::size_t(*t)]);
            }
            float rightArea[Bins];
            int rightCount[Bins];
            glm::vec3 rl(Infinity), rh(-Infinity);
            int rc = 0;
            for (int i = Bins - 1; i > 0; --i) {
                rl = glm::min(rl, bl[i]);
                rh = glm::max(rh, bh[i]);
                rc += n[i];
                rightArea[i] = HalfArea(rl, rh);
                rightCount[i] = rc;
            }
            glm::vec3 ll(Infinity), lh(-Infinity);
            int lc = 0;
            for (int i = 1; i < Bins; ++i) {
                ll = glm::min(ll, bl[i - 1]);
                lh = glm::max(lh, bh[i - 1]);
                lc += n[i - 1];
                if (lc == 0 || rightCount[i] == 0) continue;
                float cost = HalfArea(ll, lh) * float(lc) + rightArea[i] * float(rightCount[i]);
                if (cost < bestCost) {
                    bestCost = cost;
                    bestAxis = axis;
                    bestPlane = float(i);
                }
            }
        }
        if (bestAxis >= 0) {
            const int axis = bestAxis;
            const float span = ch[axis] - cl[axis];
            int* mid = std::stable_partition(first, first + count, [&](int t) {
                int i = int(float(Bins) * (centre[std::size_t(t)][axis] - cl[axis]) / span);
                return float(std::clamp(i, 0, Bins - 1)) < bestPlane;
            });
            // Lopsided splits would make the tree deep; those go to the middle instead.
            const auto smaller = std::min(mid - first, first + count - mid);
            if (smaller > 0 && smaller >= count / 8) return mid;
        }
        glm::vec3 spread = ch - cl;
        int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
        int* mid = first + count / 2;
        std::nth_element(first, mid, first + count, [&](int a, int b) {
            float ca = centre[std::size_t(a)][axis], cb = centre[std::size_t(b)][axis];
            return ca < cb || (ca == cb && a < b);
        });
        return mid;
    }
    int MakeLeaf(const int* first, int count) {
        MeshRayTree::Leaf leaf{};
        for (int k = 0; k < Width; ++k) {
            leaf.triangle[k] = -1;
            leaf.order[k] = -1;
            if (k >= count) continue;
            const int t = first[k];
            const int* v = &g.indices[3 * std::size_t(t)];
            glm::vec3 v0 = Vertex(v[0]), e1 = Vertex(v[1]) - v0, e2 = Vertex(v[2]) - v0;
            for (int a = 0; a < 3; ++a) {
                leaf.v0[a][k] = v0[a];
                leaf.e1[a][k] = e1[a];
                leaf.e2[a][k] = e2[a];
            }
            leaf.triangle[k] = t;
            leaf.order[k] = order[std::size_t(t)];
        }
        tree.leaves.push_back(leaf);
        return ~int(tree.leaves.size() - 1);
    }
    // A node, or a leaf when four triangles or fewer are left.
    int Build(int* first, int count) {
        if (count <= Width) return MakeLeaf(first, count);
        // Four parts: the halves, each halved again while it holds more than a leaf.
        int* parts[Width + 1];
        int n = 0;
        int* mid = Split(first, count);
        for (auto [a, b] : {std::pair{first, mid}, std::pair{mid, first + count}}) {
            parts[n++] = a;
            if (b - a > Width) parts[n++] = Split(a, int(b - a));
        }
        parts[n] = first + count;
        const int index = int(tree.nodes.size());
        tree.nodes.emplace_back();
        for (int k = 0; k < Width; ++k) {
            glm::vec3 l(Infinity), h(-Infinity);
            int child = 0;
            if (k < n) {
                Bounds(parts[k], int(parts[k + 1] - parts[k]), l, h);
                child = Build(parts[k], int(parts[k + 1] - parts[k]));
            }
            MeshRayTree::Node& node = tree.nodes[std::size_t(index)];
            node.child[k] = child;
            for (int a = 0; a < 3; ++a) {
                node.lo[a][k] = l[a];
                node.hi[a][k] = h[a];
            }
        }
        return index;
    }
};

std::unique_ptr<const MeshRayTree> BuildTree(const MeshCollider::Geometry& g,
                                             btOptimizedBvh& bvh) {
    auto tree = std::make_unique<MeshRayTree>();
    const int count = int(g.TriangleCount());
    std::vector<int> order(std::size_t(count), -1);
    const auto& nodes = bvh.getQuantizedNodeArray();
    for (int i = 0; i < nodes.size(); ++i)
        if (nodes[i].isLeafNode() && nodes[i].getPartId() == 0) {
            int t = nodes[i].getTriangleIndex();
            if (t >= 0 && t < count && order[std::size_t(t)] < 0) order[std::size_t(t)] = i;
        }
    TreeBuilder b{g, *tree, order, {}, {}, {}};
    b.lo.resize(std::size_t(count));
    b.hi.resize(std::size_t(count));
    b.centre.resize(std::size_t(count));
    std::vector<int> triangles;
    for (int t = 0; t < count; ++t) {
        const int* v = &g.indices[3 * std::size_t(t)];
        glm::vec3 p = b.Vertex(v[0]), q = b.Vertex(v[1]), r = b.Vertex(v[2]);
        b.lo[std::size_t(t)] = glm::min(p, glm::min(q, r));
        b.hi[std::size_t(t)] = glm::max(p, glm::max(q, r));
        b.centre[std::size_t(t)] = (b.lo[std::size_t(t)] + b.hi[std::size_t(t)]) * 0.5f;
        if (order[std::size_t(t)] >= 0) triangles.push_back(t);  // Bullet has them all
    }
    if (triangles.empty()) {
        b.MakeLeaf(nullptr, 0);
        return tree;
    }
    glm::vec3 l, h;
    b.Bounds(triangles.data(), int(triangles.size()), l, h);
    glm::vec3 extent = h - l;
    b.pad = 1e-4f * std::max({extent.x, extent.y, extent.z, 1e-3f});
    tree->pad = b.pad;
    b.Bounds(triangles.data(), int(triangles.size()), tree->lo, tree->hi);
    tree->root = b.Build(triangles.data(), int(triangles.size()));
    return tree;
}

}  // namespace

namespace {

const MeshRayTree& TreeOf(const MeshCollider::Geometry& g, btOptimizedBvh& bvh) {
    if (const MeshRayTree* built = g.rayTree.load(std::memory_order_acquire)) return *built;
    std::lock_guard<std::mutex> lock(g.rayTreeMutex);
    if (const MeshRayTree* built = g.rayTree.load(std::memory_order_relaxed)) return *built;
    g.ownedRayTree = BuildTree(g, bvh);
    g.rayTree.store(g.ownedRayTree.get(), std::memory_order_release);
    return *g.ownedRayTree;
}

}  // namespace

MeshRayHit RaycastMesh(const MeshCollider::Geometry& g, glm::vec3 from, glm::vec3 to,
                       float maxFraction) {
    btOptimizedBvh* bvh = g.bvh->getOptimizedBvh();
    if (!bvh || !bvh->isQuantized() || bvh->getQuantizedNodeArray().size() == 0)
        return RaycastMeshInNodeOrder(g, from, to, maxFraction);
    const MeshRayTree& tree = TreeOf(g, *bvh);
    const btQuantizedBvhNode* bullet = &bvh->getQuantizedNodeArray()[0];

    TriangleTest test;
    test.from = from;
    test.delta = to - from;
    test.hit.fraction = maxFraction;
    // Half the boxes' pad: a hit that counts is inside every box above its triangle with
    // room to spare for rounding, so the walk cannot pass it by.
    test.offBox = 0.5f * tree.pad;
    // Bullet's view of the segment, set up only when a triangle is about to be taken.
    std::optional<QuantizedRay> exact;
    auto bulletMeets = [&](const btQuantizedBvhNode& node) {
        if (!exact) exact.emplace(*bvh, ToBt(from), ToBt(to));
        return exact->Meets(node);
    };
    const Lanes f[3] = {Splat(from.x), Splat(from.y), Splat(from.z)};
    const Lanes d[3] = {Splat(test.delta.x), Splat(test.delta.y), Splat(test.delta.z)};

    // The same arithmetic as TriangleTest::Test, four triangles at a time.
    auto leaf = [&](const MeshRayTree::Leaf& l) {
        const Lanes px = d[1] * l.e2[2] - l.e2[1] * d[2];
        const Lanes py = d[2] * l.e2[0] - l.e2[2] * d[0];
        const Lanes pz = d[0] * l.e2[1] - l.e2[0] * d[1];
        const Lanes det = l.e1[0] * px + l.e1[1] * py + l.e1[2] * pz;
        const Lanes inv = Splat(1.0f) / det;
        const Lanes sx = f[0] - l.v0[0], sy = f[1] - l.v0[1], sz = f[2] - l.v0[2];
        const Lanes u = (sx * px + sy * py + sz * pz) * inv;
        const LaneMask inU = (u >= Splat(-Eps)) & (u <= Splat(1.0f + Eps));
        if (!Bits(inU)) return;  // most leaves a ray passes end here
        const Lanes qx = sy * l.e1[2] - l.e1[1] * sz;
        const Lanes qy = sz * l.e1[0] - l.e1[2] * sx;
        const Lanes qz = sx * l.e1[1] - l.e1[0] * sy;
        const Lanes w = (d[0] * qx + d[1] * qy + d[2] * qz) * inv;
        const Lanes t = (l.e2[0] * qx + l.e2[1] * qy + l.e2[2] * qz) * inv;
        const LaneMask in = inU & (w >= Splat(-Eps)) & (u + w <= Splat(1.0f + Eps)) &
                            (t >= Splat(0.0f)) & (t <= Splat(test.hit.fraction));
        for (unsigned bits = Bits(in); bits; bits &= bits - 1) {
            const int k = __builtin_ctz(bits);
            if (l.order[k] < 0) continue;
            const glm::vec3 v0(l.v0[0][k], l.v0[1][k], l.v0[2][k]);
            const glm::vec3 e1(l.e1[0][k], l.e1[1][k], l.e1[2][k]);
            const glm::vec3 e2(l.e2[0][k], l.e2[1][k], l.e2[2][k]);
            const btQuantizedBvhNode& node = bullet[l.order[k]];
            test.Take(v0, e1, e2, det[k], u[k], w[k], t[k], l.triangle[k], l.order[k],
                      [&] { return bulletMeets(node); });
        }
    };

    // The segment in fractions of itself: where it crosses each axis' planes.
    Lanes inverse[3];
    bool negative[3];
    for (int a = 0; a < 3; ++a) {
        float i = test.delta[a] == 0.0f ? 1e30f : 1.0f / test.delta[a];
        inverse[a] = Splat(i);
        negative[a] = i < 0.0f;
    }
    // Where the segment (up to the best hit) enters each of four boxes, and whether it does.
    auto enter = [&](const Lanes* lo, const Lanes* hi, Lanes& in) {
        in = Splat(0.0f);
        Lanes out = Splat(test.hit.fraction);
        for (int a = 0; a < 3; ++a) {
            const Lanes t1 = ((negative[a] ? hi[a] : lo[a]) - f[a]) * inverse[a];
            const Lanes t2 = ((negative[a] ? lo[a] : hi[a]) - f[a]) * inverse[a];
            in = t1 > in ? t1 : in;
            out = t2 < out ? t2 : out;
        }
        return LaneMask(in <= out);
    };

    {
        const Lanes lo[3] = {Splat(tree.lo.x), Splat(tree.lo.y), Splat(tree.lo.z)};
        const Lanes hi[3] = {Splat(tree.hi.x), Splat(tree.hi.y), Splat(tree.hi.z)};
        Lanes in;
        if (!enter(lo, hi, in)[0]) return test.hit;
    }
    if (tree.root < 0) {
        leaf(tree.leaves[std::size_t(~tree.root)]);
        return test.hit;
    }
    // Nodes and leaves still to look into, the nearest on top. A level leaves at most three
    // behind and splits keep an eighth of the triangles on each side, so even 2^21 of them
    // stay well inside the stack; past it the walk gives way to Bullet's.
    // Two arrays rather than one of pairs: a pair written a field at a time and read back
    // whole at once stalls the load.
    constexpr int Depth = 256;
    int pendingNode[Depth];
    float pendingEnter[Depth];
    int top = 0;
    pendingNode[top] = tree.root;
    pendingEnter[top++] = 0.0f;
    while (top > 0) {
        --top;
        const int at = pendingNode[top];
        if (pendingEnter[top] > test.hit.fraction) continue;
        if (at < 0) {
            leaf(tree.leaves[std::size_t(~at)]);
            continue;
        }
        const MeshRayTree::Node& node = tree.nodes[std::size_t(at)];
        Lanes in;
        const LaneMask meets = enter(node.lo, node.hi, in);
        if (top + Width > Depth) return RaycastMeshInNodeOrder(g, from, to, maxFraction);
        const int first = top;
        for (unsigned bits = Bits(meets); bits; bits &= bits - 1) {
            const int k = __builtin_ctz(bits);
            // Farthest first, so the nearest ends on top.
            int j = top++;
            for (; j > first && pendingEnter[j - 1] < in[k]; --j) {
                pendingNode[j] = pendingNode[j - 1];
                pendingEnter[j] = pendingEnter[j - 1];
            }
            pendingNode[j] = node.child[k];
            pendingEnter[j] = in[k];
        }
    }
    return test.hit;
}

MeshRayHit RaycastMeshInNodeOrder(const MeshCollider::Geometry& g, glm::vec3 from, glm::vec3 to,
                                  float maxFraction) {
    struct Callback final : btTriangleCallback {
        TriangleTest test;
        int calls = 0;
        void processTriangle(btVector3* v, int, int index) override {
            test.Test(ToGlm(v[0]), ToGlm(v[1]), ToGlm(v[2]), index, calls++);
        }
    } callback;
    callback.test.from = from;
    callback.test.delta = to - from;
    callback.test.hit.fraction = maxFraction;
    btOptimizedBvh* bvh = g.bvh->getOptimizedBvh();
    if (bvh && bvh->isQuantized() && bvh->getQuantizedNodeArray().size() > 0)
        callback.test.offBox = 0.5f * TreeOf(g, *bvh).pad;
    g.bvh->performRaycast(&callback, ToBt(from), ToBt(to));
    return callback.test.hit;
}

}  // namespace engine
