#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks a database as ours ("JWPR"), so a stranger's file in our place is set aside
// rather than written into.
constexpr int ApplicationId = 0x4A575052;
constexpr int SchemaVersion = 1;

constexpr const char* CreateSql =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";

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

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Timestamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Runs a pragma or statement that returns one value; nullopt with `why` on failure.
std::optional<std::string> QueryOne(sqlite3* db, const char* sql, std::string& why, int& rc) {
    Stmt st;
    rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
        return std::string(text ? text : "");
    }
    if (rc == SQLITE_DONE) return std::string();
    why = sqlite3_errmsg(db);
    return std::nullopt;
}

// The shortest text that reads back as the same float ("0.1", not 0.10000000149...);
// JSON has no NaN or infinity, so those show as null.
nlohmann::json TraceNumber(float f) {
    if (!std::isfinite(f)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return static_cast<double>(f);
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

}  // namespace

struct Prefs::Statements {
    Stmt get, set, has, del, delAll;
};

std::optional<fs::path> ResolveDataDir(std::string_view cliDir) {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    fs::path dir;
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
        Log::Error("ResolveDataDir(): no --data-dir, JETWASH_DATA_DIR, XDG_DATA_HOME or HOME");
        return std::nullopt;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(dir, ec);
    if (!ec) dir = absolute;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        Log::Error("ResolveDataDir(): cannot create the data folder " + dir.string() +
                   (ec ? ": " + ec.message() : ""));
        return std::nullopt;
    }
    return dir;
}

Prefs::Prefs() = default;
Prefs::~Prefs() {
    Close();
}

Prefs& Prefs::Instance() {
    static Prefs prefs;
    return prefs;
}

void Prefs::CloseDb() {
    _stmts.reset();
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

void Prefs::Close() {
    CloseDb();
    _path.clear();
    _persistent = false;
}

bool Prefs::Open(const fs::path& dir) {
    Close();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        Log::Error("Prefs::Open(): cannot create " + dir.string() +
                   (ec ? ": " + ec.message() : "") + "; preferences last only for this run");
        return OpenMemory();
    }
    const fs::path file = dir / FileName;
    std::string why;
    if (TryOpen(file, why)) return true;
    bool present = fs::exists(fs::symlink_status(file, ec));
    if (!present) {
        // Nothing to set aside: the folder itself refuses us.
        Log::Error("Prefs::Open(): cannot create " + file.string() + ": " + why +
                   "; preferences last only for this run");
        return OpenMemory();
    }
    if (SetAside(file, why) && TryOpen(file, why)) return true;
    Log::Error("Prefs::Open(): no usable store at " + file.string() + ": " + why +
               "; preferences last only for this run");
    return OpenMemory();
}

bool Prefs::TryOpen(const fs::path& file, std::string& why) {
    CloseDb();
    int rc =
        sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        CloseDb();
        return false;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 2000);

    auto fail = [&](std::string reason) {
        why = std::move(reason);
        CloseDb();
        return false;
    };
    // The first read of the header tells a database from anything else.
    auto check = QueryOne(_db, "PRAGMA quick_check;", why, rc);
    if (!check) return fail(why);
    if (*check != "ok") return fail("integrity check failed: " + *check);
    auto appId = QueryOne(_db, "PRAGMA application_id;", why, rc);
    auto tables = QueryOne(_db, "SELECT count(*) FROM sqlite_master;", why, rc);
    if (!appId || !tables) return fail(why);

    if (std::atoi(appId->c_str()) == 0 && std::atoi(tables->c_str()) == 0) {
        std::string init = std::string("BEGIN;") + CreateSql +
                           "PRAGMA application_id = " + std::to_string(ApplicationId) + ";" +
                           "PRAGMA user_version = " + std::to_string(SchemaVersion) + ";COMMIT;";
        char* err = nullptr;
        rc = sqlite3_exec(_db, init.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            return fail("cannot create the table: " + msg);
        }
    } else if (std::atoi(appId->c_str()) != ApplicationId) {
        return fail("not a preference store of this game");
    }

    // A rollback journal with full syncs: a commit is on disk before the call returns,
    // and the store stays one file (plus a journal only while writing).
    auto mode = QueryOne(_db, "PRAGMA journal_mode = DELETE;", why, rc);
    if (!mode) return fail(why);
    char* err = nullptr;
    if (sqlite3_exec(_db, "PRAGMA synchronous = FULL;", nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "pragma failed";
        sqlite3_free(err);
        return fail(msg);
    }

    _stmts = std::make_unique<Statements>();
    const std::pair<Stmt*, const char*> sql[] = {
        {&_stmts->get, "SELECT kind, value FROM prefs WHERE key = ?1;"},
        {&_stmts->set,
         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value;"},
        {&_stmts->has, "SELECT 1 FROM prefs WHERE key = ?1;"},
        {&_stmts->del, "DELETE FROM prefs WHERE key = ?1;"},
        {&_stmts->delAll, "DELETE FROM prefs;"},
    };
    for (auto& [stmt, text] : sql)
        if (sqlite3_prepare_v2(_db, text, -1, &stmt->s, nullptr) != SQLITE_OK)
            return fail(std::string("unexpected layout: ") + sqlite3_errmsg(_db));
    _path = file;
    _persistent = true;
    return true;
}

bool Prefs::OpenMemory() {
    std::string why;
    _path.clear();
    _persistent = false;
    bool ok = TryOpen(":memory:", why);
    _path.clear();
    _persistent = false;
    if (!ok) Log::Error("Prefs: cannot even open a store in memory: " + why);
    return false;
}

bool Prefs::SetAside(const fs::path& file, const std::string& why) {
    CloseDb();
    const std::string base = file.string() + ".damaged-" + Timestamp();
    std::error_code ec;
    fs::path aside = base;
    for (int i = 2; fs::exists(fs::symlink_status(aside, ec)); ++i)
        aside = base + "-" + std::to_string(i);
    fs::rename(file, aside, ec);
    if (ec) {
        Log::Error("Prefs: the store " + file.string() + " is damaged (" + why +
                   ") and could not be moved aside: " + ec.message());
        return false;
    }
    // A journal belongs to its database; it goes along so the aside copy stays whole.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        fs::path companion = file.string() + suffix;
        if (fs::exists(fs::symlink_status(companion, ec)))
            fs::rename(companion, aside.string() + suffix, ec);
    }
    Log::Warning("Prefs: the store " + file.string() + " is damaged (" + why + "); kept as " +
                 aside.filename().string() + ", starting a fresh one");
    return true;
}

void Prefs::Recover(const std::string& why) {
    fs::path file = _path;
    std::string reason = why;
    if (file.empty() || !SetAside(file, why) || !TryOpen(file, reason)) {
        Log::Error("Prefs: no usable store at " + file.string() + ": " + reason +
                   "; preferences last only for this run");
        OpenMemory();
    }
}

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
    ResetOnExit reset{_stmts->get.s};
    if (!Read(key, Kind::Int) || sqlite3_column_type(_stmts->get.s, 1) != SQLITE_INTEGER)
        return defaultValue;
    sqlite3_int64 v = sqlite3_column_int64(_stmts->get.s, 1);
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
    int bytes = sqlite3_column_bytes(_stmts->get.s, 1);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

bool Prefs::HasKey(std::string_view key) const {
    if (!_stmts) return false;
    sqlite3_stmt* s = _stmts->has.s;
    ResetOnExit reset{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(s) == SQLITE_ROW;
}

bool Prefs::SetInt(std::string_view key, int value) {
    return Write(key, value);
}
bool Prefs::SetFloat(std::string_view key, float value) {
    return Write(key, value);
}
bool Prefs::SetString(std::string_view key, std::string_view value) {
    return Write(key, value);
}

bool Prefs::Write(std::string_view key, const Value& value) {
    const std::string name(key);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!_stmts) {
            Log::Error("Prefs: the store is not open; '" + name + "' was not saved");
            return false;
        }
        sqlite3_stmt* s = _stmts->set.s;
        int rc;
        {
            ResetOnExit reset{s};
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
            if (auto* i = std::get_if<int>(&value)) {
                sqlite3_bind_int64(s, 3, *i);
            } else if (auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
            } else {
                auto text = std::get<std::string_view>(value);
                sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
            // Outside BEGIN ... COMMIT the statement is its own transaction: committed
            // (and synced) when the step returns.
            rc = sqlite3_step(s);
        }
        if (rc == SQLITE_DONE) {
            nlohmann::json shown;
            if (auto* i = std::get_if<int>(&value))
                shown = *i;
            else if (auto* f = std::get_if<float>(&value))
                shown = TraceNumber(*f);
            else
                shown = std::string(std::get<std::string_view>(value));
            Trace::Emit("prefs_write", {{"key", name}, {"value", shown}});
            return true;
        }
        std::string why = sqlite3_errmsg(_db);
        if (attempt == 0 && _persistent && IsDamage(rc)) {
            Recover(why);
            continue;
        }
        Log::Error("Prefs: cannot save '" + name + "': " + why);
        return false;
    }
    return false;
}

bool Prefs::DeleteKey(std::string_view key) {
    if (!_stmts) return false;
    sqlite3_stmt* s = _stmts->del.s;
    ResetOnExit reset{s};
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_DONE) return true;
    Log::Error("Prefs: cannot delete '" + std::string(key) + "': " + sqlite3_errmsg(_db));
    return false;
}

bool Prefs::DeleteAll() {
    if (!_stmts) return false;
    sqlite3_stmt* s = _stmts->delAll.s;
    ResetOnExit reset{s};
    if (sqlite3_step(s) == SQLITE_DONE) return true;
    Log::Error(std::string("Prefs: cannot delete all keys: ") + sqlite3_errmsg(_db));
    return false;
}

}  // namespace engine
