// The median wall time of a few runs of one operation, for the ratios a benchmark program prints.
#pragma once

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <vector>

/// The median of `times` runs of `run`, in milliseconds.
template <typename Run> double medianMs(Run run, int times)
{
    std::vector<double> samples;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}
