#pragma once

// Ratios between two cases of the same run, printed after the usual table: absolute times
// on a shared machine drift by 15 % from run to run, a ratio within one run does not.
//
//   JW_BENCH_RATIO("stamp vs per-texel, 512", "BM_BrushStampNaive/512", "BM_BrushStamp/512");
//   JW_BENCH_MAIN();
//
// prints "ratio  stamp vs per-texel, 512: 21.3x  (BM_BrushStampNaive/512 / BM_BrushStamp/512)"
// with the slower case's time per iteration over the faster one's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct RatioLine {
    std::string label, slow, fast;
};

inline std::vector<RatioLine>& Ratios() {
    static std::vector<RatioLine> lines;
    return lines;
}

inline bool AddRatio(std::string label, std::string slow, std::string fast) {
    Ratios().push_back({std::move(label), std::move(slow), std::move(fast)});
    return true;
}

// The console table as usual, and every case's time per iteration kept by name.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                _seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const RatioLine& line : Ratios()) {
            auto slow = _seconds.find(line.slow), fast = _seconds.find(line.fast);
            if (slow == _seconds.end() || fast == _seconds.end() || !(fast->second > 0.0))
                continue;  // filtered out, or skipped
            std::printf("ratio  %s: %.1fx  (%s / %s)\n", line.label.c_str(),
                        slow->second / fast->second, line.slow.c_str(), line.fast.c_str());
        }
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> _seconds;
};

inline int RunWithRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

#define JW_BENCH_CAT2(a, b) a##b
#define JW_BENCH_CAT(a, b) JW_BENCH_CAT2(a, b)
#define JW_BENCH_RATIO(label, slow, fast) \
    static const bool JW_BENCH_CAT(jw_ratio_, __LINE__) = ::bench::AddRatio(label, slow, fast)
#define JW_BENCH_MAIN()                                 \
    int main(int argc, char** argv) {                   \
        return ::bench::RunWithRatios(argc, argv);      \
    }
