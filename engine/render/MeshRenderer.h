#pragma once

#include <memory>
#include <string>

#include "engine/assets/MeshData.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class GpuMesh;

// Draws a mesh with a material at its object's transform. The mesh comes by resource
// path (a ".mesh" file through Resources) or as shared MeshData. The material is this
// renderer's own instance; edit it through GetMaterial().
//
// Prefab fields: "mesh": {"asset": "Models/Clean/0_Rubbish"},
//                "material": {"asset": "Materials/Dirt"} or an inline material object.
class MeshRenderer : public Component {
  public:
    void SetMesh(std::shared_ptr<const MeshData> mesh);
    // False, with a log line, when nothing loads at that path.
    bool SetMeshPath(const std::string& path);
    const std::shared_ptr<const MeshData>& Mesh() const { return _mesh; }

    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }
    void SetMaterial(const Material& material) { _material = material; }

    void ReadFields(FieldReader& reader) override;

    // The GPU copy, made on first draw (needs GL).
    GpuMesh* Gpu();

  private:
    std::shared_ptr<const MeshData> _mesh;
    std::shared_ptr<GpuMesh> _gpu;
    Material _material;
};

}  // namespace engine
