#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The store as another process sees it: a connection of its own, opened for each look, on
// SQLite's own file layer (past any test layer), so a value is seen only once it is on disk.
namespace on_disk {

inline std::optional<std::string> Query(const std::filesystem::path& file, const char* sql,
                                        std::string_view key = {}) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                out = text ? text : "NULL";
            }
        } else {
            out = std::string("error: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The stored value as text ("2000", "0.5", "水枪"); nullopt when the key is absent.
inline std::optional<std::string> Value(const std::filesystem::path& file, std::string_view key) {
    return Query(file, "SELECT CAST(value AS TEXT) FROM prefs WHERE key = ?1;", key);
}

// "ok" for a sound database file.
inline std::string IntegrityCheck(const std::filesystem::path& file) {
    return Query(file, "PRAGMA integrity_check;").value_or("cannot open");
}

}  // namespace on_disk
