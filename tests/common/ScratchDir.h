#pragma once

// Scratch folders for tests: a new folder with a name no other run can hold (mkdtemp under
// the temporary folder, $TMPDIR when set), removed again with everything in it, so runs of
// two checkouts side by side never meet and a run leaves nothing behind.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace testkit {

// Makes a new, empty folder named `prefix` plus six random characters, in `base` (made if
// missing), by default the temporary folder.
inline std::filesystem::path MakeScratchDir(std::string_view prefix,
                                            std::filesystem::path base = {}) {
    if (base.empty()) base = std::filesystem::temp_directory_path();
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    std::string tmpl = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + tmpl);
    return tmpl;
}

// Removes `dir` and everything below it, giving back the owner's rights first: tests leave
// folders read-only or unreadable on purpose.
inline void RemoveScratchDir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (dir.empty() || !fs::exists(fs::symlink_status(dir, ec))) return;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_symlink(ec)) continue;
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir, ec);
}

// A scratch folder for the life of the object.
class ScratchDir {
  public:
    explicit ScratchDir(std::string_view prefix = "jw-test") : _path(MakeScratchDir(prefix)) {}
    ~ScratchDir() { RemoveScratchDir(_path); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    operator const std::filesystem::path&() const { return _path; }
    std::filesystem::path operator/(const std::filesystem::path& rest) const {
        return _path / rest;
    }
    std::string string() const { return _path.string(); }

  private:
    std::filesystem::path _path;
};

}  // namespace testkit
