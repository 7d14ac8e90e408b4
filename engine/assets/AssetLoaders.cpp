/*
 * Teaches Resources to turn files into prefabs, scenes, JSON documents and text assets. Each
 * loader reads the whole file through ReadText, then parses or wraps the text. A file that cannot
 * be read yields a null pointer after one log line, which names it through LabelOf.
 */
#include "engine/assets/AssetLoaders.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "engine/assets/ObjectTree.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneFile.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The file as log lines name it: relative to the assets root.
std::string LabelOf(const fs::path& file) {
    const fs::path& root = Resources::Root();
    if (root.empty()) return file.generic_string();
    auto rel = file.lexically_relative(root);
    // The relative path is worked out from the text alone, without touching the disk: root
    // "/g/assets" and file "/g/assets/ui/a.json" give "ui/a.json". It is empty when the two cannot
    // be related, such as an absolute and a relative path, and the full path is used then.
    return rel.empty() ? file.generic_string() : rel.generic_string();
}

std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error(LabelOf(file) + ": cannot be opened");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Only a real read error counts. An empty file sets the fail bit of `text`, not of `in`, and
    // comes back as an empty string.
    if (in.bad()) {
        Log::Error(LabelOf(file) + ": cannot be read");
        return std::nullopt;
    }
    return text.str();
}

}  // namespace

void RegisterAssetLoaders() {
    Resources::RegisterLoader<Prefab>({".prefab.json"}, [](const fs::path& file) {
        auto text = ReadText(file);
        return text ? Prefab::Parse(*text, LabelOf(file)) : nullptr;
    });
    Resources::RegisterLoader<SceneFile>({".scene.json"}, [](const fs::path& file) {
        auto text = ReadText(file);
        return text ? SceneFile::Parse(*text, LabelOf(file)) : nullptr;
    });
    Resources::RegisterLoader<nlohmann::json>(
        {".json"}, [](const fs::path& file) -> std::shared_ptr<nlohmann::json> {
            auto text = ReadText(file);
            if (!text) return nullptr;
            std::string error;
            auto document = detail::ParseJson(*text, error);
            if (!document) {
                Log::Error(LabelOf(file) + ": " + error);
                return nullptr;
            }
            return std::make_shared<nlohmann::json>(std::move(*document));
        });
    // ".json" is listed here as well as for nlohmann::json, because loaders are registered by
    // asset type: the same file can be had parsed or as plain text.
    Resources::RegisterLoader<TextAsset>(
        {".txt", ".json", ".csv", ".md"}, [](const fs::path& file) -> std::shared_ptr<TextAsset> {
            auto text = ReadText(file);
            if (!text) return nullptr;
            return std::make_shared<TextAsset>(TextAsset{std::move(*text)});
        });
}

}  // namespace engine
