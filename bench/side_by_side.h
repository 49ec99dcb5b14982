#pragma once
// Speed targets as ratios: both sides of a comparison are measured in the
// same run (processor time of the measuring thread, so that other work on
// a busy machine counts against neither), and the ratios are printed once
// the benchmarks are done.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace side_by_side {

// Runs the program's benchmarks as asked on the command line; false when
// it holds arguments Google Benchmark does not know.
inline bool RunBenchmarks(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

// One frame at 60 frames a second.
constexpr double kFrameSeconds = 0.0167;

struct Comparison {
    const char* what;
    double fastSeconds = 0, slowSeconds = 0;
    double target = 0;  // 0: no target, the ratio is only reported
    std::string note;
};

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One side of a comparison: its processor time per iteration.
template <class Work>
void Measure(benchmark::State& state, double* secondsPerIteration, Work work) {
    double total = 0;
    for (auto _ : state) {
        const double a = ThreadSeconds();
        work();
        total += ThreadSeconds() - a;
    }
    *secondsPerIteration = total / static_cast<double>(state.iterations());
    state.counters["cpu_us"] = *secondsPerIteration * 1e6;
}

template <size_t N>
void PrintRatios(const char* title, const Comparison (&results)[N]) {
    std::printf("\n%s, both sides measured in this run (processor time):\n", title);
    for (const Comparison& c : results) {
        if (c.fastSeconds <= 0 || c.slowSeconds <= 0) continue;
        const double ratio = c.slowSeconds / c.fastSeconds;
        std::printf("  %-42s %8.1f x faster", c.what, ratio);
        if (c.target > 0) std::printf("  (target %.0f x: %s)", c.target, ratio >= c.target ? "met" : "NOT MET");
        if (!c.note.empty()) std::printf("  [%s]", c.note.c_str());
        std::printf("\n");
    }
}

// "what: x % of a 16.7 ms frame", with its target (a share; 0: none).
inline void PrintFrameShare(const char* what, double seconds, double target) {
    const double share = seconds / kFrameSeconds;
    std::printf("  %-58s %7.3f %% of a 16.7 ms frame", what, share * 100.0);
    if (target > 0) std::printf("  (target under %g %%: %s)", target * 100.0, share < target ? "met" : "NOT MET");
    std::printf("\n");
}

// How much the cost per item grows from the small case to the large one.
inline void PrintGrowth(const char* what, double perItemSmall, double perItemLarge, double target) {
    const double ratio = perItemLarge / perItemSmall;
    std::printf("  %-58s %7.2f x per item  (target at most %.1f x: %s)\n", what, ratio, target,
                ratio <= target ? "met" : "NOT MET");
}

}  // namespace side_by_side
