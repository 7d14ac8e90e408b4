/*
 * Turns scene JSON into a list of parsed object trees that can be built into a scene repeatedly
 * without reading the file again. Text goes through Parse to FromJson, which checks the shape and
 * parses each root; Build then instantiates those trees. UseSceneFiles ties this to the scene
 * manager by resolving a scene name to a cached file and returning a function that builds it.
 */
#include "engine/assets/SceneFile.h"

#include "engine/assets/ObjectTree.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine {

SceneFile::SceneFile(std::vector<std::unique_ptr<detail::TreeNode>> roots, std::string label)
    : _roots(std::move(roots)), _label(std::move(label)) {}

SceneFile::~SceneFile() = default;

std::shared_ptr<SceneFile> SceneFile::Parse(std::string_view text, std::string label) {
    std::string error;
    auto document = detail::ParseJson(text, error);
    if (!document) {
        Log::Error(label + ": " + error);
        return nullptr;
    }
    return FromJson(*document, std::move(label));
}

std::shared_ptr<SceneFile> SceneFile::FromJson(const nlohmann::json& document, std::string label) {
    // Points into the caller's document, either at the bare array or at its "roots" value, so
    // nothing is copied.
    const nlohmann::json* roots = &document;
    if (document.is_object()) {
        auto it = document.find("roots");
        if (it == document.end()) {
            Log::Error(label + ": a scene file needs a \"roots\" array");
            return nullptr;
        }
        for (auto& [key, value] : document.items())
            if (key != "roots") Log::Warning(label + ": unknown key '" + key + "' ignored");
        roots = &*it;
    }
    if (!roots->is_array()) {
        Log::Error(label + ": \"roots\" must be an array of objects, not " + roots->type_name());
        return nullptr;
    }
    std::vector<std::unique_ptr<detail::TreeNode>> nodes;
    // Shared by all roots and then handed to the finished file, so Build continues with the same
    // record of reported problems.
    std::set<std::string> reported;
    for (const auto& node : *roots) {
        std::string error;
        auto tree = detail::ParseTree(node, label, "GameObject", error, reported);
        if (!tree) {
            Log::Error(label + ": " + error);
            // One bad root rejects the whole file; the trees parsed so far are freed with the
            // vector.
            return nullptr;
        }
        nodes.push_back(std::move(tree));
    }
    auto file = std::shared_ptr<SceneFile>(new SceneFile(std::move(nodes), std::move(label)));
    file->_reported = std::move(reported);
    return file;
}

bool SceneFile::Build(Scene& scene) const {
    detail::AwakeBatch batch;
    detail::TreeBuild build;
    detail::RefScope scope{&_label, &_reported, nullptr, &scene};
    for (auto& root : _roots) build.Build(*root, scope, nullptr, &scene);
    // Runs after every root exists, because a reference may name an object under a root that comes
    // later in the file.
    build.ResolveRefs();
    return !build.Failed();
}

void UseSceneFiles(SceneManager& scenes) {
    scenes.SetResolver([](const std::string& name) -> std::optional<SceneBuild> {
        std::string path = "Scenes/" + name;
        // Asking is not loading: only a file that exists is read (and may then log).
        if (!Resources::IsSafePath(name) || !Resources::Resolve(path, {".scene.json"}))
            return std::nullopt;
        auto file = Resources::Load<SceneFile>(path);
        if (!file) return std::nullopt;
        // The captured shared_ptr keeps the parsed file alive for as long as the build function
        // exists, even if the resource cache lets go of it.
        return SceneBuild([file](Scene& scene) { return file->Build(scene); });
    });
}

}  // namespace engine
