/*
 * Produces the whole set of asset files below one root folder, in a fixed order: mission objects
 * with their dirt and part masks, guns, street pieces, the brush and grime textures, and the
 * street layout. Each step builds its data in memory and passes it to a helper that creates the
 * folder first. The first failure ends the run with false, and files written before it stay on
 * disk.
 */
#include "tools/assetgen/Generate.h"

#include <fstream>
#include <system_error>

#include "engine/assets/MeshFile.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Dirt.h"
#include "tools/assetgen/Image.h"

namespace assetgen {

namespace {

// A folder that already exists is not an error for create_directories, so repeated runs pass. The
// error pointer may be null.
bool MakeDirs(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool WriteMesh(const std::filesystem::path& file, const engine::MeshData& mesh,
               std::string* error) {
    if (!MakeDirs(file.parent_path(), error)) return false;
    std::string why;
    if (!engine::WriteMeshFile(file, mesh, &why)) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    return true;
}

bool WriteImage(const std::filesystem::path& file, const Image& image, std::string* error) {
    return MakeDirs(file.parent_path(), error) && WritePng(file, image, error);
}

}  // namespace

bool GenerateAll(const std::filesystem::path& root, std::uint32_t seed, std::string* error) {
    for (int i = 0; i < MissionCount; ++i) {
        const MissionSite& site = MissionSites()[static_cast<std::size_t>(i)];
        AtlasOptions options;
        options.size = site.maskSize;
        // Mission models get an atlas sized to their mask because a dirt mask is painted for them;
        // guns and street pieces pass nullptr.
        BuiltModel built = BuildMesh(BuildMissionModel(i), &options);
        if (!built.atlas.ok) {
            if (error)
                *error = std::string(site.templateName) + ": the atlas does not fit its mask";
            return false;
        }
        // The seed is offset per mission, 7919 for the first and 15838 for the second, so objects
        // do not share one noise pattern. Unsigned arithmetic makes an overflow wrap harmlessly.
        Image partMap;
        const Image mask = MakeDirtMask(built, MissionDirt(i),
                                        seed + 7919u * static_cast<std::uint32_t>(i + 1), &partMap);
        if (!WriteMesh(root / "Models/Clean" / (std::string(site.templateName) + ".mesh"),
                       built.mesh, error) ||
            !WriteImage(root / "Textures/Dirt" / (std::string(site.templateName) + ".png"), mask,
                        error) ||
            !WriteImage(root / "Textures/Dirt" / (std::string(site.templateName) + "_Parts.png"),
                        partMap, error)) {
            return false;
        }
    }
    for (int i = 0; i < GunCount; ++i) {
        const BuiltModel built = BuildMesh(BuildGun(i), nullptr);
        if (!WriteMesh(root / "Models/Guns" / ("WaterGun_" + std::to_string(i) + ".mesh"),
                       built.mesh, error)) {
            return false;
        }
    }
    for (auto& piece : BuildStreetModels()) {
        const BuiltModel built = BuildMesh(std::move(piece.model), nullptr);
        if (!WriteMesh(root / "Models/Street" / (piece.name + ".mesh"), built.mesh, error))
            return false;
    }
    if (!WriteImage(root / "Textures/Brush.png", MakeBrush(32), error) ||
        !WriteImage(root / "Textures/Grime.png", MakeGrime(256, seed ^ 0x6a09e667u), error)) {
        return false;
    }
    const auto layoutFile = root / "Data/StreetLayout.json";
    if (!MakeDirs(layoutFile.parent_path(), error)) return false;
    std::ofstream out(layoutFile, std::ios::trunc);
    out << BuildStreetLayout().dump(2) << "\n";
    // Buffered output may fail only when it reaches the file, so the stream is flushed before its
    // state is tested.
    out.flush();
    if (!out) {
        if (error) *error = "cannot write " + layoutFile.string();
        return false;
    }
    return true;
}

}  // namespace assetgen
