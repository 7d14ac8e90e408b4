#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/AssetBridge.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFields.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#ifdef JW_RENDER_WITH_ASSETS
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#endif
#ifdef JW_RENDER_WITH_MESHFILE
#include "engine/assets/MeshFile.h"
#endif

namespace engine {

#ifdef JW_RENDER_WITH_ASSETS

namespace render_assets {

std::shared_ptr<Texture> LoadTexture(const std::string& path) {
    return Resources::Load<Texture>(path);
}

std::shared_ptr<const MeshData> LoadMesh(const std::string& path) {
    return Resources::Load<MeshData>(path);
}

}  // namespace render_assets

// Accepts a path string or an object. An object may name a base under "asset"; its remaining keys
// are applied on top of that base, or on top of the material passed in when there is no "asset".
bool ReadMaterialField(FieldReader& reader, std::string_view field, Material& material) {
    const nlohmann::json* raw = reader.Raw(field);
    // An absent or null field is not an error: the caller's material stays as it was and nothing
    // is logged.
    if (!raw || raw->is_null()) return false;
    std::string where = reader.File() + " " + reader.ObjectPath() + " " + std::string(field);
    auto loadAsset = [&](const std::string& path) -> bool {
        auto shared = Resources::Load<Material>(path);
        if (!shared) {
            reader.Error(field, "material \"" + path + "\" did not load");
            return false;
        }
        material = *shared;  // this component's own instance
        return true;
    };
    if (raw->is_string()) return loadAsset(raw->get<std::string>());
    if (!raw->is_object()) {
        reader.Error(field, "expected a material path or object");
        return false;
    }
    // Overrides go to a copy, which replaces the caller's material only once ApplyMaterialJson has
    // accepted them.
    Material result = material;
    nlohmann::json overrides = *raw;
    if (auto it = raw->find("asset"); it != raw->end()) {
        if (!it->is_string()) {
            reader.Error(field, "\"asset\" must be a resource path");
            return false;
        }
        if (!loadAsset(it->get<std::string>())) return false;
        // loadAsset wrote the base into material, so the copy has to be taken again or the
        // overrides would land on the old values.
        result = material;
        // "asset" is dealt with here and is not a material property, so it is taken out before the
        // rest is applied.
        overrides.erase("asset");
    }
    if (!ApplyMaterialJson(result, overrides, where)) return false;
    material = std::move(result);
    return true;
}

void RegisterRenderLoaders() {
    Resources::RegisterLoader<Texture>(
        {".png"}, [](const std::filesystem::path& f) { return Texture::LoadFile(f); });
    // Shares ".png" with Texture; the type asked for in Resources::Load decides which of the two
    // loaders runs.
    Resources::RegisterLoader<Sprite>(
        {".png"}, [](const std::filesystem::path& f) { return Sprite::LoadFile(f); });
    Resources::RegisterLoader<Material>(
        {".material.json"}, [](const std::filesystem::path& f) { return Material::LoadFile(f); });
#ifdef JW_RENDER_WITH_MESHFILE
    Resources::RegisterLoader<MeshData>(
        {".mesh"}, [](const std::filesystem::path& f) -> std::shared_ptr<MeshData> {
            std::string error;
            auto mesh = ReadMeshFile(f, &error);
            // The reader reports failure through the empty result and the error text; the null
            // returned here passes the failure on.
            if (!mesh) {
                Log::Error("Mesh loader: " + error);  // names the file
                return nullptr;
            }
            return std::make_shared<MeshData>(std::move(*mesh));
        });
#else
    Log::Warning(
        "RegisterRenderLoaders(): built without the mesh file reader; .mesh files will not load");
#endif
}

void RegisterRenderComponents() {
    // These strings are what prefab and scene files refer to, so changing one breaks files that
    // use it.
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

#else  // built without the asset module: nothing can be found by resource path

namespace render_assets {

std::shared_ptr<Texture> LoadTexture(const std::string& path) {
    Log::Error("render: no resource loader in this build for " + path);
    return nullptr;
}

std::shared_ptr<const MeshData> LoadMesh(const std::string& path) {
    Log::Error("render: no resource loader in this build for " + path);
    return nullptr;
}

}  // namespace render_assets

// Always reports that nothing was read and leaves the material alone.
bool ReadMaterialField(FieldReader&, std::string_view, Material&) {
    return false;
}

void RegisterRenderLoaders() {
    Log::Warning("RegisterRenderLoaders(): built without the asset module");
}

#endif

}  // namespace engine
