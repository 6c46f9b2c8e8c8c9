/*
 * Turns modifier-key events into push-to-talk recording and recognizes the paste shortcut.
 * handleDictationKey() tells press from release by the modifier flags, and m_activeKeyCode, set
 * from an accepted press until its release, ties the two together. The recording hooks run from
 * zero timers on a later event-loop turn, so the key handler returns first.
 */
#include "app/PushToTalk.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QTimer>

using namespace Qt::StringLiterals;

bool isPasteShortcut(quint64 modifierFlags, const QString &charactersIgnoringModifiers)
{
    if ((modifierFlags & KeyEventFlags::command) == 0
        || (modifierFlags & (KeyEventFlags::control | KeyEventFlags::option)) != 0)
        return false;
    // Shift is not excluded and case is folded, so Command+Shift+V counts as a paste too.
    return charactersIgnoringModifiers.toLower() == "v"_L1;
}

PushToTalk::PushToTalk(Settings &settings, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_hooks(std::move(hooks))
{
}

PushToTalk::HoldKey PushToTalk::holdKey(const QString &dictationHotkey)
{
    if (dictationHotkey == "rightCommand"_L1)
        return { 54, KeyEventFlags::command };
    if (dictationHotkey == "rightOption"_L1)
        return { 61, KeyEventFlags::option };
    // fn never reaches this computer's key events, so a stored "fn" (the old default), an absent
    // or an unknown value all mean right Control.
    return { 62, KeyEventFlags::control };
}

void PushToTalk::handleDictationKey(quint32 keyCode, quint64 modifierFlags)
{
    const HoldKey key = holdKey(m_settings.value(SettingsKeys::dictationHotkey));
    // During a hold the key that began it is matched, not the setting: if 61 is held and the
    // setting moves to 54, the release of 61 still gets through.
    if (keyCode != m_activeKeyCode.value_or(key.keyCode))
        return;
    const bool pressed = (modifierFlags & key.flag) != 0;
    if (!pressed) {
        if (m_activeKeyCode) {
            m_activeKeyCode.reset();
            QTimer::singleShot(0, this, [this] {
                if (m_hooks.stopRecording)
                    m_hooks.stopRecording();
            });
        }
        return;
    }
    // A repeated press during a hold starts no second recording.
    if (m_activeKeyCode)
        return;
    const bool askMode = m_settings.value(SettingsKeys::dictationAskModeEnabled);
    auto startRecording = [this, askMode] {
        QTimer::singleShot(0, this, [this, askMode] {
            if (m_hooks.startRecording)
                m_hooks.startRecording(askMode);
        });
    };
    if (m_hooks.panelVisible && m_hooks.panelVisible()) {
        m_activeKeyCode = keyCode;
        startRecording();
        return;
    }
    if (!askMode)
        return;
    // A missing hook counts as signed out. m_activeKeyCode stays empty here, so the release won't
    // stop a recording that never began.
    if (!m_hooks.isAuthenticated || !m_hooks.isAuthenticated()) {
        if (m_hooks.togglePanel)
            m_hooks.togglePanel(false); // shows the sign-in window
        return;
    }
    m_activeKeyCode = keyCode;
    if (m_hooks.togglePanel)
        m_hooks.togglePanel(true);
    startRecording();
}
