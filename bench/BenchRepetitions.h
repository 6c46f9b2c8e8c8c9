// Repetitions asked for on the command line win over those a benchmark builds in: the library lets
// a benchmark's own Repetitions() override its --benchmark_repetitions flag.
#pragma once

#include <charconv>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace BenchRepetitions {

/// `builtIn`, unless the program was started with --benchmark_repetitions=N (N at least 1; the
/// last one given counts): then N. Read from the process's own command line, so it also serves
/// benchmarks registered before main runs.
inline int orCommandLine(int builtIn)
{
    static const std::optional<int> given = []() -> std::optional<int> {
        constexpr std::string_view flag = "--benchmark_repetitions=";
        std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
        std::optional<int> value;
        std::string argument;
        while (std::getline(commandLine, argument, '\0')) {
            if (!argument.starts_with(flag))
                continue;
            const std::string_view digits = std::string_view(argument).substr(flag.size());
            int n = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (error == std::errc() && end == digits.data() + digits.size() && n >= 1)
                value = n;
        }
        return value;
    }();
    return given.value_or(builtIn);
}

} // namespace BenchRepetitions
