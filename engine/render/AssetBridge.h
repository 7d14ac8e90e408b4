#pragma once

#include <memory>
#include <string>

#include "engine/assets/MeshData.h"
#include "engine/render/Texture.h"

// The renderer's few uses of the resource loader, in one place: the rest of the module
// builds and runs without the asset module.
namespace engine::render_assets {

// Nullptr (with a log line) when nothing loads at the resource path.
std::shared_ptr<Texture> LoadTexture(const std::string& path);
std::shared_ptr<const MeshData> LoadMesh(const std::string& path);

}  // namespace engine::render_assets
