// Cost of the preference store's guarantees: every Set is a synced commit, so its time is
// the disk's sync time; reads are a prepared lookup.
//
//   bench_prefs --benchmark_filter=Set   (run on the disk the data folder lives on)

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;

namespace {

struct TempStore {
    TempStore() {
        std::string tmpl = (fs::temp_directory_path() / "jw-prefs-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        prefs.Open(dir);
    }
    ~TempStore() {
        prefs.Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    engine::Prefs prefs;
};

void SetInt(benchmark::State& state) {
    TempStore s;
    int i = 0;
    for (auto _ : state) s.prefs.SetInt("Coin_0", ++i);
}
BENCHMARK(SetInt)->Unit(benchmark::kMicrosecond);

void SetString(benchmark::State& state) {
    TempStore s;
    std::string value(static_cast<std::size_t>(state.range(0)), 'x');
    char c = 0;
    for (auto _ : state) {
        value[0] = static_cast<char>('a' + c++ % 26);  // an unchanged value costs no sync
        s.prefs.SetString("Name", value);
    }
}
BENCHMARK(SetString)->Arg(16)->Arg(4096)->Unit(benchmark::kMicrosecond);

void GetInt(benchmark::State& state) {
    TempStore s;
    for (int k = 0; k < 20; ++k) s.prefs.SetInt("Mission" + std::to_string(k), k);
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.prefs.GetInt(i++ % 2 ? "Mission7" : "Absent"));
}
BENCHMARK(GetInt);

void OpenExisting(benchmark::State& state) {
    TempStore s;
    for (int k = 0; k < 20; ++k) s.prefs.SetInt("EquipData" + std::to_string(k), 1);
    for (auto _ : state) {
        engine::Prefs p;
        benchmark::DoNotOptimize(p.Open(s.dir));
    }
}
BENCHMARK(OpenExisting)->Unit(benchmark::kMicrosecond);

}  // namespace
