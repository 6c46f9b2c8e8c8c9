// Dictation transcribed on this computer by the on-device speech model.
#pragma once

#include "base/async/OneShot.h"
#include "base/async/TaskHandle.h"
#include "dictation/SpeechRecognizer.h"
#include "models/local/ModelHubClient.h"

#include <QCoroTask>
#include <QLocale>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <vector>

class Clock;
class SerialExecutor;

/// @brief A transcriber failure with its sentence for the user.
class LocalTranscriberError : public std::runtime_error {
public:
    enum class Kind { unsupportedHardware, empty };
    explicit LocalTranscriberError(Kind kind);
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

/// @brief Owns the one loaded speech recognizer: downloads and loads the model at first use (one
/// load however many callers ask), keeps it while dictation is in use, releases it 180 seconds
/// after the last transcription began, removes the model on request and keeps
/// "localDictationInstalled" in step with the disk.
///
/// Call every member on the main thread; downloads and recognition run elsewhere. A recognition
/// under way keeps its recognizer even when it is unloaded meanwhile.
class LocalTranscriber {
public:
    using Progress = ModelHubClient::Progress;
    using Recognizer = std::shared_ptr<SpeechRecognizer>;

    /// What the model is taken from; tests point these at a tiny model and a manual clock.
    struct Options {
        Clock *clock = nullptr; ///< null: the system clock
        QString hubCacheRoot; ///< empty: ModelHubCache::defaultRoot()
        std::optional<LocalSpeechModel> model; ///< none: LocalSpeechModel::parakeet()
        std::function<QLocale()> locale; ///< null: the system locale
    };

    LocalTranscriber();
    explicit LocalTranscriber(Options options);
    ~LocalTranscriber();
    LocalTranscriber(const LocalTranscriber &) = delete;
    LocalTranscriber &operator=(const LocalTranscriber &) = delete;

    /// The process-wide instance, made on first use with nothing loaded.
    [[nodiscard]] static LocalTranscriber &shared();

    /// Whether this computer can run the on-device model (the runtime is in this build, reports
    /// its pinned release, and the processor is 64-bit x86). The first call opens the runtime.
    [[nodiscard]] static bool supported();
    /// Whether this build has the runtime and the processor is 64-bit x86: supported() short of
    /// opening the runtime and asking its release.
    [[nodiscard]] static bool builtForThisMachine();

    /// Downloads and loads the model, then records "localDictationInstalled". No idle unload is
    /// scheduled. Throws on failure, leaving the flag as it was.
    QCoro::Task<void> install(Progress progress = {});
    /// Clears the flag, unloads and deletes the model's files. Failures are only logged.
    void remove();
    /// The trimmed text of mono samples at `sampleRate` Hz. Throws LocalTranscriberError::empty
    /// when nothing was heard, and load or recognition failures unchanged. The samples are
    /// converted to the model's rate before this returns: the clip is read where it is, not copied.
    QCoro::Task<QString> transcribe(const std::vector<float> &samples, double sampleRate);
    /// The same for a recorded audio file.
    QCoro::Task<QString> transcribeFile(QString path);
    /// The loaded recognizer, loading it first when needed (joining a load under way).
    QCoro::Task<Recognizer> ensureLoaded(Progress progress = {});
    /// Starts (or restarts) the idle count: the recognizer is released 180 seconds from now.
    void scheduleUnload();
    /// Releases the recognizer now and cancels a load under way.
    void unload();

    /// Whether every file of the model is on disk for the revision it was downloaded at.
    [[nodiscard]] bool modelFilesComplete() const;
    /// Sets "localDictationInstalled" to what is on disk, logging only a change.
    void reconcileInstalledFlag() const;

    [[nodiscard]] bool isLoaded() const { return bool(m_recognizer); }
    [[nodiscard]] bool isLoading() const { return bool(m_loading); }
    [[nodiscard]] bool unloadPending() const { return m_unloadTask.isRunning(); }

    /// The two-letter language of `locale` when the model knows it, else none.
    [[nodiscard]] static std::optional<QString> languageHint(const QLocale &locale);

    static constexpr std::chrono::seconds idleUnloadDelay { 180 };
    /// Clips shorter than this many 16 kHz samples (0.3 s) are padded with silence.
    static constexpr std::size_t minimumSamples = 4800;

private:
    struct Load {
        std::stop_source stop;
        std::vector<OneShot<Recognizer>> joined;
    };
    QCoro::Task<Recognizer> runLoad(std::shared_ptr<Load> load, Progress progress);
    /// transcribe() once the clip is at the model's rate; none when it could not be converted.
    QCoro::Task<QString> transcribeAtModelRate(std::optional<std::vector<float>> samples16k);
    QCoro::Task<QString> recognize(Recognizer recognizer, std::vector<float> samples16k);
    [[nodiscard]] LocalSpeechModel model() const;
    [[nodiscard]] QString cacheRoot() const;
    [[nodiscard]] QString finish(const QString &text) const;

    Options m_options;
    Clock *m_clock;
    std::unique_ptr<SerialExecutor> m_executor;
    Recognizer m_recognizer;
    std::shared_ptr<Load> m_loading;
    TaskHandle m_unloadTask;
    /// Expires with this object; the idle timer and a load in flight hold it weakly.
    std::shared_ptr<LocalTranscriber *> m_self;
};
