// The console table, plus each benchmark's median wall time over its repetitions, for the ratios a
// benchmark program prints at its end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    /// Milliseconds (the benchmarks' unit), keyed by function name.
    std::map<std::string, double> medians;

    [[nodiscard]] std::optional<double> find(const std::string &name) const
    {
        const auto it = medians.find(name);
        return it == medians.end() ? std::nullopt : std::optional<double>(it->second);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
