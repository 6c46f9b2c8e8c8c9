// What the panel shows of push-to-talk dictation: whether it records or transcribes, whether the
// words go out as a question, and the recent input levels.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

/// @brief The dictation state the panel observes, main thread.
///
/// It records nothing itself: the push-to-talk controller publishes into it. Until one does, it
/// stays idle and the composers keep their input rows.
class DictationState : public QObject {
    Q_OBJECT
    /// The microphone records.
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    /// The recording is being turned into text.
    Q_PROPERTY(bool isTranscribing READ isTranscribing NOTIFY changed)
    /// The words will be sent as a question rather than typed into the field.
    Q_PROPERTY(bool isAskSession READ isAskSession NOTIFY changed)
    /// Recent input levels between 0 and 1, oldest first; one meter bar each.
    Q_PROPERTY(QList<double> audioLevels READ audioLevels NOTIFY audioLevelsChanged)
    /// The sentence about the last dictation that failed; empty without one.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY changed)

public:
    explicit DictationState(QObject *parent = nullptr);

    /// The application's instance.
    static DictationState &shared();

    [[nodiscard]] bool isRecording() const { return m_isRecording; }
    [[nodiscard]] bool isTranscribing() const { return m_isTranscribing; }
    [[nodiscard]] bool isAskSession() const { return m_isAskSession; }
    [[nodiscard]] const QList<double> &audioLevels() const { return m_audioLevels; }
    /// The active dictation (recording or transcribing) panels fade their input rows for.
    [[nodiscard]] bool isActive() const { return m_isRecording || m_isTranscribing; }

    /// What the controller publishes.
    void setRecording(bool recording, bool askSession);
    void setTranscribing(bool transcribing);
    void setAudioLevels(QList<double> levels);
    void setLastError(std::optional<QString> error);
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] QString lastErrorText() const { return m_lastError.value_or(QString()); }

    /// What the overlay's stop button and a dismissed error call on the controller.
    void setStopHandler(std::function<void()> stop) { m_stop = std::move(stop); }
    void setErrorClearer(std::function<void()> clear) { m_clearError = std::move(clear); }
    void setToggleHandler(std::function<void()> toggle) { m_toggle = std::move(toggle); }
    /// Whether a transcription route exists now (asked each time the button is drawn).
    void setRouteProbe(std::function<bool()> probe) { m_routeProbe = std::move(probe); }

    /// The Dictate button: stops while recording, else starts unless transcribing.
    Q_INVOKABLE void toggleRecording();
    /// The Dictate button's look: title, enabled, showsSpinner, symbol, pulses and its colour.
    Q_INVOKABLE QVariantMap dictateButton() const;

    /// The overlay's stop button: the controller ends the recording and transcribes it; without
    /// a controller the recording look just ends.
    Q_INVOKABLE void stopRecording();
    /// The error was dismissed.
    Q_INVOKABLE void clearLastError();

Q_SIGNALS:
    void changed();
    void audioLevelsChanged();

private:
    bool m_isRecording = false;
    bool m_isTranscribing = false;
    bool m_isAskSession = false;
    QList<double> m_audioLevels;
    std::optional<QString> m_lastError;
    std::function<void()> m_stop;
    std::function<void()> m_clearError;
    std::function<void()> m_toggle;
    std::function<bool()> m_routeProbe;
};
