/*
 * Surrounds each durability test with a scratch folder, a fault layer that passes everything
 * through, captured log lines and an open trace, and undoes this afterwards. Names, Slurp and
 * Events read results back from the files, while Seed writes through a Prefs of its own.
 */
#include "Fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "FaultyVfs.h"
#include "engine/core/Trace.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;

void DurabilityTest::SetUp() {
    dir = ::testkit::MakeScratchDir("jw-durability");
    faulty::Reset();
    engine::Log::SetQuiet(true);
    // The listener holds `this`, so TearDown must remove it before the fixture goes.
    _listener = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
        lines.push_back({level, std::string(text)});
    });
    ASSERT_TRUE(engine::Trace::Open(dir / "trace.jsonl"));
}

void DurabilityTest::TearDown() {
    // Closed first, since the trace file lies in the folder removed below.
    engine::Trace::Close();
    engine::Log::RemoveListener(_listener);
    engine::Log::SetQuiet(false);
    faulty::Reset();
    ::testkit::RemoveScratchDir(dir);  // cases leave folders read-only
}

// A missing or unreadable folder gives an empty set, not an exception.
std::set<std::string> DurabilityTest::Names(const fs::path& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::end(it); it.increment(ec))
        out.insert(it->path().filename().string());
    return out;
}

// A file that cannot be opened reads as empty.
std::string DurabilityTest::Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void DurabilityTest::WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

void DurabilityTest::Seed(const fs::path& data, int coins, int count, const std::string& prefix,
                          std::size_t size) {
    engine::Prefs p;
    ASSERT_TRUE(p.Open(data));
    ASSERT_TRUE(p.SetInt("Coin_0", coins));
    // Filled completely before any entry is made, so growth cannot move the strings; `value` must
    // likewise outlive SetTogether.
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(prefix + std::to_string(i));
    const std::string value(size, 's');
    std::vector<engine::Prefs::Entry> entries;
    for (const auto& k : keys) entries.push_back({k, std::string_view(value)});
    ASSERT_TRUE(p.SetTogether(entries));
}

std::vector<nlohmann::json> DurabilityTest::Events(const std::string& name) {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
        // Parsed without exceptions: a malformed line is discarded, which must be tested before
        // value() is called on it.
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (!e.is_discarded() && e.value("event", "") == name) out.push_back(e);
    }
    return out;
}
