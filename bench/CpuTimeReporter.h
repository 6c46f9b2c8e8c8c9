// The console table, plus each benchmark's CPU time, for the ratio a benchmark program prints at
// its end (benchmarks run once, without repetitions).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CpuTimeReporter : public benchmark::ConsoleReporter {
public:
    /// In each benchmark's own time unit, keyed by the benchmark's full name. CPU time of the one
    /// thread that works: on a loaded machine wall time mostly counts waits for a core.
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
