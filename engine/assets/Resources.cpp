/*
 * Turns a type and a path into a shared object, using one process-wide table of loaders, results
 * and loads under way. A request is looked up in the cache first; failing that, the path is
 * checked, matched to a file through the registered extensions and handed to the loader, and the
 * outcome is stored, even when it is empty. So the root and the loaders must be set up before a
 * path is first asked for, or the miss stays until that entry is forgotten, the root changes or
 * everything is reset.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// One registration. The order of the extensions is the order in which files are tried, and the
// whole list also identifies the entry when a loader is registered again.
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::AnyLoader load;
};

// Both key sets pair the type with the path text exactly as it was given, so "Icon" and "Icon.png"
// are cached separately even when they reach the same file.
struct State {
    fs::path root;
    bool rootSet = false;
    std::map<std::type_index, std::vector<LoaderEntry>> loaders;
    // A null value is a remembered miss.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    long long loadCount = 0;
    std::set<std::pair<std::type_index, std::string>> loading;  // loads under way
};

// Built on the first call, so code that registers a loader during static initialization already
// finds it ready.
State& S() {
    static State state;
    return state;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::vector<std::string> ExtensionsOf(std::type_index type) {
    std::vector<std::string> out;
    auto it = S().loaders.find(type);
    if (it == S().loaders.end()) return out;
    for (auto& entry : it->second)
        for (auto& ext : entry.extensions) out.push_back(ext);
    return out;
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path count as "no file" instead of
    // throwing.
    return fs::is_regular_file(p, ec);
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

}  // namespace

void Resources::SetRoot(const fs::path& root) {
    // Normalizing lets "data/./art" and "data/art" count as the same root, which keeps the cache,
    // and the containment test in Resolve compares against this form.
    fs::path normal = root.lexically_normal();
    // What was loaded (or missed) under another folder says nothing about this one.
    if (normal != S().root) S().cache.clear();
    S().root = std::move(normal);
    S().rootSet = true;
}

const fs::path& Resources::Root() {
    State& s = S();
    if (!s.rootSet) {
        // Set before the lookup, so the environment is read once even if the variable is absent;
        // the root then stays empty until SetRoot or Reset.
        s.rootSet = true;
        if (const char* env = std::getenv("JETWASH_ASSETS"); env && *env)
            s.root = fs::path(env).lexically_normal();
    }
    return s.root;
}

bool Resources::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\0') != std::string_view::npos) return false;
    if (path.find('\\') != std::string_view::npos) return false;
    std::string_view rest = path;
    while (true) {
        auto slash = rest.find('/');
        // Only a whole component equal to ".." is refused: "a/../b" fails on the second turn,
        // while "a..b/c" passes. With no slash left, substr(0, npos) takes the entire rest, so the
        // last component is tested too.
        if (rest.substr(0, slash) == "..") return false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

// The appended extension wins over a literal name: for ".png", the path "Icon.png" is first tried
// as "Icon.png.png" and only then as "Icon.png".
std::optional<fs::path> Resources::Resolve(std::string_view path,
                                           const std::vector<std::string>& extensions) {
    if (!IsSafePath(path) || Root().empty()) return std::nullopt;
    const fs::path& root = Root();
    const std::string relative(path);
    auto inside = [&](const fs::path& file) {
        // Lexical, so an assets folder made of symlinks into the source tree still works.
        auto rel = file.lexically_normal().lexically_relative(root);
        // With root "/a/b", the file "/a/c.png" becomes "../c.png" and is rejected. An empty
        // result means no relative path exists between the two, which is also rejected.
        return !rel.empty() && *rel.begin() != "..";
    };
    for (auto& ext : extensions) {
        fs::path file = root / (relative + ext);
        if (inside(file) && IsRegularFile(file)) return file;
    }
    // A path that already carries one of the extensions names its file directly.
    for (auto& ext : extensions) {
        if (!EndsWith(relative, ext)) continue;
        fs::path file = root / relative;
        if (inside(file) && IsRegularFile(file)) return file;
    }
    return std::nullopt;
}

// The same extension list in the same order replaces the loader in place and keeps its priority; a
// different list goes to the end and is tried later. Results already cached are not touched.
void Resources::RegisterAny(std::type_index type, std::vector<std::string> extensions,
                            AnyLoader load) {
    auto& list = S().loaders[type];
    for (auto& entry : list) {
        if (entry.extensions == extensions) {
            entry.load = std::move(load);
            return;
        }
    }
    list.push_back({std::move(extensions), std::move(load)});
}

std::shared_ptr<void> Resources::LoadAny(std::type_index type, std::string_view path) {
    State& s = S();
    auto key = std::make_pair(type, std::string(path));
    // A remembered miss returns here too, so repeating a bad path costs no disk access and no
    // second log line.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;

    std::shared_ptr<void> loaded;
    if (!IsSafePath(path)) {
        Log::Warning("Resources::Load(): refused '" + key.second +
                     "': not a relative path inside the assets folder");
    } else if (Root().empty()) {
        Log::Error("Resources::Load(): no assets folder (set JETWASH_ASSETS) for '" + key.second +
                   "'");
    } else if (auto lit = s.loaders.find(type); lit == s.loaders.end() || lit->second.empty()) {
        Log::Error("Resources::Load(): no loader for the type asked for '" + key.second + "'");
    } else {
        // A copy: the loader may itself load (and even register) while it runs.
        AnyLoader load;
        std::optional<fs::path> file;
        for (auto& entry : lit->second) {
            // Loaders are tried in registration order and the first one with an existing file is
            // chosen. If that loader then fails, the later ones are not tried.
            if ((file = Resolve(path, entry.extensions))) {
                load = entry.load;
                break;
            }
        }
        if (!load) {
            Log::Warning("Resources::Load(): nothing at '" + key.second + "' (" +
                         Joined(ExtensionsOf(type)) + ") under '" + Root().string() + "'");
        } else if (s.loading.contains(key)) {
            Log::Error("Resources::Load(): '" + key.second + "' needs itself to load");
            return nullptr;  // the outer load decides what is cached
        } else {
            ++s.loadCount;
            s.loading.insert(key);
            try {
                // The loader logs its own reason when it returns nothing.
                loaded = load(*file);
            } catch (const std::exception& e) {
                Log::Error("Resources::Load(): '" + file->string() +
                           "' failed to load: " + e.what());
                loaded.reset();
            }
            s.loading.erase(key);
        }
    }
    s.cache[key] = loaded;
    return loaded;
}

std::vector<std::shared_ptr<void>> Resources::LoadAllAny(std::type_index type,
                                                         std::string_view path) {
    std::vector<std::shared_ptr<void>> out;
    // Trailing slashes go so that "Sprites/" and "Sprites" build the same cache keys. A path made
    // only of slashes becomes empty and is refused.
    std::string folder(path);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    if (!IsSafePath(folder)) {
        Log::Warning("Resources::LoadAll(): refused '" + std::string(path) +
                     "': not a relative path inside the assets folder");
        return out;
    }
    if (Root().empty()) return out;
    auto extensions = ExtensionsOf(type);
    std::error_code ec;
    fs::directory_iterator it(Root() / folder, ec);
    if (ec) return out;           // no such folder: nothing there
    std::set<std::string> names;  // sorted, one entry per resource even with two extensions
    for (const auto& entry : it) {
        if (!entry.is_regular_file(ec)) continue;
        std::string file = entry.path().filename().string();
        for (auto& ext : extensions) {
            // The second test skips a file named just ".png", which would leave an empty resource
            // name.
            if (EndsWith(file, ext) && file.size() > ext.size()) {
                names.insert(file.substr(0, file.size() - ext.size()));
                break;
            }
        }
    }
    // Loading by extensionless name shares cache entries with Load. Resources that fail to load
    // are left out, so the result can be shorter than the listing.
    for (auto& name : names)
        if (auto p = LoadAny(type, folder + "/" + name)) out.push_back(std::move(p));
    return out;
}

// The path must be spelled as it was when loaded. Forgetting a remembered miss makes the next load
// look on disk again.
void Resources::ForgetAny(std::type_index type, std::string_view path) {
    auto it = S().cache.find(std::make_pair(type, std::string(path)));
    if (it == S().cache.end()) return;
    std::shared_ptr<void> doomed = std::move(it->second);  // freed after the erase
    S().cache.erase(it);
}

void Resources::UnloadUnused() {
    // Dropping one resource can free another it held (a material's textures), so repeat.
    // Released only after the sweep, so a destructor cannot touch the map mid-walk.
    while (true) {
        // Scoped to one pass, so its references are released before the next sweep. For a material
        // holding the only other reference to a texture, pass one takes the material, pass two the
        // texture, and pass three finds nothing and stops.
        std::vector<std::shared_ptr<void>> doomed;
        for (auto it = S().cache.begin(); it != S().cache.end();) {
            // A count of one means the cache is the sole holder. Null entries are skipped, so
            // remembered misses survive.
            if (it->second && it->second.use_count() == 1) {
                doomed.push_back(std::move(it->second));
                it = S().cache.erase(it);
            } else {
                ++it;
            }
        }
        if (doomed.empty()) break;
    }
}

// Afterwards loaders have to be registered again, and the next Root() call consults the
// environment afresh.
void Resources::Reset() {
    State& s = S();
    s.cache.clear();
    s.loaders.clear();
    s.loading.clear();
    s.loadCount = 0;
    s.root.clear();
    s.rootSet = false;
}

long long Resources::LoadCount() {
    return S().loadCount;
}

}  // namespace engine
