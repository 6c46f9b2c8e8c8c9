// Push-to-talk dictation: the microphone while the key is held, the route to a transcriber, the
// clean-up, and the words written into the panel's composer (or sent as a question).
#pragma once

#include "base/async/RunningTasks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LocalTranscriber;

class DictationState;

/// @brief The controller of dictation (main thread), publishing into the panel's DictationState.
///
/// A dictation reads its route afresh (on-device model present, else an OpenAI key, else a
/// signed-in account), records while the key is held, transcribes the clip, cleans the text and
/// writes the composer field; in ask mode it then sends it. Each dictation carries a generation
/// number, so the late end of an earlier one never clears the flags of a newer one.
class DictationManager : public QObject {
    Q_OBJECT

public:
    enum class Route { local, byoKey, managed };
    enum class MicrophoneStatus { notDetermined, restricted, denied, authorized };

    /// What a finished capture hands on: live samples, or a recorded file (deleted once used).
    struct Clip {
        std::vector<float> samples;
        double sampleRate = 0;
        QString filePath; ///< set for a file clip
        [[nodiscard]] bool isFile() const { return !filePath.isEmpty(); }
    };

    /// @brief A capture in progress.
    class Capture {
    public:
        virtual ~Capture() = default;
        /// The input level now in dBFS; none when there is no reading.
        [[nodiscard]] virtual std::optional<double> levelDecibels() const = 0;
        /// Ends the capture: its clip, or none when it is too short (a short file is deleted).
        virtual std::optional<Clip> finish() = 0;
    };
    /// A capture, or the failure text to show (which may be empty).
    struct CaptureResult {
        std::unique_ptr<Capture> capture;
        QString failure;
    };

    /// What the manager works with; tests replace parts, the rest defaults to the real thing.
    struct Hooks {
        std::function<MicrophoneStatus()> microphoneStatus; ///< null: authorized
        /// Shows the system prompt; answers granted or not, on the main thread.
        std::function<void(std::function<void(bool)>)> requestMicrophone;
        /// Whether the on-device speech model is complete on disk; null: the transcriber's answer
        /// (false where this computer cannot run it).
        std::function<bool()> localModelComplete;
        /// The on-device transcriber; null: LocalTranscriber::shared().
        LocalTranscriber *localTranscriber = nullptr;
        std::function<bool()> isAuthenticated; ///< null: the shared account token provider
        std::function<QString()> query;
        std::function<void(const QString &)> setQuery;
        /// Drops a screen suggestion still being worked out for the panel.
        std::function<void()> dropDetectedIntent;
        std::function<void()> send;
        /// null: the default input, live on the local route, into a clip file on the cloud routes.
        std::function<CaptureResult(Route)> makeCapture;
        /// null: the on-device transcriber or the cloud client by route.
        std::function<QCoro::Task<QString>(Clip, Route)> transcribe;
        /// null: DictationSmartCleanup::rewrite.
        std::function<QCoro::Task<QString>(QString, Route)> smartCleanup;
        /// null: loads the on-device models ahead on the local route.
        std::function<void(Route)> warmUp;
    };

    explicit DictationManager(Hooks hooks, DictationState *state = nullptr, QObject *parent = nullptr);
    ~DictationManager() override;

    /// The application's instance, publishing into DictationState::shared(); its composer hooks
    /// are set by the shell with setComposerHooks().
    static DictationManager &shared();
    /// Installs the composer side (query, send, intent) of the hooks.
    void setComposerHooks(std::function<QString()> query, std::function<void(const QString &)> setQuery,
        std::function<void()> dropDetectedIntent, std::function<void()> send);

    /// Begins a push-to-talk unless one records or transcribes.
    void start(bool askSession);
    /// Ends the capture and transcribes it.
    void stop();
    /// The Dictate button: stop while recording; otherwise, unless transcribing, start typing.
    void toggle();
    /// The route a dictation would take now; none without any.
    [[nodiscard]] std::optional<Route> availableRoute() const;
    /// The live capture's engine did not start.
    void engineStartFailed(const QString &description, const Capture *capture);
    /// One meter step (run every 40 ms while recording).
    void meterTick();

    /// The composer text for a dictated `text`: the text at recording start, trimmed, one space
    /// and `text`; `text` alone when that was blank.
    [[nodiscard]] QString composedText(const QString &text) const;
    [[nodiscard]] static QString composedText(const QString &baseText, const QString &text);

    [[nodiscard]] bool isRecording() const { return m_isRecording; }
    [[nodiscard]] bool isTranscribing() const { return m_isTranscribing; }
    [[nodiscard]] bool isAskSession() const { return m_isAskSession; }
    [[nodiscard]] const QList<double> &audioLevels() const { return m_audioLevels; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] Route activeRoute() const { return m_activeRoute; }
    /// Resumes once every transcription started so far has ended (tests).
    [[nodiscard]] QCoro::Task<void> idle() const { return m_tasks.idle(); }

    /// The message shown when no route exists.
    [[nodiscard]] static QString noRouteText();

Q_SIGNALS:
    void changed();

private:
    void permissionAnswered(bool granted, quint64 generation);
    void beginCapture();
    void startMetering();
    void stopMetering();
    /// One clip on its way to the field, with what was read when the key was released.
    struct Transcription {
        Clip clip;
        Route route;
        bool smartCleanup;
        bool ask;
        quint64 generation;
        QString baseText;
    };
    QCoro::Task<void> transcribe(Transcription job);
    bool insertTranscript(const QString &baseText, const QString &text);
    void applyCleanup(const QString &baseText, const QString &written, const QString &rewrite);
    void endTranscription(const Clip &clip, quint64 generation);
    void setError(std::optional<QString> error);
    void publish();

    Hooks m_hooks;
    QPointer<DictationState> m_state;
    bool m_isRecording = false;
    bool m_isTranscribing = false;
    QList<double> m_audioLevels;
    bool m_isAskSession = false;
    std::optional<QString> m_lastError;
    std::unique_ptr<Capture> m_capture;
    QTimer m_meter;
    bool m_recordingRequested = false;
    QString m_baseText;
    [[nodiscard]] LocalTranscriber &localTranscriber() const;

    Route m_activeRoute = Route::managed;
    /// Counts dictations; a transcription only clears the flags while it is still the newest.
    quint64 m_generation = 0;
    RunningTasks m_tasks;
};
