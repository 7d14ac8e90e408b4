/*
 * Renders PNG pictures of the assets for checking by eye. RenderPreviews reads the street layout,
 * then draws the missions' objects, the guns and whole street views, mostly through a Raster.
 * Meshes and masks come from a cache shared by these steps and keyed by mesh path alone, so the
 * missions have to come first: they are the ones that ask for a mask. The first failed load or
 * write ends the run with false, and pictures written before it stay.
 */
#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>
#include <map>

#include "engine/assets/MeshFile.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Generate.h"
#include "tools/assetgen/Raster.h"

namespace assetgen {

namespace {

struct Loaded {
    engine::MeshData mesh;
    // Empty when no mask was asked for or its file could not be read.
    std::optional<Image> mask;
};

std::optional<engine::MeshData> LoadMesh(const std::filesystem::path& root, const std::string& path,
                                         std::string* error) {
    std::string why;
    auto mesh = engine::ReadMeshFile(root / (path + ".mesh"), &why);
    if (!mesh && error) *error = why;
    return mesh;
}

glm::vec3 Vec(const nlohmann::json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

// Draws the mask's islands with the triangles' outlines, for judging the atlas.
Image AtlasPicture(const engine::MeshData& mesh, const Image& mask) {
    Image out(mask.width, mask.height, {40, 44, 52, 255});
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const std::uint8_t* m = mask.At(x, y);
            // Texels with alpha 0 keep the background. Green sets the shade: 0 gives (60, 90, 70)
            // and 255 gives (187, 255, 70), so the sums stay within a byte.
            if (!m[3]) continue;
            std::uint8_t* p = out.At(x, y);
            p[0] = static_cast<std::uint8_t>(60 + m[1] / 2);
            p[1] = static_cast<std::uint8_t>(90 + m[1] * 165 / 255);
            p[2] = 70;
        }
    }
    const glm::vec2 s(static_cast<float>(mask.width), static_cast<float>(mask.height));
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        for (int e = 0; e < 3; ++e) {
            const glm::vec2 a = mesh.uvs[mesh.indices[t * 3 + static_cast<std::size_t>(e)]] * s;
            const glm::vec2 b =
                mesh.uvs[mesh.indices[t * 3 + static_cast<std::size_t>((e + 1) % 3)]] * s;
            // One step more than the whole pixels in the length keeps samples less than a pixel
            // apart, and gives an edge of zero length a step to divide by.
            const int steps = static_cast<int>(glm::length(b - a)) + 1;
            for (int i = 0; i <= steps; ++i) {
                const glm::vec2 p =
                    glm::mix(a, b, static_cast<float>(i) / static_cast<float>(steps));
                const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
                // A uv of exactly 1 lands one past the last column or row.
                if (!out.Inside(x, y)) continue;
                std::uint8_t* px = out.At(x, y);
                px[0] = 250;
                px[1] = 250;
                px[2] = 250;
            }
        }
    }
    return out;
}

void Bounds(const engine::MeshData& mesh, glm::vec3& lo, glm::vec3& hi) {
    // Starting inside out lets the first vertex replace both corners; a mesh without vertices
    // leaves lo above hi.
    lo = glm::vec3(1e9f);
    hi = glm::vec3(-1e9f);
    for (auto p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
}

Image ThreeQuarter(const engine::MeshData& mesh, const Image* mask, const Image* grime, int w,
                   int h, glm::vec3 from, bool markers) {
    glm::vec3 lo, hi;
    Bounds(mesh, lo, hi);
    const glm::vec3 centre = 0.5f * (lo + hi);
    // Half the diagonal of the bounding box: a 4 x 2 x 4 object gives 3, which puts the camera 6.9
    // from its centre. Only the direction of `from` counts, and it must not be zero.
    const float radius = 0.5f * glm::length(hi - lo);
    Raster raster(w, h, {0.55f, 0.78f, 0.98f});
    raster.LookAt(centre + glm::normalize(from) * radius * 2.3f, centre);
    raster.Draw(mesh, glm::mat4(1.0f), mask, grime);
    if (markers) raster.DrawMarkers(mesh, glm::mat4(1.0f));
    return raster.Result();
}

}  // namespace

bool RenderPreviews(const std::filesystem::path& root, const std::filesystem::path& outDir,
                    std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    std::ifstream layoutFile(root / "Data/StreetLayout.json");
    // With exceptions turned off, a missing file and broken JSON both come back as discarded; a
    // key absent later on still throws from at().
    const auto layout = nlohmann::json::parse(layoutFile, nullptr, false);
    if (layout.is_discarded()) {
        if (error) *error = "cannot read Data/StreetLayout.json";
        return false;
    }
    auto grime = ReadPng(root / "Textures/Grime.png", error);
    if (!grime) return false;

    std::map<std::string, Loaded> cache;
    auto get = [&](const std::string& path, const std::string& maskPath) -> Loaded* {
        auto it = cache.find(path);
        // A hit ignores maskPath, so a mesh first loaded without a mask stays without one.
        // Pointers handed out stay valid, as a map doesn't move its elements when others are
        // added.
        if (it != cache.end()) return &it->second;
        auto mesh = LoadMesh(root, path, error);
        if (!mesh) return nullptr;
        Loaded l{std::move(*mesh), std::nullopt};
        if (!maskPath.empty()) l.mask = ReadPng(root / (maskPath + ".png"), error);
        return &cache.emplace(path, std::move(l)).first->second;
    };

    for (const auto& m : layout.at("missions")) {
        Loaded* l = get(m.at("mesh"), m.at("dirtMask"));
        if (!l || !l->mask) return false;
        const std::string name = m.at("name");
        const glm::vec3 front(-0.7f, 0.5f, -1.0f), back(0.8f, 0.6f, 1.0f);
        if (!WritePng(outDir / (name + "_dirty.png"),
                      ThreeQuarter(l->mesh, &*l->mask, &*grime, 640, 480, front, false), error) ||
            !WritePng(outDir / (name + "_clean.png"),
                      ThreeQuarter(l->mesh, nullptr, nullptr, 640, 480, front, false), error) ||
            !WritePng(outDir / (name + "_back.png"),
                      ThreeQuarter(l->mesh, &*l->mask, &*grime, 640, 480, back, false), error) ||
            !WritePng(outDir / (name + "_atlas.png"), AtlasPicture(l->mesh, *l->mask), error)) {
            return false;
        }
    }
    for (const auto& g : layout.at("guns")) {
        Loaded* l = get(g, "");
        if (!l) return false;
        const std::string path = g;
        // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path becomes the
        // name.
        const std::string name = path.substr(path.rfind('/') + 1);
        if (!WritePng(
                outDir / (name + ".png"),
                ThreeQuarter(l->mesh, nullptr, nullptr, 320, 240, {1.0f, 0.35f, -0.25f}, true),
                error)) {
            return false;
        }
    }

    // The street from every start position, with that mission's object dirty, and from above.
    auto scene = [&](Raster& raster, int dirty) -> bool {
        for (const auto& p : layout.at("street")) {
            Loaded* l = get(p.at("mesh"), "");
            if (!l) return false;
            raster.Draw(l->mesh, Placement(Vec(p.at("position")), Vec(p.at("rotation"))));
        }
        for (const auto& m : layout.at("missions")) {
            Loaded* l = get(m.at("mesh"), m.at("dirtMask"));
            if (!l) return false;
            // Only this mission gets the mask and grime; the others show their plain colours,
            // since Draw adds no dirt without a mask.
            const bool isDirty = m.at("index").get<int>() == dirty;
            raster.Draw(l->mesh, Placement(Vec(m.at("position")), Vec(m.at("rotation"))),
                        isDirty && l->mask ? &*l->mask : nullptr, isDirty ? &*grime : nullptr);
        }
        return true;
    };
    for (const auto& m : layout.at("missions")) {
        Raster raster(960, 540, {0.55f, 0.78f, 0.98f});
        raster.SetCamera(Vec(m.at("player")), m.at("startYaw").get<float>(),
                         m.at("startViewPitch").get<float>());
        if (!scene(raster, m.at("index").get<int>())) return false;
        const std::string name = m.at("name");
        if (!WritePng(outDir / ("Start_" + name + ".png"), raster.Result(), error)) return false;
    }
    Raster overview(1600, 700, {0.55f, 0.78f, 0.98f});
    overview.LookAt({-7.0f, 26.0f, -22.0f}, {-7.0f, 0.0f, 20.0f}, 50.0f);
    // An index of -1 matches no mission as long as the layout's indices are 0 or above, so no
    // object is drawn dirty.
    if (!scene(overview, -1)) return false;
    return WritePng(outDir / "Street_Overview.png", overview.Result(), error);
}

}  // namespace assetgen
