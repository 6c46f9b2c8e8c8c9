/*
 * Turns captured sample blocks into mono and measures their loudness for the meter, with plain
 * functions that keep no state. The sample buffer below them gathers mono blocks under one lock
 * until they are taken out together with their rate.
 */
#include "dictation/DictationAudio.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace DictationAudio {

QList<double> silentMeter()
{
    return QList<double>(meterBarCount, silentBar);
}

double barValue(double decibels)
{
    // At -26 dB this is 0.5 and the bar is about 0.65; -52 dB and below gives 0.12, 0 dB and above
    // gives 1.
    const double normalized = std::clamp((decibels + 52.0) / 52.0, 0.0, 1.0);
    return std::pow(normalized, 0.72) * 0.88 + silentBar;
}

double decibelsOfLevel(float level)
{
    return level > 0 ? 20.0 * std::log10(double(level)) : -160.0;
}

QList<double> shifted(QList<double> meter, double bar)
{
    if (!meter.isEmpty())
        meter.removeFirst();
    meter.append(bar);
    return meter;
}

std::vector<float> mixToMono(std::span<const float> data, int channels, std::size_t frames, bool interleaved)
{
    std::vector<float> mono(frames, 0.0F);
    // Too little data for the frame count gives silence of the full length, and the loops below
    // never index past the end.
    if (channels <= 0 || data.size() < frames * std::size_t(channels))
        return mono;
    if (channels == 1) {
        std::copy_n(data.begin(), frames, mono.begin());
        return mono;
    }
    const float scale = 1.0F / float(channels);
    for (int c = 0; c < channels; ++c) {
        for (std::size_t f = 0; f < frames; ++f) {
            const std::size_t at = interleaved ? f * std::size_t(channels) + std::size_t(c) : std::size_t(c) * frames + f;
            mono[f] += data[at] * scale;
        }
    }
    return mono;
}

float meanSquare(std::span<const float> samples)
{
    if (samples.empty())
        return 0;
    const double sum = std::accumulate(
        samples.begin(), samples.end(), 0.0, [](double acc, float s) { return acc + double(s) * double(s); });
    return float(sum / double(samples.size()));
}

bool isLongEnough(std::size_t count, double rate)
{
    // At 48000 Hz, 14400 samples just pass. The rate check comes first because the rate is 0 when
    // no block arrived.
    return rate > 0 && double(count) / rate >= shortestClipSeconds;
}

} // namespace DictationAudio

void DictationSampleBuffer::reserveMinute(double rate)
{
    const std::lock_guard guard(m_lock);
    if (rate > 0)
        m_samples.reserve(std::size_t(rate) * 60);
}

void DictationSampleBuffer::append(std::vector<float> block, double rate)
{
    if (block.empty())
        return;
    // Measured before the lock is taken, so the other thread waits only for the copy.
    const float level = std::sqrt(DictationAudio::meanSquare(block));
    const std::lock_guard guard(m_lock);
    if (rate != m_rate) {
        m_samples.clear(); // another device: what came before is at another rate
        m_rate = rate;
    }
    m_samples.insert(m_samples.end(), block.begin(), block.end());
    m_level = level;
}

float DictationSampleBuffer::level() const
{
    const std::lock_guard guard(m_lock);
    return m_level;
}

DictationSampleBuffer::Recording DictationSampleBuffer::take()
{
    const std::lock_guard guard(m_lock);
    Recording out { std::move(m_samples), m_rate };
    // A moved-from vector has no guaranteed contents, so it is reset explicitly; the rate and
    // level stay as they were.
    m_samples = {};
    return out;
}
