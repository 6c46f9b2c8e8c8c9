// Encodes dictation audio while it is recorded: AAC-LC, 16 kHz, mono, in an .m4a file.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>

/// @brief One clip file being written (one thread at a time).
///
/// Takes mono float samples at the capture's rate, resamples them to 16 kHz and encodes them as
/// they come; finish() flushes and closes the file.
class DictationClipEncoder {
public:
    static constexpr int outputRate = 16000;

    /// Opens `path` (which must exist, made private by the caller) for a capture at `inputRate`.
    /// Null, with `error` set, when the encoder or the file cannot be opened.
    [[nodiscard]] static std::unique_ptr<DictationClipEncoder> open(const QString &path, int inputRate, QString &error);
    ~DictationClipEncoder();
    DictationClipEncoder(const DictationClipEncoder &) = delete;
    DictationClipEncoder &operator=(const DictationClipEncoder &) = delete;

    /// Encodes the samples; false once writing failed.
    bool write(std::span<const float> mono);
    /// Flushes everything and writes the file's index; false when that failed.
    bool finish();
    /// Seconds recorded: samples handed to the encoder at 16 kHz / 16000.
    [[nodiscard]] double seconds() const;

private:
    struct Codec;
    explicit DictationClipEncoder(std::unique_ptr<Codec> codec);
    bool encodeQueued(bool flushing);

    std::unique_ptr<Codec> m_codec;
    std::int64_t m_written = 0;
    bool m_failed = false;
    bool m_finished = false;
};
