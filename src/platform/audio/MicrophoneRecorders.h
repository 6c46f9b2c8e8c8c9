// Which programs are recording from a microphone right now, as the sound server (PulseAudio, or
// PipeWire's PulseAudio service) lists its recording streams. Programs that open ALSA devices
// directly go unseen.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <chrono>

namespace MicrophoneRecorders {

/// One live recording stream.
struct Recorder {
    /// The recording process; 0 when the stream does not say.
    qint32 pid = 0;
    /// "application.id"; empty when absent.
    QString applicationId;
    /// "application.process.binary"; empty when absent.
    QString processBinary;
    friend bool operator==(const Recorder &, const Recorder &) = default;
};

/// The recording streams that are running (not corked) on a source that is not a sink's monitor.
/// Blocks for at most `timeout`; empty when there is no sound server or it does not answer. Safe on
/// any thread (each call has a connection of its own).
[[nodiscard]] QList<Recorder> list(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

} // namespace MicrophoneRecorders
