#pragma once
// A benchmark binary's start: the benchmarks its arguments select, run with the console flushed after
// them, so that the figure lines printed next come last.
#include <benchmark/benchmark.h>

#include <cstdio>

namespace bench {

// False when an argument is not Google Benchmark's; reporter: nullptr for the console's.
inline bool RunAll(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    return true;
}

} // namespace bench
