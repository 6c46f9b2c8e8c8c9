// Audio as the on-device speech model takes it: 16 kHz mono float samples.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace SpeechAudio {

inline constexpr int modelRate = 16000;

/// `samples` at `sampleRate` Hz resampled to 16 kHz: empty stays empty, 16 kHz comes back
/// unchanged. Nothing for a rate that is not a positive finite number or a resampler failure.
[[nodiscard]] std::optional<std::vector<float>> toModelRate(const std::vector<float> &samples, double sampleRate);

/// Every audio frame of the file at `path` (any format FFmpeg reads), mixed to mono at 16 kHz.
/// Nothing when the file cannot be read or holds no audio stream. Blocking.
[[nodiscard]] std::optional<std::vector<float>> readFile(const QString &path);

} // namespace SpeechAudio
