// Sections: helpers; the data folder; opening (classifying what is found); writing (the
// one commit path); reading.
#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks a database as ours ("JWPR"), so a stranger's file in our place is set aside
// rather than written into.
constexpr int ApplicationId = 0x4A575052;
// Written into each new database as user_version by InitSql.
constexpr int SchemaVersion = 1;

// The value column has no declared type, so SQLite keeps each value in the storage class it was
// bound with. A float 2.0 stays a REAL instead of turning into an integer, which the type checks
// in the getters rely on.
constexpr const char* CreateSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
constexpr const char* ForThisRun = "preferences last only for this run";

// Owns a prepared statement. It may still be null when preparing failed, because finalizing null
// does nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// Leaves a statement ready for its next use however the caller leaves the scope.
struct ResetOnExit {
    sqlite3_stmt* s;
    ~ResetOnExit() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

// Connections made by Connect report extended codes, whose low byte is the primary one:
// SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY. Comparing the full code would
// miss such variants.
int Primary(int rc) {
    return rc & 0xff;
}
// Damage leads to the file being set aside and replaced, so only codes that speak about the
// content itself belong here, not I/O errors or locks.
bool IsDamage(int rc) {
    return Primary(rc) == SQLITE_CORRUPT || Primary(rc) == SQLITE_NOTADB;
}
bool IsLock(int rc) {
    return Primary(rc) == SQLITE_BUSY || Primary(rc) == SQLITE_LOCKED;
}

std::string Timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

std::string ErrorText(sqlite3* db, int rc) {
    // When SQLite could not even allocate a connection there is no handle to ask, only the code.
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Runs a pragma or statement that returns one value; nullopt with `why` and `rc` on failure.
std::optional<std::string> QueryOne(sqlite3* db, const char* sql, std::string& why, int& rc) {
    Stmt st;
    rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) {
        rc = SQLITE_OK;
        // Only the first column of the first row is read, as text; NULL becomes an empty string. A
        // statement that yields no row also counts as success, with an empty string.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
        return std::string(text ? text : "");
    }
    if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
        return std::string();
    }
    why = sqlite3_errmsg(db);
    return std::nullopt;
}

int Exec(sqlite3* db, const std::string& sql, std::string& why) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message is copied before it is freed, since SQLite allocated it and sqlite3_free has to
    // release it.
    if (rc != SQLITE_OK) why = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    return rc;
}

// The table and both header numbers go into one transaction, so an interruption leaves either a
// blank database or a complete one, and OpenExisting can handle both.
std::string InitSql() {
    return std::string("BEGIN;") + CreateSql +
           "PRAGMA application_id = " + std::to_string(ApplicationId) +
           ";PRAGMA user_version = " + std::to_string(SchemaVersion) + ";COMMIT;";
}

// A rename or a new file is durable only once its folder is synced too.
void SyncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: a folder that cannot be opened or synced does not fail the operation, which has
    // already taken place.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Errors are dropped on purpose, as the files are often not there. The journal has to go too, or
// SQLite could apply it to the next database of that name.
void RemoveWithJournal(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    fs::remove(file.string() + "-journal", ec);
}

// The shortest text that reads back as the same float ("0.1", not 0.10000000149...);
// JSON has no NaN or infinity, so those show as null.
nlohmann::json TraceNumber(float f) {
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return static_cast<double>(f);
    // The temporary string supplies the terminating zero that strtod needs. Going back through the
    // short text yields the double nearest 0.1 rather than the widened float.
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

nlohmann::json Shown(const Prefs::Value& value) {
    if (auto* i = std::get_if<int>(&value)) return *i;
    if (auto* f = std::get_if<float>(&value)) return TraceNumber(*f);
    // Reached only for text; std::get throws for anything else, so a further alternative in Value
    // needs its own branch above.
    return std::string(std::get<std::string_view>(value));
}

}  // namespace

// Exists exactly while a usable store is open; the readers and Commit test the pointer for that.
// All of it must be finalized before the connection closes.
struct Prefs::Statements {
    Stmt get, set, has, del, delAll, begin, commit, rollback;
};

// ---- The data folder ----

std::optional<fs::path> ResolveDataDir(std::string_view cliDir) {
    // Treats a variable that is set but empty like one that is not set.
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    fs::path dir;
    // The first source with a usable value decides, and there is no falling back: if that folder
    // then cannot be created, the call fails rather than quietly using another place. A relative
    // XDG_DATA_HOME is passed over, so HOME is tried next.
    if (!cliDir.empty()) {
        dir = fs::path(cliDir);
    } else if (auto v = env("JETWASH_DATA_DIR"); !v.empty()) {
        dir = v;
    } else if (auto x = env("XDG_DATA_HOME"); !x.empty() && fs::path(x).is_absolute()) {
        // Relative values are invalid for XDG and ignored.
        dir = fs::path(x) / "jetwash";
    } else if (auto home = env("HOME"); !home.empty()) {
        dir = fs::path(home) / ".local" / "share" / "jetwash";
    } else {
        Log::Error(
            "no data folder: none of JETWASH_DATA_DIR, XDG_DATA_HOME and HOME is set; "
            "pass --data-dir DIR");
        return std::nullopt;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(dir, ec);
    if (!ec) dir = absolute;
    fs::create_directories(dir, ec);
    std::error_code look;  // a folder on the way that cannot be read
    // The test is whether a folder is there in the end, not whether creating it reported an error.
    // The creation error is preferred for the message, and the lookup error fills in when there
    // was none.
    if (!fs::is_directory(dir, look)) {
        if (!ec) ec = look;
        Log::Error("cannot create the data folder " + dir.string() +
                   (ec ? ": " + ec.message() : ": something else is in its place") +
                   "; pass --data-dir DIR to use another");
        return std::nullopt;
    }
    // A folder the game may read but not write still serves: the saves are read and the
    // run goes on without saving (the store says so). One it cannot even read does not.
    if (::faccessat(AT_FDCWD, dir.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
        // Saved at once, because the calls that build the message may change errno.
        const int err = errno;
        Log::Error("cannot read the data folder " + dir.string() + ": " + std::strerror(err) +
                   "; pass --data-dir DIR to use another");
        return std::nullopt;
    }
    return dir;
}

// ---- Opening ----

Prefs::Prefs() = default;
Prefs::~Prefs() {
    Close();
}

Prefs& Prefs::Instance() {
    // Built on first use and destroyed at program exit, where the destructor makes the last
    // attempt to save waiting values.
    static Prefs prefs;
    return prefs;
}

void Prefs::CloseDb() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    _stmts.reset();
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

void Prefs::Close() {
    // The last chance for values whose earlier write failed: an empty change list makes Commit
    // write just the waiting ones. After this they are dropped whether it worked or not. The busy
    // timeout is kept for the next Open.
    if (_persistent && !_pending.empty()) Commit({}, true);
    CloseDb();
    _pending.clear();
    _path.clear();
    _persistent = false;
    _memoryReason.clear();
}

void Prefs::SetBusyTimeout(int milliseconds) {
    // Remembered for connections opened later, and applied to the present one if there is one.
    _busyTimeoutMs = milliseconds;
    if (_db) sqlite3_busy_timeout(_db, milliseconds);
}

bool Prefs::Open(const fs::path& dir) {
    // Flushes and closes any earlier store, so opening twice is allowed and waiting values go to
    // the store they were meant for.
    Close();
    std::error_code ec, look;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, look)) {
        if (!ec) ec = look;
        Log::Error("Prefs: cannot create the folder " + dir.string() +
                   (ec ? ": " + ec.message() : "") + "; " + ForThisRun);
        UseMemory("no data folder");
        return false;
    }
    const fs::path file = dir / FileName;
    const std::string shown = file.string();
    std::string why;
    auto status = fs::status(file, ec);
    // A zero-length file with a journal beside it does not count as empty: the journal may hold
    // content to roll back, so that pair goes to OpenExisting instead.
    bool empty = fs::is_regular_file(status) && fs::file_size(file, ec) == 0 &&
                 !fs::exists(file.string() + "-journal", ec);
    if (!fs::exists(status) || empty) {
        // Nothing is there to keep: an empty file is a start that never got its table.
        // SQLite's own text for a folder it may not write to names the wrong cause.
        if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            why = std::string("the folder is not writable (") + std::strerror(errno) + ")";
        } else if (CreateFresh(file, why)) {
            return true;
        }
        Log::Error("Prefs: cannot create " + shown + ": " + why + "; " + ForThisRun);
        UseMemory("cannot create the store: " + why);
        return false;
    }
    // Preset for the folder case, which never reaches OpenExisting. A folder under the store's
    // name is moved aside just like a damaged file.
    Opened got = Opened::Damaged;
    if (fs::is_directory(status))
        why = "a folder is in its place";
    else
        got = OpenExisting(file, why);
    switch (got) {
        case Opened::Ok:
            return true;
        case Opened::Damaged:
            // Recover takes the file name from _path, which a failed OpenExisting has not set.
            _path = file;
            return Recover(why);
        case Opened::ReadOnly:
            Log::Error("Prefs: cannot write to " + shown + " (" + why +
                       "); its values are used for this run, changes are not saved");
            // ReadOnly is the one failure that leaves the connection open, so that the stored
            // values can be copied into memory from it.
            UseMemory("the store is read-only", _db);
            return false;
        case Opened::Locked:
            Log::Error("Prefs: " + shown + " is locked by another program (waited " +
                       std::to_string(_busyTimeoutMs) + " ms): " + why + "; left as it is, " +
                       ForThisRun);
            UseMemory("the store is locked by another program");
            return false;
        case Opened::Unreadable:
            break;
    }
    Log::Error("Prefs: cannot open " + shown + ": " + why + "; left as it is, " + ForThisRun);
    UseMemory("cannot open the store: " + why);
    return false;
}

bool Prefs::Connect(const char* name, int flags, std::string& why) {
    CloseDb();
    int rc = sqlite3_open_v2(name, &_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. It carries the error text
        // and still has to be closed, so the text is fetched first.
        why = ErrorText(_db, rc);
        // SQLite's text for a refused open names no cause; the system's does.
        if (int err = _db ? sqlite3_system_errno(_db) : 0)
            why += std::string(" (") + std::strerror(err) + ")";
        CloseDb();
        // Callers read the code from here, because the return value only says whether it worked.
        _lastRc = rc;
        return false;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, _busyTimeoutMs);
    return true;
}

Prefs::Opened Prefs::OpenExisting(const fs::path& file, std::string& why) {
    // Closes the connection and sorts the code into an outcome. Only Damaged lets Open replace the
    // file; Locked and Unreadable leave it where it is.
    auto fail = [&](int rc, std::string reason) {
        why = std::move(reason);
        CloseDb();
        if (IsDamage(rc)) return Opened::Damaged;
        return IsLock(rc) ? Opened::Locked : Opened::Unreadable;
    };
    // No CREATE: a file that vanished meanwhile is not silently made here.
    if (!Connect(file.c_str(), SQLITE_OPEN_READWRITE, why)) return fail(_lastRc, why);
    int rc = SQLITE_OK;
    // The first read of the header tells a database from anything else.
    auto check = QueryOne(_db, "PRAGMA quick_check;", why, rc);
    if (!check) return fail(rc, why);
    // A failed check is a normal row rather than an SQLite error, so the damage code is supplied
    // here to get the Damaged outcome.
    if (*check != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + *check);
    auto appId = QueryOne(_db, "PRAGMA application_id;", why, rc);
    if (!appId) return fail(rc, why);
    auto tables = QueryOne(_db, "SELECT count(*) FROM sqlite_master;", why, rc);
    if (!tables) return fail(rc, why);
    // Blank means a valid database with no id and no tables, which may be given our table. Id 0
    // with three tables is somebody else's file: it is not blank, its id does not match, and it
    // ends up set aside.
    bool blank = std::atoi(appId->c_str()) == 0 && std::atoi(tables->c_str()) == 0;
    if (!blank && std::atoi(appId->c_str()) != ApplicationId)
        return fail(SQLITE_NOTADB, "not a preference store of this game");

    // The folder matters as much as the file, since SQLite has to create its journal there before
    // it can change anything.
    bool readOnly = sqlite3_db_readonly(_db, "main") == 1 ||
                    ::faccessat(AT_FDCWD, file.parent_path().c_str(), W_OK | X_OK, AT_EACCESS) != 0;
    if (readOnly) {
        why = sqlite3_db_readonly(_db, "main") == 1 ? "the file is read-only"
                                                    : "the folder is read-only";
        // A blank database has no layout to check; the copy in memory gets one.
        if (blank) return Opened::ReadOnly;
    } else if (blank && (rc = Exec(_db, InitSql(), why)) != SQLITE_OK) {
        return fail(rc, "cannot create the table: " + why);
    }
    // Preparing the statements doubles as the layout check, because they do not compile when the
    // table or a column is missing.
    if (!Prepare(why)) return fail(_lastRc, why);
    if (readOnly) return Opened::ReadOnly;

    // A rollback journal with full syncs: a commit is on disk before the call returns,
    // and the store stays one file (plus a journal only while writing).
    auto mode = QueryOne(_db, "PRAGMA journal_mode = DELETE;", why, rc);
    if (!mode) return fail(rc, why);
    if ((rc = Exec(_db, "PRAGMA synchronous = FULL;", why)) != SQLITE_OK) return fail(rc, why);
    _path = file;
    _persistent = true;
    return Opened::Ok;
}

bool Prefs::Prepare(std::string& why) {
    _stmts = std::make_unique<Statements>();
    const std::pair<Stmt*, const char*> sql[] = {
        {&_stmts->get, "SELECT kind, value FROM prefs WHERE key = ?1;"},
        {&_stmts->set,
         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value;"},
        {&_stmts->has, "SELECT 1 FROM prefs WHERE key = ?1;"},
        {&_stmts->del, "DELETE FROM prefs WHERE key = ?1;"},
        {&_stmts->delAll, "DELETE FROM prefs;"},
        {&_stmts->begin, "BEGIN IMMEDIATE;"},
        {&_stmts->commit, "COMMIT;"},
        {&_stmts->rollback, "ROLLBACK;"},
    };
    for (auto& [stmt, text] : sql) {
        int rc = sqlite3_prepare_v2(_db, text, -1, &stmt->s, nullptr);
        if (rc != SQLITE_OK) {
            // A missing table or column is a layout that is not ours; anything else
            // (a lock, an I/O error) says nothing about the file.
            _lastRc = Primary(rc) == SQLITE_ERROR ? SQLITE_CORRUPT : rc;
            why = std::string("unexpected layout: ") + sqlite3_errmsg(_db);
            // Finalizes the statements prepared so far and marks the store as unusable for reads
            // and writes.
            _stmts.reset();
            return false;
        }
    }
    return true;
}

bool Prefs::CreateFresh(const fs::path& file, std::string& why) {
    // Made complete under another name and moved into place, so a full disk or a kill
    // leaves either no store or a whole one, never an empty file that looks damaged.
    const fs::path fresh = file.string() + ".new";
    RemoveWithJournal(fresh);  // a start killed midway
    bool made = Connect(fresh.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why) &&
                Exec(_db, "PRAGMA journal_mode = DELETE;PRAGMA synchronous = FULL;" + InitSql(),
                     why) == SQLITE_OK;
    // Closed before the move, so that no connection still works under the temporary name.
    CloseDb();
    if (!made) {
        RemoveWithJournal(fresh);
        return false;
    }
    std::error_code ec;
    if (fs::exists(file, ec)) {
        fs::rename(fresh, file, ec);  // replaces an empty file
    } else if (::link(fresh.c_str(), file.c_str()) == 0 || errno == EEXIST) {
        // Linked rather than renamed: a store that appeared meanwhile is not replaced.
        ec.clear();
    } else {
        fs::rename(fresh, file, ec);  // a file system without hard links
    }
    // After a link this removes the second name and the store keeps its own; after a rename there
    // is nothing left to remove. If another store was there first, it drops the unused one.
    RemoveWithJournal(fresh);
    if (ec) {
        why = ec.message();
        return false;
    }
    SyncFolder(file.parent_path());
    // The new store goes through the same checks as an old one, and that is also where the path,
    // the statements and the persistent flag are set.
    if (OpenExisting(file, why) == Opened::Ok) return true;
    CloseDb();
    return false;
}

// Switches to a database in memory, so reads and writes go on working for this run while
// _persistent stays false and every write is reported as not saved. Given a connection, its
// content is copied first.
void Prefs::UseMemory(const std::string& reason, sqlite3* copyFrom) {
    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        copyFrom) {
        if (sqlite3_backup* copy = sqlite3_backup_init(memory, "main", copyFrom, "main")) {
            // -1 copies all pages in one step. If the copy brings nothing over, the table count
            // below is 0 and an empty table is created instead.
            sqlite3_backup_step(copy, -1);
            sqlite3_backup_finish(copy);
        }
    }
    CloseDb();  // closes `copyFrom` too: it is always the file's connection
    _db = memory;
    _path.clear();
    _persistent = false;
    _memoryReason = reason;
    std::string why;
    int rc = SQLITE_OK;
    auto tables = _db ? QueryOne(_db, "SELECT count(*) FROM sqlite_master;", why, rc)
                      : std::optional<std::string>();
    if (!tables || (*tables == "0" && Exec(_db, CreateSql, why) != SQLITE_OK) || !Prepare(why)) {
        Log::Error("Prefs: cannot even open a store in memory: " + why);
        // Without even a memory store there are no statements: getters return their defaults and
        // writes report that the store is not open.
        CloseDb();
    }
}

std::optional<fs::path> Prefs::SetAside(const fs::path& file, std::string& why) {
    // The connection must be gone before the move, or SQLite would go on using the moved file.
    CloseDb();
    const std::string base = file.string() + ".damaged-" + Timestamp();
    std::error_code ec;
    fs::path aside = base;
    // Two set-asides within one second would share a name, so the second gets "-2", the third
    // "-3". symlink_status also sees a dangling link, which a plain exists would report as free.
    for (int i = 2; fs::exists(fs::symlink_status(aside, ec)); ++i)
        aside = base + "-" + std::to_string(i);
    fs::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    // A journal belongs to its database; it goes along so the aside copy stays whole.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // SQLite finds these files by adding the suffix to the database name, so they have to
        // follow the new name exactly.
        fs::path companion = file.string() + suffix;
        if (fs::exists(fs::symlink_status(companion, ec)))
            fs::rename(companion, aside.string() + suffix, ec);
    }
    SyncFolder(file.parent_path());
    return aside;
}

bool Prefs::Recover(const std::string& why) {
    // A copy, because the calls below change or clear _path while the name is still needed.
    const fs::path file = _path;
    const std::string start = "Prefs: the store " + file.string() + " is damaged (" + why + ")";
    std::string err;
    auto aside = SetAside(file, err);
    if (!aside) {
        Log::Error(start + " and cannot be moved aside (" + err + "); left as it is, " +
                   ForThisRun);
        UseMemory("the store is damaged and cannot be moved aside");
        return false;
    }
    const std::string kept = "; kept as " + aside->filename().string();
    if (!CreateFresh(file, err)) {
        Log::Error(start + kept + "; a fresh one cannot be made (" + err + "); " + ForThisRun);
        UseMemory("cannot create the store: " + err);
        return false;
    }
    Log::Warning(start + kept + ", starting a fresh one");
    // True means an empty, persistent store is open in place of the old one. Earlier preferences
    // live on only in the file set aside; when Commit gets here, its retry writes the current
    // changes and the waiting ones.
    return true;
}

// ---- Writing ----

bool Prefs::SetInt(std::string_view key, int value) {
    return Set(key, value);
}
bool Prefs::SetFloat(std::string_view key, float value) {
    return Set(key, value);
}
bool Prefs::SetString(std::string_view key, std::string_view value) {
    return Set(key, value);
}

bool Prefs::Set(std::string_view key, const Value& value) {
    // The change only refers to the caller's key and text. That is enough because Commit finishes
    // before returning and copies whatever it has to keep.
    const Change change{Change::Op::Set, key, value};
    return Commit({&change, 1});
}

bool Prefs::SetTogether(std::initializer_list<Entry> entries) {
    return SetTogether(std::span<const Entry>(entries.begin(), entries.size()));
}

// All entries share one transaction, so either all of them are stored or none. A key given twice
// is written twice in order, so the later value stays: a=1, a=2 leaves 2.
bool Prefs::SetTogether(std::span<const Entry> entries) {
    std::vector<Change> changes;
    changes.reserve(entries.size());
    for (const auto& e : entries) changes.push_back({Change::Op::Set, e.key, e.value});
    return Commit(changes);
}

bool Prefs::DeleteKey(std::string_view key) {
    // The 0 merely fills the value field; a deletion binds no value.
    const Change change{Change::Op::Delete, key, 0};
    return Commit({&change, 1});
}

bool Prefs::DeleteAll() {
    const Change change{Change::Op::DeleteAll, {}, 0};
    return Commit({&change, 1});
}

std::string Prefs::KeyList(std::span<const Change> changes) {
    std::string keys;
    for (const auto& c : changes)
        if (c.op != Change::Op::DeleteAll)
            keys += (keys.empty() ? "'" : ", '") + std::string(c.key) + "'";
    return keys.empty() ? std::string("the deletion of every key") : keys;
}

bool Prefs::Commit(std::span<const Change> changes, bool closing) {
    // A deleted key must not come back with a later retry.
    for (const auto& c : changes) {
        // This happens before the write is tried, and a deletion that fails is not kept for later,
        // since Failed keeps only Set changes.
        if (c.op == Change::Op::DeleteAll) _pending.clear();
        if (auto it = _pending.find(c.key); c.op == Change::Op::Delete && it != _pending.end())
            _pending.erase(it);
    }
    if (!_stmts) {
        Log::Error("Prefs: the store is not open; " + KeyList(changes) + " not saved");
        Failed(changes, "not saved: the store is not open", false);
        return false;
    }
    // Values that failed before go first; one this call sets anew is left out, so a key is
    // written, traced and named once.
    std::vector<Change> all;
    // If a=1 failed earlier and the call now sets b=2, the list becomes a=1, b=2; if it sets a=3,
    // the list holds only a=3. The entries refer to text inside _pending, which must not change
    // until the transaction and its traces are done.
    for (const auto& [key, owned] : _pending) {
        // The browser build's clang cannot capture a structured binding.
        const std::string& waiting = key;
        if (std::any_of(changes.begin(), changes.end(),
                        [&waiting](const Change& c) { return c.key == waiting; }))
            continue;
        all.push_back(
            {Change::Op::Set, key, std::visit([](const auto& v) { return Value(v); }, owned)});
    }
    all.insert(all.end(), changes.begin(), changes.end());
    if (all.empty()) return true;

    std::string why;
    // A second round happens only after damage, once Recover has put another store in place. If
    // not even a memory store could be opened, _stmts is null and the loop ends.
    for (int attempt = 0; attempt < 2 && _stmts; ++attempt) {
        int rc = RunTransaction(all, why);
        // In memory the write has worked and later reads see the new value, yet the caller gets
        // false because it will not outlast the run.
        if (rc == SQLITE_OK && !_persistent) {
            Failed(changes, "not saved: " + _memoryReason, false);
            return false;
        }
        if (rc == SQLITE_OK) {
            // Committed and synced: from here on the values survive a crash.
            for (const auto& c : all)
                if (c.op == Change::Op::Set)
                    Trace::Emit("prefs_write", {{"key", c.key}, {"value", Shown(c.value)}});
            // Cleared before the callback, so a write made from inside it would not send these
            // values again.
            _pending.clear();
            if (_onCommit) _onCommit();
            return true;
        }
        if (attempt == 0 && _persistent && IsDamage(rc)) {
            Recover(why);
            continue;
        }
        break;
    }
    const char* then = !_persistent ? ""
                       : closing    ? "; lost as the store closes"
                                    : "; tried again with the next write";
    Log::Error("Prefs: cannot save " + KeyList(all) + ": " + why + then);
    // Kept for a retry only while there is a file to retry on. The older waiting values are still
    // in _pending and need no second entry.
    Failed(changes, "not saved: " + why, _persistent);
    return false;
}

// Writes all changes in one transaction and returns SQLITE_OK or the first failing code, with its
// text in why.
int Prefs::RunTransaction(std::span<const Change> changes, std::string& why) {
    auto step = [&](sqlite3_stmt* s) {
        // Runs after the return value is fixed and the message is copied, so the reset cannot
        // disturb either.
        ResetOnExit reset{s};
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) why = sqlite3_errmsg(_db);
        return rc == SQLITE_ROW ? SQLITE_DONE : rc;
    };
    // BEGIN IMMEDIATE takes the write lock at once, so another program's lock shows up here,
    // before any row is touched and with nothing to roll back.
    int rc = step(_stmts->begin.s);
    if (rc != SQLITE_DONE) return rc;
    for (const auto& c : changes) {
        sqlite3_stmt* s = c.op == Change::Op::Set      ? _stmts->set.s
                          : c.op == Change::Op::Delete ? _stmts->del.s
                                                       : _stmts->delAll.s;
        if (c.op != Change::Op::DeleteAll)
            sqlite3_bind_text(s, 1, c.key.data(), static_cast<int>(c.key.size()), SQLITE_TRANSIENT);
        if (c.op == Change::Op::Set) {
            // The stored kind is the index of the alternative in Value, and Read compares it with
            // Kind. The two orders must agree, and changing them would make existing rows read as
            // the wrong kind.
            sqlite3_bind_int(s, 2, static_cast<int>(c.value.index()));
            if (auto* i = std::get_if<int>(&c.value)) {
                sqlite3_bind_int64(s, 3, *i);
            } else if (auto* f = std::get_if<float>(&c.value)) {
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
            } else {
                auto text = std::get<std::string_view>(c.value);
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        if ((rc = step(s)) != SQLITE_DONE) break;
    }
    if (rc == SQLITE_DONE) rc = step(_stmts->commit.s);
    // A failed step or commit may leave the transaction open; nothing of it is kept.
    if (!sqlite3_get_autocommit(_db)) {
        ResetOnExit reset{_stmts->rollback.s};
        sqlite3_step(_stmts->rollback.s);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Traces an error for every value that was to be set and, with keep, stores an owned copy for the
// next Commit. Copies are needed because the changes refer to text that belongs to the caller.
void Prefs::Failed(std::span<const Change> changes, const std::string& text, bool keep) {
    for (const auto& c : changes) {
        if (c.op != Change::Op::Set) continue;
        Trace::Emit("prefs_error", {{"key", c.key}, {"text", text}});
        if (!keep) continue;
        Owned owned;
        if (auto* i = std::get_if<int>(&c.value))
            owned = *i;
        else if (auto* f = std::get_if<float>(&c.value))
            owned = *f;
        else
            owned = std::string(std::get<std::string_view>(c.value));
        // A key that is already waiting takes the newer value, so a retry never brings back an
        // older one.
        if (auto it = _pending.find(c.key); it != _pending.end())
            it->second = std::move(owned);
        else
            _pending.emplace(std::string(c.key), std::move(owned));
    }
}

// ---- Reading ----

bool Prefs::Read(std::string_view key, Kind kind) const {
    if (!_stmts) return false;
    sqlite3_stmt* s = _stmts->get.s;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return sqlite3_column_int(s, 0) == static_cast<int>(kind);
    if (rc != SQLITE_DONE)
        Log::Error("Prefs: cannot read '" + std::string(key) + "': " + sqlite3_errmsg(_db));
    return false;
}

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    if (!_stmts) return defaultValue;
    // Declared before Read so that it covers every return. A statement left on its row would keep
    // a read lock on the file and could hold up other programs' writes.
    ResetOnExit reset{_stmts->get.s};
    // There is no conversion between kinds: a key saved by SetFloat gives the default here, even
    // if its value is a whole number.
    if (!Read(key, Kind::Int) || sqlite3_column_type(_stmts->get.s, 1) != SQLITE_INTEGER)
        return defaultValue;
    sqlite3_int64 v = sqlite3_column_int64(_stmts->get.s, 1);
    // SQLite integers have 64 bits, so a row changed from outside could hold 3000000000; that
    // gives the default instead of a cut-off number.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(v);
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    if (!_stmts) return defaultValue;
    ResetOnExit reset{_stmts->get.s};
    if (!Read(key, Kind::Float)) return defaultValue;
    // SQLite keeps a NaN as NULL.
    if (sqlite3_column_type(_stmts->get.s, 1) == SQLITE_NULL)
        return std::numeric_limits<float>::quiet_NaN();
    if (sqlite3_column_type(_stmts->get.s, 1) != SQLITE_FLOAT) return defaultValue;
    return static_cast<float>(sqlite3_column_double(_stmts->get.s, 1));
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    if (!_stmts) return std::string(defaultValue);
    ResetOnExit reset{_stmts->get.s};
    if (!Read(key, Kind::Text) || sqlite3_column_type(_stmts->get.s, 1) != SQLITE_TEXT)
        return std::string(defaultValue);
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmts->get.s, 1));
    // Asked for after the text, since fetching the text may convert it and change the length.
    // Using the byte count keeps zero bytes inside the string.
    int bytes = sqlite3_column_bytes(_stmts->get.s, 1);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

bool Prefs::HasKey(std::string_view key) const {
    if (!_stmts) return false;
    sqlite3_stmt* s = _stmts->has.s;
    ResetOnExit reset{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // True for a key of any kind, so a getter of another kind can still return its default. An
    // error while reading also counts as not found, and is not logged.
    return sqlite3_step(s) == SQLITE_ROW;
}

}  // namespace engine
