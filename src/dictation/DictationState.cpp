/*
 * Holds the dictation state that the panel draws and passes the panel's actions on to handlers set
 * from outside. Each setter drops a value equal to the current one, so a signal means a real
 * change. Levels have their own signal, so a moving meter does not make readers of the other
 * properties update.
 */
#include "dictation/DictationState.h"

#include "dictation/DictateButton.h"

#include <QColor>

using namespace Qt::StringLiterals;

DictationState::DictationState(QObject *parent)
    : QObject(parent)
{
}

DictationState &DictationState::shared()
{
    static DictationState *instance = new DictationState;
    return *instance;
}

void DictationState::setRecording(bool recording, bool askSession)
{
    // The two flags are compared and set together: going from idle to an ask recording emits
    // changed() once, with both already in place.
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

void DictationState::setLastError(std::optional<QString> error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    Q_EMIT changed();
}

void DictationState::stopRecording()
{
    // With a handler set, nothing changes here; the flags follow when the controller publishes
    // them.
    if (m_stop) {
        m_stop();
        return;
    }
    setRecording(false, m_isAskSession);
}

void DictationState::clearLastError()
{
    if (m_clearError)
        m_clearError();
    else
        setLastError(std::nullopt);
}

void DictationState::toggleRecording()
{
    if (m_toggle)
        m_toggle();
}

QVariantMap DictationState::dictateButton() const
{
    // Without a probe the button is drawn as having no route.
    const bool hasRoute = m_routeProbe && m_routeProbe();
    const DictationButton::DictateButton b = DictationButton::dictateButton(m_isRecording, m_isTranscribing, hasRoute);
    return {
        { u"title"_s, b.title },
        { u"enabled"_s, b.enabled },
        { u"showsSpinner"_s, b.showsSpinner },
        { u"symbol"_s, b.symbol },
        { u"pulses"_s, b.pulses },
        { u"color"_s, QColor::fromRgbF(float(b.red), float(b.green), float(b.blue), float(b.opacity)) },
    };
}
