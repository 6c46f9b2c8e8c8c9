// The microphone while a dictation records: the default input through Qt Multimedia, on a
// worker thread, collected as mono samples (on-device route) or encoded into a clip file (cloud
// routes).
#pragma once

#include "dictation/DictationAudio.h"
#include "dictation/DictationManager.h"

#include <QString>

#include <functional>
#include <memory>

class QThread;

/// @brief One capture of the default input, used once.
///
/// The input delivers float samples at the device's own rate in buffers of 2048 frames; each is
/// mixed to mono, measured, and kept or encoded on the worker thread. finish() stops the input and
/// hands over the clip; the clip is none below 0.3 s (a short file is deleted at once).
class DictationAudioCapture final : public DictationManager::Capture {
public:
    enum class Form { samples, file };

    /// "No microphone is available".
    [[nodiscard]] static QString noInputDeviceText();

    /// Opens the default input for `form`. On failure: null and the text to show. `engineFailed`
    /// is called on the main thread when the input stops with an error after it started.
    [[nodiscard]] static DictationManager::CaptureResult start(
        Form form, std::function<void(const QString &description, const DictationManager::Capture *)> engineFailed = {});

    /// The capture a route takes: samples on the local route (a file when the input cannot give
    /// samples), a file on the cloud routes.
    [[nodiscard]] static DictationManager::CaptureResult forRoute(DictationManager::Route route,
        std::function<void(const QString &description, const DictationManager::Capture *)> engineFailed = {});

    ~DictationAudioCapture() override;

    [[nodiscard]] std::optional<double> levelDecibels() const override;
    std::optional<DictationManager::Clip> finish() override;

    /// The sample rate the input delivers.
    [[nodiscard]] double inputRate() const;

    struct Worker;

private:
    DictationAudioCapture() = default;

    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr; ///< lives on m_thread
    bool m_finished = false;
};
