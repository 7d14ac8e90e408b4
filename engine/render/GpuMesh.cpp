/*
 * Turns MeshData into vertex and index buffers on the GPU and shares the result between callers.
 * For looks a mesh up in a cache of weak pointers, so the callers own the copy and the cache keeps
 * neither side alive. Each copy remembers the context generation it was made under, and drawing
 * and deletion check it first.
 */
#include "engine/render/GpuMesh.h"

#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/GlState.h"
#include "engine/render/VertexLayout.h"

namespace engine {

namespace {

struct CacheEntry {
    std::weak_ptr<const MeshData> data;
    std::weak_ptr<GpuMesh> gpu;
};

std::map<const MeshData*, CacheEntry>& Cache() {
    static std::map<const MeshData*, CacheEntry> cache;
    return cache;
}

constexpr int FloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4

}  // namespace

GpuMesh::GpuMesh(const MeshData& mesh) {
    // Without a context the object stays empty: _vao remains 0, so Current() is false and Draw()
    // and the destructor do nothing.
    if (!gl_state::Available()) return;
    const std::size_t n = mesh.positions.size();
    std::vector<float> vertices;
    vertices.reserve(n * FloatsPerVertex);
    // Normals are used only when there is one per vertex; otherwise every vertex gets straight up.
    bool normals = mesh.normals.size() == n;
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec3 p = mesh.positions[i];
        glm::vec3 nrm = normals ? mesh.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        glm::vec2 uv = mesh.HasUvs() ? mesh.uvs[i] : glm::vec2(0.0f);
        glm::vec4 c = mesh.HasColors() ? mesh.colors[i] : glm::vec4(1.0f);
        vertices.insert(vertices.end(),
                        {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
    // Triangles naming a vertex that does not exist would read past the buffer on the GPU.
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices.size());
    std::size_t dropped = 0;
    // Steps by whole triangles: with 8 indices t takes 0 and 3, and the last two indices are left
    // out without counting as dropped.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t* tri = &mesh.indices[t];
        if (tri[0] >= n || tri[1] >= n || tri[2] >= n) {
            ++dropped;
            continue;
        }
        indices.insert(indices.end(), tri, tri + 3);
    }
    if (dropped > 0)
        Log::Warning("GpuMesh: dropped " + std::to_string(dropped) +
                     " triangles with out-of-range indices");

    MakeInterleavedArray(_vao, _vbo, {3, 3, 2, 4});
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // The vertex array records the index buffer binding, so it is unbound only after that buffer
    // is bound and filled.
    glBindVertexArray(0);
    _count = indices.size();
    _generation = gl_state::Generation();
}

GpuMesh::~GpuMesh() {
    if (!Current()) return;  // the context took its objects along
    glDeleteBuffers(1, &_ibo);
    glDeleteBuffers(1, &_vbo);
    glDeleteVertexArrays(1, &_vao);
}

bool GpuMesh::Current() const {
    return _vao != 0 && gl_state::Available() && _generation == gl_state::Generation();
}

void GpuMesh::Draw() const {
    if (!Current() || _count == 0) return;
    glBindVertexArray(_vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_count), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

std::shared_ptr<GpuMesh> GpuMesh::For(const std::shared_ptr<const MeshData>& mesh) {
    if (!mesh) return nullptr;
    auto& cache = Cache();
    auto it = cache.find(mesh.get());
    // A new mesh can be allocated at the address of a freed one, so the key alone proves nothing;
    // the weak pointer must still lead to this very mesh.
    if (it != cache.end() && it->second.data.lock() == mesh) {
        if (auto gpu = it->second.gpu.lock(); gpu && gpu->Current()) return gpu;
    }
    // Entries whose mesh or GPU copy has died are swept out on each miss, which keeps the map from
    // growing.
    std::erase_if(
        cache, [](const auto& kv) { return kv.second.data.expired() || kv.second.gpu.expired(); });
    auto gpu = std::make_shared<GpuMesh>(*mesh);
    cache[mesh.get()] = {mesh, gpu};
    return gpu;
}

void GpuMesh::ClearCache() {
    Cache().clear();
}

}  // namespace engine
