// Wall time and whole-number options for the benchmark programs that time their own runs (no
// benchmark library: each run is a large fixture built once).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

using BenchClock = std::chrono::steady_clock;

/// Milliseconds from `start` to now.
inline double msSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

/// The number after `name` on the command line (at least 1), or `fallback` when it is not there.
inline int option(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}
