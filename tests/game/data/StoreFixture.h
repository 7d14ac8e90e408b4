#pragma once

// The game's preference store opened on a scratch folder, and a second SQLite connection
// that reads the file as another process would: whatever it sees is on disk.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/ScratchDir.h"

namespace game::test {

class StoreTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        dir = ::testkit::MakeScratchDir("jw-data");
        ASSERT_TRUE(engine::Prefs::Instance().Open(dir));
    }
    void TearDown() override {
        engine::Prefs::Instance().Close();
        ::testkit::RemoveScratchDir(dir);
        engine::Log::SetQuiet(false);
    }

    // Closes and opens the store again, as the next start of the game does.
    void Reopen() {
        engine::Prefs::Instance().Close();
        ASSERT_TRUE(engine::Prefs::Instance().Open(dir));
    }

    // The integer stored under `key`, read through a connection of its own; nullopt when
    // the key is absent.
    std::optional<int> OnDisk(const std::string& key) const {
        sqlite3* db = nullptr;
        auto file = (dir / engine::Prefs::FileName).string();
        std::optional<int> out;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1;", -1, &s,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(s) == SQLITE_ROW) out = sqlite3_column_int(s, 0);
            }
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
        return out;
    }
};

}  // namespace game::test
