/*
 * Ties a mesh and a material to a scene object. Setting a mesh only stores it; the GPU copy is
 * fetched through GpuMesh::For when Gpu() is called, so meshes can be assigned before a GL context
 * exists.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/AssetBridge.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/MaterialFields.h"

#ifdef JW_RENDER_WITH_ASSETS
#include "engine/assets/FieldReader.h"
#endif

namespace engine {

void MeshRenderer::SetMesh(std::shared_ptr<const MeshData> mesh) {
    if (mesh == _mesh) return;
    _mesh = std::move(mesh);
    // The old copy belongs to the previous mesh; dropping it makes Gpu() fetch the right one.
    _gpu.reset();
}

bool MeshRenderer::SetMeshPath(const std::string& path) {
    auto mesh = render_assets::LoadMesh(path);
    if (!mesh) {
        Log::Error("MeshRenderer::SetMeshPath(): no mesh at " + path);
        return false;
    }
    SetMesh(std::move(mesh));
    return true;
}

GpuMesh* MeshRenderer::Gpu() {
    if (!_mesh) return nullptr;
    // Also replaces a copy whose GL context has gone.
    if (!_gpu || !_gpu->Current()) _gpu = GpuMesh::For(_mesh);
    return _gpu.get();
}

void MeshRenderer::ReadFields([[maybe_unused]] FieldReader& reader) {
#ifdef JW_RENDER_WITH_ASSETS
    std::shared_ptr<MeshData> mesh;
    if (reader.ReadAsset("mesh", mesh) && mesh) SetMesh(std::move(mesh));
    ReadMaterialField(reader, "material", _material);
#endif
}

}  // namespace engine
