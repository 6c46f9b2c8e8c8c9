// The console table, plus the best time per iteration of each benchmark over its repetitions, for
// the ratios a benchmark program prints at its end.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    enum class Time { cpu, real };

    explicit BestTimeReporter(Time time = Time::cpu)
        : m_time(time)
    {
    }

    /// Seconds per iteration, keyed "function" or, for a benchmark with arguments, "function/args".
    std::map<std::string, double> best;

    [[nodiscard]] std::optional<double> find(const std::string &key) const
    {
        const auto it = best.find(key);
        return it == best.end() ? std::nullopt : std::optional<double>(it->second);
    }

    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double total = m_time == Time::cpu ? run.cpu_accumulated_time : run.real_accumulated_time;
            const double seconds = total / double(run.iterations);
            const std::string key
                = run.run_name.function_name + (run.run_name.args.empty() ? std::string() : "/" + run.run_name.args);
            const auto [entry, added] = best.try_emplace(key, seconds);
            if (!added)
                entry->second = std::min(entry->second, seconds);
        }
    }

private:
    Time m_time;
};
