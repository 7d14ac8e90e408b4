#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

// Loads resources by path below the assets root: "Sprites/StarIcon" ->
// <root>/Sprites/StarIcon.png. Each resource type has a loader registered with the file
// extensions it reads, tried in order. Loaded resources are shared and cached by type and
// path; a miss loads as nothing (nullptr) and never throws. A path that escapes the root
// ("..", absolute, backslashes) is refused with a log line.
class Resources {
public:
    using AnyLoader = std::function<std::shared_ptr<void>(const std::filesystem::path& file)>;

    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();

    template <class T>
    static void RegisterLoader(std::vector<std::string> extensions,
                               std::function<std::shared_ptr<T>(const std::filesystem::path&)> load) {
        RegisterAny(typeid(T), std::move(extensions),
                    [load = std::move(load)](const std::filesystem::path& f) -> std::shared_ptr<void> {
                        return load(f);
                    });
    }

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAny(typeid(T), path));
    }
    // Every resource of type T directly in the folder `path`, in file-name order.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view path) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& p : LoadAllAny(typeid(T), path)) out.push_back(std::static_pointer_cast<T>(p));
        return out;
    }

    // The file a resource path names for these extensions, if it exists and stays inside
    // the root.
    static std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                        const std::vector<std::string>& extensions);
    // True when `path` is a safe relative resource path.
    static bool IsSafePath(std::string_view path);

    // Drops cached resources that nothing else references any more.
    static void UnloadUnused();
    // Drops the cache's hold on the resource at `path`: whoever holds it keeps it, the
    // next Load reads the file again. For a resource read once and then given up.
    template <class T>
    static void Forget(std::string_view path) {
        ForgetAny(typeid(T), path);
    }
    // Forgets every cached resource and loader (tests).
    static void Reset();
    // How many times a loader was run (a cache hit does not count).
    static long long LoadCount();

private:
    static void RegisterAny(std::type_index type, std::vector<std::string> extensions, AnyLoader load);
    static std::shared_ptr<void> LoadAny(std::type_index type, std::string_view path);
    static void ForgetAny(std::type_index type, std::string_view path);
    static std::vector<std::shared_ptr<void>> LoadAllAny(std::type_index type, std::string_view path);
};

}  // namespace engine
