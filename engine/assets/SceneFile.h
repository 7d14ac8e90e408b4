#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class SceneManager;

namespace detail {
struct TreeNode;
class TreeBuild;
}  // namespace detail

// A scene stored as "Scenes/<Name>.scene.json": {"roots": [ ...object nodes ]} (a bare
// array of nodes also works), nodes as in Prefab.h. Child references in a scene file start
// with the name of a root object ("Canvas/Panel/Button").
class SceneFile {
  public:
    ~SceneFile();
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    // Nullptr, with one log line naming `label` and the problem, when malformed.
    static std::shared_ptr<SceneFile> Parse(std::string_view text, std::string label);
    static std::shared_ptr<SceneFile> FromJson(const nlohmann::json& document, std::string label);

    const std::string& Label() const { return _label; }
    std::size_t RootCount() const { return _roots.size(); }

    // Builds every root object into `scene`, then sets the child references. False when a
    // handler call cannot be bound (logged with the file and the object path): the scene
    // then does not load.
    bool Build(Scene& scene) const;

  private:
    SceneFile(std::vector<std::unique_ptr<detail::TreeNode>> roots, std::string label);

    std::vector<std::unique_ptr<detail::TreeNode>> _roots;
    std::string _label;
    mutable std::set<std::string> _reported;  // problems already logged, once each
};

// Lets `scenes.LoadScene("Main")` build "Scenes/Main.scene.json" when no scene of that name
// is registered in code.
void UseSceneFiles(SceneManager& scenes);

}  // namespace engine
