// The console table, plus each benchmark's median wall time over its repetitions, for the ratios a
// benchmark program prints at its end; and the start of such a program's main.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    enum class Key {
        function, ///< "function"
        withArgs, ///< "function", or "function/args" for a benchmark with arguments
    };

    explicit MedianReporter(Key key = Key::function)
        : m_key(key)
    {
    }

    /// In each benchmark's own time unit (its Unit()), keyed as the constructor chose.
    std::map<std::string, double> medians;

    [[nodiscard]] std::optional<double> find(const std::string &name) const
    {
        const auto it = medians.find(name);
        return it == medians.end() ? std::nullopt : std::optional<double>(it->second);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || run.error_occurred)
                continue;
            const std::string &args = run.run_name.args;
            const std::string key = m_key == Key::withArgs && !args.empty()
                ? run.run_name.function_name + "/" + args
                : run.run_name.function_name;
            medians[key] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    Key m_key;
};

namespace BenchMain {

enum class Interleaving {
    off,
    /// Repetitions of the benchmarks run in a random order, so a change in machine load touches them alike.
    random,
};

/// Reads the command line, runs the benchmarks it selects through `reporter` and shuts the library
/// down. False, with the reason printed, when the command line holds an argument the library does
/// not know.
inline bool runBenchmarks(int argc, char **argv, benchmark::BenchmarkReporter &reporter,
    Interleaving interleaving = Interleaving::off)
{
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (interleaving == Interleaving::random)
        arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

} // namespace BenchMain
