// The arithmetic of dictation audio: mixing captured buffers to mono, their level, the meter bars,
// and the collected samples of a live capture.
#pragma once

#include <QList>

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace DictationAudio {

/// Bars in the meter, and the value of a silent one.
inline constexpr int meterBarCount = 9;
inline constexpr double silentBar = 0.12;
/// The shortest clip worth transcribing, in seconds.
inline constexpr double shortestClipSeconds = 0.3;

/// Nine silent bars.
[[nodiscard]] QList<double> silentMeter();
/// A level reading in dBFS as a bar: clamp((dB + 52) / 52, 0, 1)^0.72 * 0.88 + 0.12.
[[nodiscard]] double barValue(double decibels);
/// The reading of a root-mean-square amplitude: 20 log10(level), -160 for silence.
[[nodiscard]] double decibelsOfLevel(float level);
/// The meter with its first bar dropped and `bar` appended.
[[nodiscard]] QList<double> shifted(QList<double> meter, double bar);

/// Mono samples of `frames` frames of `channels` channels: each the mean of its frame's channels.
/// Interleaved data has channel c at element c and then every `channels` elements; planar data
/// is channel after channel.
[[nodiscard]] std::vector<float> mixToMono(std::span<const float> data, int channels, std::size_t frames, bool interleaved);
/// The mean of the squares of the samples; 0 for none.
[[nodiscard]] float meanSquare(std::span<const float> samples);

/// Whether a clip of `count` samples at `rate` is long enough to transcribe.
[[nodiscard]] bool isLongEnough(std::size_t count, double rate);

} // namespace DictationAudio

/// @brief The samples a live capture collected, shared by the audio thread and the main thread.
///
/// Each member takes the lock for its own reads and writes only.
class DictationSampleBuffer {
public:
    struct Recording {
        std::vector<float> samples;
        double sampleRate = 0;
    };

    /// Reserves room for a minute at `rate`.
    void reserveMinute(double rate);
    /// Appends one mono block at `rate`; a rate different from the one collected so far drops
    /// what came before. Sets the level to the block's root mean square.
    void append(std::vector<float> block, double rate);
    /// The latest block's root-mean-square amplitude (0 before any).
    [[nodiscard]] float level() const;
    /// What was collected, and its rate (0 when no block arrived).
    [[nodiscard]] Recording take();

private:
    mutable std::mutex m_lock;
    std::vector<float> m_samples;
    double m_rate = 0;
    float m_level = 0;
};
