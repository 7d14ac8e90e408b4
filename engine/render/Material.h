#pragma once

#include <filesystem>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

// A shader by name ("standard", "dirt", "guidemask", "ui", "particles") and its named
// parameters. Copying gives an independent instance (textures stay shared), which is how
// a component owns its own material made from a shared asset.
//
// Parameters the built-in shaders read:
//   standard   _Color (vec4), _MainTex (texture, optional)
//   dirt       _Color, _MainTex (optional albedo), _DirtMask (green = dirt), _DirtTex
//              (grime), _DirtColor (vec4), _DirtScale (float, uv tiling of _DirtTex),
//              _Value (float, dirt brightness; 1 at rest)
//   guidemask  _Center (canvas-local x, y), _SliderX/_SliderY (rect half sizes),
//              _Slider (circle radius), _Mode (0 rect, 1 circle), _Color (the dim colour),
//              _Softness (edge width in canvas units)
//   ui         the quad's texture and tint come from the draw list
//   particles  _MainTex (optional), _Additive (float, 1 = additive blending)
class Material {
  public:
    Material() = default;
    explicit Material(std::string shader) : _shader(std::move(shader)) {}

    const std::string& Shader() const { return _shader; }
    void SetShader(std::string shader) { _shader = std::move(shader); }

    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    // 0 when unset (use HasFloat to tell).
    float GetFloat(const std::string& name) const;
    void SetVector(const std::string& name, glm::vec4 value);
    glm::vec4 GetVector(const std::string& name) const;
    void SetColor(const std::string& name, glm::vec4 rgba) { SetVector(name, rgba); }
    glm::vec4 GetColor(const std::string& name) const { return GetVector(name); }

    bool HasTexture(const std::string& name) const { return _textures.count(name) > 0; }
    bool HasFloat(const std::string& name) const { return _floats.count(name) > 0; }
    bool HasVector(const std::string& name) const { return _vectors.count(name) > 0; }

    const std::map<std::string, std::shared_ptr<Texture>>& Textures() const { return _textures; }
    const std::map<std::string, float>& Floats() const { return _floats; }
    const std::map<std::string, glm::vec4>& Vectors() const { return _vectors; }

    // {"shader": "dirt", "floats": {"_Value": 1}, "vectors": {"_DirtColor": [r,g,b,a]},
    //  "textures": {"_DirtTex": "Textures/Grime"}}; textures load through Resources.
    // Nothing, with a log line naming the file, when it is malformed.
    static std::shared_ptr<Material> LoadFile(const std::filesystem::path& file);
    // The same from JSON already parsed (an inline material in a prefab); `where` names
    // the source in the log line.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const std::string& where);

  private:
    std::string _shader = "standard";
    std::map<std::string, std::shared_ptr<Texture>> _textures;
    std::map<std::string, float> _floats;
    std::map<std::string, glm::vec4> _vectors;
};

}  // namespace engine
