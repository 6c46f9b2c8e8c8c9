/*
 * Stores the published dictation values and signals only real changes, so publishing the same
 * value again does not disturb observers.
 */
#include "panel/DictationState.h"

DictationState::DictationState(QObject *parent)
    : QObject(parent)
{
}

DictationState &DictationState::shared()
{
    // Never deleted, so it does not depend on the order in which statics are destroyed at exit.
    static DictationState *instance = new DictationState;
    return *instance;
}

void DictationState::setRecording(bool recording, bool askSession)
{
    if (recording == m_isRecording && askSession == m_isAskSession)
        return;
    m_isRecording = recording;
    m_isAskSession = askSession;
    Q_EMIT changed();
}

void DictationState::setTranscribing(bool transcribing)
{
    if (transcribing == m_isTranscribing)
        return;
    m_isTranscribing = transcribing;
    Q_EMIT changed();
}

void DictationState::setAudioLevels(QList<double> levels)
{
    if (levels == m_audioLevels)
        return;
    m_audioLevels = std::move(levels);
    Q_EMIT audioLevelsChanged();
}

void DictationState::stopRecording()
{
    // Keeps the ask flag as it is, so a call while nothing records emits nothing.
    setRecording(false, m_isAskSession);
}
