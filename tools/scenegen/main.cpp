// Writes the templates that place the generated content: the eight mission objects (a
// dirty variant that can be washed and a clean one), the ten water guns with their jets,
// and the street. Positions come from the street layout and the guns' spray points from
// their meshes, so the templates always match what assetgen made.
//
//   jw_scenegen <assets-dir>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/MeshFile.h"
#include "game/data/MissionData.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool Write(const fs::path& file, const json& j) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << j.dump(2) << "\n";
    return static_cast<bool>(out);
}

json Vec(glm::vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// Euler angles (degrees, applied Z, X, Y) that turn +Z onto `forward`, no roll.
glm::vec3 EulerFacing(glm::vec3 forward) {
    forward = glm::normalize(forward);
    float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    float pitch = glm::degrees(-std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
    return {pitch, yaw, 0.0f};
}

json MeshObject(const std::string& name, const std::string& mesh, json material, bool collider) {
    json components = json::array();
    components.push_back(
        {{"type", "MeshRenderer"}, {"mesh", {{"asset", mesh}}}, {"material", material}});
    if (collider) components.push_back({{"type", "MeshCollider"}, {"mesh", {{"asset", mesh}}}});
    return {{"name", name}, {"components", components}};
}

json StandardMaterial() {
    return {{"shader", "standard"}, {"colors", {{"_Color", {1, 1, 1, 1}}}}};
}

json DirtMaterial(const std::string& mask, const std::string& grime) {
    return {{"shader", "dirt"},
            {"textures", {{"_DirtMask", mask}, {"_DirtTex", grime}}},
            {"colors", {{"_Color", {1, 1, 1, 1}}, {"_DirtColor", {0.42, 0.33, 0.2, 0.93}}}},
            {"floats", {{"_DirtScale", 3.0}, {"_Value", 1.0}}}};
}

// A jet of droplets along the spray point's forward: dense near the nozzle, spreading and
// dropping a little as it flies, pale blue so it reads against pavement and sky alike.
json Jet(const std::string& name, float cone, float rate, float size) {
    return {{"name", name},
            {"active", false},
            {"components",
             {{{"type", "ParticleSystem"},
               {"loop", true},
               {"playOnAwake", true},
               {"duration", 1.0},
               {"rateOverTime", rate},
               {"lifetime", 0.3},
               {"startSpeed", 14.0},
               {"coneAngle", cone},
               {"gravity", 2.0},
               {"startSize", size},
               {"endSize", size * 2.5f},
               {"startColor", {0.55, 0.8, 1.0, 0.9}},
               {"endColor", {0.85, 0.95, 1.0, 0.1}},
               {"maxParticles", 900},
               {"material", {{"shader", "particles"}}}}}}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: jw_scenegen <assets-dir>\n";
        return 2;
    }
    const fs::path assets = argv[1];
    std::ifstream in(assets / "Data" / "StreetLayout.json");
    json layout = json::parse(in, nullptr, false);
    if (layout.is_discarded() || !layout.contains("missions")) {
        std::cerr << "jw_scenegen: cannot read Data/StreetLayout.json in " << assets << "\n";
        return 1;
    }
    const std::string grime = layout.value("grime", "Textures/Grime");

    // Mission objects.
    for (const auto& m : layout["missions"]) {
        int index = m.at("index").get<int>();
        if (index < 0 || index >= static_cast<int>(game::MissionCatalogue.size())) {
            std::cerr << "jw_scenegen: mission index " << index << " out of range\n";
            return 1;
        }
        const std::string name = m.at("name");
        const std::string mesh = m.at("mesh");
        json dirty = MeshObject("Dirty", mesh, DirtMaterial(m.at("dirtMask"), grime), true);
        json surface = {{"type", "CleanManager"},
                        {"DirtMaskTextureBase", {{"asset", m.at("dirtMask")}}}};
        // The pieces a player washes one by one: which texel is which, names and places.
        if (m.contains("partMap")) surface["DirtPartMap"] = {{"asset", m.at("partMap")}};
        if (m.contains("parts")) surface["parts"] = m.at("parts");
        dirty["components"].push_back(surface);
        json clean = MeshObject("Clean", mesh, StandardMaterial(), true);
        // The mission's title is the tag of the template and of its surfaces: the scene finds
        // the selected template by it and the mission canvas shows the washed surface's tag.
        const std::string title(game::MissionCatalogue[static_cast<std::size_t>(index)].name);
        dirty["tag"] = title;
        clean["tag"] = title;
        json root = {
            {"name", name},
            {"tag", title},
            {"transform", {{"position", m.at("position")}, {"rotation", m.at("rotation")}}},
            {"children", {dirty, clean}}};
        std::string path = m.at("template");  // "Prefab/CleanPrefab/0_Rubbish"
        if (path.find("..") != std::string::npos || path.empty() || path[0] == '/') {
            std::cerr << "jw_scenegen: refusing template path " << path << "\n";
            return 1;
        }
        if (!Write(assets / (path + ".prefab.json"), root)) return 1;
    }

    // Water guns: the spray point is the mesh's "SprayPos" marker.
    int gunIndex = 0;
    for (const auto& g : layout["guns"]) {
        const std::string mesh = g.get<std::string>();
        std::string error;
        auto data = engine::ReadMeshFile(assets / (mesh + ".mesh"), &error);
        if (!data) {
            std::cerr << "jw_scenegen: " << mesh << ": " << error << "\n";
            return 1;
        }
        glm::vec3 tip{0.0f, 0.0f, 0.5f}, forward{0.0f, 0.0f, 1.0f};
        bool found = false;
        for (const auto& mk : data->markers)
            if (mk.name == "SprayPos") {
                tip = mk.position;
                forward = mk.forward;
                found = true;
            }
        if (!found) {
            std::cerr << "jw_scenegen: " << mesh << " has no SprayPos marker\n";
            return 1;
        }
        // Bigger guns throw a thicker jet.
        float size = 0.035f + 0.004f * static_cast<float>(gunIndex);
        json sprayPos = {
            {"name", "SprayPos"},
            {"transform", {{"position", Vec(tip)}, {"rotation", Vec(EulerFacing(forward))}}},
            {"children",
             {Jet("Spray_0", 1.0f, 700.0f, size), Jet("Spray_1", 14.0f, 900.0f, size * 0.8f)}}};
        json root = {{"name", "WaterGun_" + std::to_string(gunIndex)},
                     {"components",
                      {{{"type", "MeshRenderer"},
                        {"mesh", {{"asset", mesh}}},
                        {"material", StandardMaterial()}},
                       {{"type", "WaterGun"},
                        {"_spray_0", "SprayPos/Spray_0"},
                        {"_spray_1", "SprayPos/Spray_1"},
                        {"_sprayPos", "SprayPos"}}}},
                     {"children", {sprayPos}}};
        if (!Write(assets / "Prefab" / "GunPrefab" /
                       ("WaterGun_" + std::to_string(gunIndex) + ".prefab.json"),
                   root))
            return 1;
        ++gunIndex;
    }

    // The street: every piece drawn and solid, so the walker stands and bumps.
    json pieces = json::array();
    int n = 0;
    for (const auto& s : layout["street"]) {
        std::string mesh = s.at("mesh");
        json piece = MeshObject(fs::path(mesh).filename().string() + "_" + std::to_string(n++),
                                mesh, StandardMaterial(), true);
        piece["transform"] = {{"position", s.at("position")}, {"rotation", s.at("rotation")}};
        if (s.contains("scale")) piece["transform"]["scale"] = s["scale"];
        pieces.push_back(piece);
    }
    // Invisible walls around the ground's edge, as tall as a house, so nobody walks off
    // the world.
    if (layout.contains("bounds")) {
        const auto& b = layout["bounds"];
        const float x0 = b.at("min").at(0), z0 = b.at("min").at(1);
        const float x1 = b.at("max").at(0), z1 = b.at("max").at(1);
        const float floorY = b.value("floorY", 0.0f);
        constexpr float Thick = 2.0f, Tall = 8.0f;
        const float cy = floorY + Tall * 0.5f - 1.0f;
        const float w = x1 - x0 + 2.0f * Thick, d = z1 - z0 + 2.0f * Thick;
        struct Side {
            const char* name;
            glm::vec3 centre, size;
        };
        const Side sides[] = {
            {"Bound_West", {x0 - Thick * 0.5f, cy, (z0 + z1) * 0.5f}, {Thick, Tall, d}},
            {"Bound_East", {x1 + Thick * 0.5f, cy, (z0 + z1) * 0.5f}, {Thick, Tall, d}},
            {"Bound_South", {(x0 + x1) * 0.5f, cy, z0 - Thick * 0.5f}, {w, Tall, Thick}},
            {"Bound_North", {(x0 + x1) * 0.5f, cy, z1 + Thick * 0.5f}, {w, Tall, Thick}},
        };
        for (const Side& side : sides)
            pieces.push_back(
                {{"name", side.name},
                 {"transform", {{"position", Vec(side.centre)}}},
                 {"components", {{{"type", "BoxCollider"}, {"size", Vec(side.size)}}}}});
    }
    if (!Write(assets / "Prefab" / "Street" / "Street.prefab.json",
               {{"name", "Street"}, {"children", pieces}}))
        return 1;
    return 0;
}
