/*
 * Stores a material's parameters by name and fills them from JSON. LoadFile parses a file and
 * hands it to FromJson, which runs ApplyMaterialJson on a fresh material; that function can also
 * be applied to an existing one, where it adds to or overwrites what is set. Errors in structure
 * stop the reading, while an unknown shader or a texture that does not load only logs a warning.
 */
#include "engine/render/Material.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/AssetBridge.h"
#include "engine/render/MaterialFields.h"

namespace engine {

namespace {

constexpr const char* KnownShaders[] = {"standard", "dirt", "guidemask", "ui", "particles"};

bool IsKnownShader(const std::string& name) {
    for (const char* s : KnownShaders)
        if (name == s) return true;
    return false;
}

// [x, y, z, w] with 1 to 4 numbers; missing components take `pad` (alpha of a colour is 1).
std::optional<glm::vec4> ReadVector(const nlohmann::json& j, float pad) {
    // An empty array or one of more than four entries is refused. With pad 1, [0.5, 0.2] becomes
    // (0.5, 0.2, 0, 1): the pad reaches only the fourth component, the others default to 0.
    if (!j.is_array() || j.empty() || j.size() > 4) return std::nullopt;
    glm::vec4 v(0.0f, 0.0f, 0.0f, pad);
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return std::nullopt;
        v[static_cast<int>(i)] = j[i].get<float>();
    }
    return v;
}

}  // namespace

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    // A null texture removes the entry, so HasTexture() never reports a name that holds nothing.
    if (texture)
        _textures[name] = std::move(texture);
    else
        _textures.erase(name);
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second;
}

void Material::SetFloat(const std::string& name, float value) {
    _floats[name] = value;
}

float Material::GetFloat(const std::string& name) const {
    auto it = _floats.find(name);
    return it == _floats.end() ? 0.0f : it->second;
}

void Material::SetVector(const std::string& name, glm::vec4 value) {
    _vectors[name] = value;
}

glm::vec4 Material::GetVector(const std::string& name) const {
    auto it = _vectors.find(name);
    // An unset vector reads as all zeros, the same as one set to zeros; HasVector() tells them
    // apart.
    return it == _vectors.end() ? glm::vec4(0.0f) : it->second;
}

std::shared_ptr<Material> Material::LoadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        Log::Error("Material::LoadFile(): cannot open " + file.string());
        return nullptr;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value instead of a
    // throw.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        Log::Error("Material::LoadFile(): " + file.string() + " is not valid JSON");
        return nullptr;
    }
    return FromJson(j, file.string());
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& where) {
    auto m = std::make_shared<Material>();
    // A fault part way through discards the half-filled material, so callers get a complete one or
    // nullptr.
    if (!ApplyMaterialJson(*m, j, where)) return nullptr;
    return m;
}

bool ApplyMaterialJson(Material& m, const nlohmann::json& j, const std::string& where) {
    auto fail = [&](const std::string& why) {
        Log::Error("Material: " + where + ": " + why);
        return false;
    };
    if (!j.is_object()) return fail("a material is a JSON object");
    if (j.contains("shader")) {
        if (!j["shader"].is_string()) return fail("\"shader\" must be a name");
        // The name is stored even when it is unknown, so Shader() returns what the JSON said.
        m.SetShader(j["shader"].get<std::string>());
        if (!IsKnownShader(m.Shader()))
            Log::Warning("Material: " + where + ": unknown shader \"" + m.Shader() +
                         "\", drawn as standard");
    }
    // Returns a pointer into j, or nullptr when the key is absent; absent sections are skipped and
    // leave the material's parameters alone.
    auto section = [&](const char* key) -> const nlohmann::json* {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    };
    if (auto* floats = section("floats")) {
        if (!floats->is_object()) return fail("\"floats\" must be an object");
        for (auto& [name, v] : floats->items()) {
            if (!v.is_number()) return fail("float \"" + name + "\" is not a number");
            m.SetFloat(name, v.get<float>());
        }
    }
    // Both sections write to the same map, colours second, so a name given in both ends with its
    // colour value. They differ only in the pad: a three-number colour gets alpha 1, a
    // three-number vector gets w 0.
    for (auto [key, pad] : {std::pair{"vectors", 0.0f}, std::pair{"colors", 1.0f}}) {
        auto* vectors = section(key);
        if (!vectors) continue;
        if (!vectors->is_object()) return fail(std::string("\"") + key + "\" must be an object");
        for (auto& [name, v] : vectors->items()) {
            auto value = ReadVector(v, pad);
            if (!value) return fail("\"" + name + "\" must be an array of 1 to 4 numbers");
            m.SetVector(name, *value);
        }
    }
    if (auto* textures = section("textures")) {
        if (!textures->is_object()) return fail("\"textures\" must be an object");
        for (auto& [name, v] : textures->items()) {
            if (!v.is_string()) return fail("texture \"" + name + "\" must be a resource path");
            // A missing picture leaves the parameter unset; the shader has a default.
            if (auto tex = render_assets::LoadTexture(v.get<std::string>()))
                m.SetTexture(name, std::move(tex));
            else
                Log::Warning("Material: " + where + ": texture \"" + name + "\" (" +
                             v.get<std::string>() + ") did not load");
        }
    }
    return true;
}

}  // namespace engine
