#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>

namespace engine {

// One linked GL program with its uniform locations looked up once.
class ShaderProgram {
  public:
    ShaderProgram(const std::string& name, const char* vertex, const char* fragment);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool Ok() const { return _id != 0; }
    void Use() const;
    int Location(const std::string& uniform);

    void Set(const std::string& uniform, float v);
    void Set(const std::string& uniform, int v);
    void Set(const std::string& uniform, glm::vec2 v);
    void Set(const std::string& uniform, glm::vec3 v);
    void Set(const std::string& uniform, glm::vec4 v);
    void Set(const std::string& uniform, const glm::mat3& m);
    void Set(const std::string& uniform, const glm::mat4& m);

  private:
    unsigned _id = 0;
    std::map<std::string, int> _locations;
};

// The built-in programs: "standard", "dirt", "guidemask", "ui", "particles".
class ShaderLibrary {
  public:
    ShaderLibrary();
    bool Ok() const { return _ok; }
    // The program by name; an unknown name gives "standard".
    ShaderProgram& Get(const std::string& name);

  private:
    bool _ok = true;
    std::map<std::string, std::unique_ptr<ShaderProgram>> _programs;
};

}  // namespace engine
