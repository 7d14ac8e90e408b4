#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The data folder: `cliDir` (the --data-dir value) when not empty, else
// $JETWASH_DATA_DIR, else $XDG_DATA_HOME/jetwash, else ~/.local/share/jetwash. The folder
// is created when missing; nullopt (with a log line) when it cannot be, or cannot be read.
// A folder that can be read but not written is returned: the store reads it and saves nothing.
std::optional<std::filesystem::path> ResolveDataDir(std::string_view cliDir = {});

// Key-value preferences (integers, floats, texts) in `prefs.sqlite3` inside a folder.
//
// Every Set commits before it returns (one transaction, synchronous=FULL), so a process
// killed right after a Set keeps the value; SetTogether writes several keys in one
// transaction (all or none). Keys and values are bound parameters, never part of the SQL
// text. Reading a key stored with another type gives the default. Reads show what the
// file holds.
//
// Opening, one log line for anything but a healthy store:
//   damaged (not a database, corrupt, failed check, a stranger's file or a folder in its
//   place)            -> renamed `prefs.sqlite3.damaged-<time>` (never deleted), fresh store
//   locked            -> waited for (busy timeout), then an in-memory store; file untouched
//   unreadable        -> an in-memory store; file untouched
//   read-only         -> its values copied into memory for the run; file untouched
//   empty or absent   -> a fresh store, made beside it and moved into place complete, so a
//                        full disk never leaves a half-made or empty store behind
//
// A Set that the file does not take (disk full, I/O error, lock) is logged in one line,
// traced as `prefs_error`, and retried with the next write (and at Close), in that write's
// transaction. Only a committed write is traced as `prefs_write`.
class Prefs {
  public:
    static constexpr const char* FileName = "prefs.sqlite3";
    using Value = std::variant<int, float, std::string_view>;
    struct Entry {
        std::string_view key;
        Value value;
    };

    Prefs();
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // The game's store. Open it once at start-up: Prefs::Instance().Open(dataDir).
    static Prefs& Instance();

    // Opens (creating folder and file when absent). False when only an in-memory store
    // could be had. Opening again closes the previous store first.
    bool Open(const std::filesystem::path& dir);
    // Makes one last attempt at writes that failed before.
    void Close();
    bool IsOpen() const { return _db != nullptr; }
    // False after a fall-back to memory.
    bool IsPersistent() const { return _persistent; }
    const std::filesystem::path& FilePath() const { return _path; }
    // How long a store locked by another process is waited for (default 2 s).
    void SetBusyTimeout(int milliseconds);

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // True when the value is committed to the file; false when it is not (logged and
    // traced; kept in memory for the run when the store is).
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    // All entries in one transaction: after a crash at any moment either every one of
    // them is stored or none is. A key given twice keeps its last value.
    bool SetTogether(std::initializer_list<Entry> entries);
    bool SetTogether(std::span<const Entry> entries);

    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Every write already commits; kept for callers that flush by habit.
    void Save() {}

    // Called after every commit to the file. Where the file system is a copy kept in
    // memory (the browser's), the platform carries the file over to lasting storage here.
    void SetCommitListener(std::function<void()> listener) { _onCommit = std::move(listener); }

  private:
    enum class Kind { Int = 0, Float = 1, Text = 2 };
    enum class Opened { Ok, Damaged, Locked, Unreadable, ReadOnly };
    using Owned = std::variant<int, float, std::string>;
    // One change of a transaction: a set, a delete of one key, or of every key.
    struct Change {
        enum class Op { Set, Delete, DeleteAll } op;
        std::string_view key;
        Value value;
    };
    struct Statements;

    // Opens and checks an existing file as ours; on failure `why` says what is wrong.
    Opened OpenExisting(const std::filesystem::path& file, std::string& why);
    // Makes a fresh store at `file` (absent or empty) without ever leaving a partial one.
    bool CreateFresh(const std::filesystem::path& file, std::string& why);
    bool Connect(const char* name, int flags, std::string& why);
    bool Prepare(std::string& why);
    // Runs the rest of the run on a store in memory, with a copy of `copyFrom` (the file's
    // connection, which it closes) when given. `reason` goes with every unsaved write.
    void UseMemory(const std::string& reason, sqlite3* copyFrom = nullptr);
    // Renames a damaged store (and its journal) aside; the new name, or nullopt with `why`.
    std::optional<std::filesystem::path> SetAside(const std::filesystem::path& file,
                                                  std::string& why);
    // The file at _path is damaged: set it aside and start afresh, one log line either way;
    // false when only memory is left.
    bool Recover(const std::string& why);
    void CloseDb();
    bool Set(std::string_view key, const Value& value);
    // The one path by which anything is written: one transaction for the pending retries
    // and `changes`, then the trace of what was committed.
    // `closing`: the last attempt, nothing is retried after it.
    bool Commit(std::span<const Change> changes, bool closing = false);
    int RunTransaction(std::span<const Change> changes, std::string& why);
    // Traces each set of `changes` as not saved; with `keep`, holds it for the next write.
    void Failed(std::span<const Change> changes, const std::string& text, bool keep);
    static std::string KeyList(std::span<const Change> changes);
    // Steps the read statement for `key`; true when a row of that kind is there.
    bool Read(std::string_view key, Kind kind) const;

    sqlite3* _db = nullptr;
    std::unique_ptr<Statements> _stmts;
    std::filesystem::path _path;
    bool _persistent = false;
    int _busyTimeoutMs = 2000;
    int _lastRc = 0;  // of the last failed Connect or Prepare
    // Why the store is in memory, for the trace of each write it cannot save.
    std::string _memoryReason;
    std::function<void()> _onCommit;
    // Values the file did not take, written again with the next transaction.
    std::map<std::string, Owned, std::less<>> _pending;
};

}  // namespace engine
