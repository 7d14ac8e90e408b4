#pragma once

#include <memory>

#include "engine/assets/MeshData.h"

namespace engine {

// MeshData sent to the GPU once: one interleaved buffer (position, normal, uv, colour)
// and an index buffer. Needs a current GL context.
class GpuMesh {
  public:
    explicit GpuMesh(const MeshData& mesh);
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Draw() const;
    // False once the GL context it was made in has gone; make a new one then.
    bool Current() const;
    std::size_t IndexCount() const { return _count; }

    // Shared per MeshData (by address, while the MeshData lives), so each mesh uploads
    // once however many renderers use it.
    static std::shared_ptr<GpuMesh> For(const std::shared_ptr<const MeshData>& mesh);
    static void ClearCache();

  private:
    unsigned _vao = 0, _vbo = 0, _ibo = 0;
    std::size_t _count = 0;
    unsigned _generation = 0;
};

}  // namespace engine
