// What the panel shows of push-to-talk dictation: whether it records or transcribes, whether the
// words go out as a question, and the recent input levels.
#pragma once

#include <QList>
#include <QObject>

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

    /// The overlay's stop button: the recording ends. No clip is captured here, so nothing
    /// is transcribed.
    Q_INVOKABLE void stopRecording();

Q_SIGNALS:
    void changed();
    void audioLevelsChanged();

private:
    bool m_isRecording = false;
    bool m_isTranscribing = false;
    bool m_isAskSession = false;
    QList<double> m_audioLevels;
};
