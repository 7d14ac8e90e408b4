#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The data folder: `cliDir` (the --data-dir value) when not empty, else
// $JETWASH_DATA_DIR, else $XDG_DATA_HOME/jetwash, else ~/.local/share/jetwash. The folder
// is created when missing; nullopt (with a log line) when it cannot be.
std::optional<std::filesystem::path> ResolveDataDir(std::string_view cliDir = {});

// Key-value preferences (integers, floats, texts) in `prefs.sqlite3` inside a folder.
//
// Every Set commits before it returns (one transaction, synchronous=FULL), so a process
// killed right after a Set keeps the value. Keys and values are bound parameters, never
// part of the SQL text. Reading a key stored with another type gives the default.
//
// A store that cannot be opened or read as ours (not a database, a foreign schema, a
// folder in its place) is renamed to `prefs.sqlite3.damaged-<timestamp>` and replaced by
// a fresh one, with one warning in the log. If even a fresh file cannot be made, the store
// keeps values in memory for the run and logs an error.
class Prefs {
  public:
    static constexpr const char* FileName = "prefs.sqlite3";

    Prefs();
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // The game's store. Open it once at start-up: Prefs::Instance().Open(dataDir).
    static Prefs& Instance();

    // Opens (creating folder and file when absent). False when only an in-memory store
    // could be had. Opening again closes the previous store first.
    bool Open(const std::filesystem::path& dir);
    void Close();
    bool IsOpen() const { return _db != nullptr; }
    // False after a fall-back to memory.
    bool IsPersistent() const { return _persistent; }
    const std::filesystem::path& FilePath() const { return _path; }

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // False when the store could not take the value (logged).
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Every write already commits; kept for callers that flush by habit.
    void Save() {}

  private:
    enum class Kind { Int = 0, Float = 1, Text = 2 };
    using Value = std::variant<int, float, std::string_view>;
    struct Statements;

    // Opens and checks one file; on failure `why` says what is wrong with it.
    bool TryOpen(const std::filesystem::path& file, std::string& why);
    bool OpenMemory();
    // Renames a damaged store (and its journal) aside; false if it could not be moved.
    bool SetAside(const std::filesystem::path& file, const std::string& why);
    // After a failure that shows the file is damaged: set it aside and start afresh.
    void Recover(const std::string& why);
    void CloseDb();
    bool Write(std::string_view key, const Value& value);
    // Steps the read statement for `key`; true when a row of that kind is there.
    bool Read(std::string_view key, Kind kind) const;

    sqlite3* _db = nullptr;
    std::unique_ptr<Statements> _stmts;
    std::filesystem::path _path;
    bool _persistent = false;
};

}  // namespace engine
