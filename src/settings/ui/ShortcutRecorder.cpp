/*
 * Records a key combination or a letter by filtering the whole application's key events between
 * toggleRecording() and stopRecording(). eventFilter() sorts each key into modifier, Escape,
 * commit or refusal; a commit stops recording and then signals, a refusal goes to flashInvalid().
 * The commit signals don't touch the stored code, mask or letter: the idle label changes only when
 * the owner writes them back through the setters. One signal, stateChanged, serves all the
 * properties, so each emission refreshes every binding.
 */
#include "settings/ui/ShortcutRecorder.h"

#include "base/async/Clock.h"
#include "settings/SettingsHotkeys.h"
#include "settings/ShortcutDisplay.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Keys that can't end a recording by themselves; they only change what is held.
bool recorderIsModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta
        || key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr;
}

// The mask held after a modifier key went down or up: the event reports the state before the
// change on X, so the key's own bit is added or removed.
quint32 recorderModifiersAfter(const QKeyEvent *event)
{
    quint32 mask = SettingsHotkeys::storedModifiers(event->modifiers());
    quint32 bit = 0;
    switch (event->key()) {
    case Qt::Key_Control:
        bit = 4096;
        break;
    case Qt::Key_Alt:
        bit = 2048;
        break;
    case Qt::Key_Shift:
        bit = 512;
        break;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        bit = 256;
        break;
    // AltGr ends here: it counts as a modifier key but has no bit, so the mask stays as the event
    // reports it.
    default:
        break;
    }
    // With 4096 reported, pressing Shift gives 4096 | 512 = 4608; releasing Control from 4608
    // leaves 512. Where the event already includes the change, the step alters nothing.
    if (event->type() == QEvent::KeyPress)
        mask |= bit;
    else
        mask &= ~bit;
    return mask;
}

} // namespace

ShortcutRecorder::ShortcutRecorder(QObject *parent)
    : QObject(parent)
{
}

ShortcutRecorder::~ShortcutRecorder()
{
    *m_alive = false;
    // The application object may already be gone at shutdown. The flag cleared above tells a flash
    // still sleeping not to touch this object.
    if (m_monitorInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void ShortcutRecorder::setLetterMode(bool letterMode)
{
    // Equal values are ignored, here and in the other setters, so a binding that writes back the
    // same value sets off no further updates.
    if (letterMode == m_letterMode)
        return;
    m_letterMode = letterMode;
    Q_EMIT stateChanged();
}

void ShortcutRecorder::setKeyCode(quint32 code)
{
    if (code == m_keyCode)
        return;
    m_keyCode = code;
    Q_EMIT stateChanged();
}

void ShortcutRecorder::setModifiers(quint32 modifiers)
{
    if (modifiers == m_modifiers)
        return;
    m_modifiers = modifiers;
    Q_EMIT stateChanged();
}

void ShortcutRecorder::setLetter(const QString &letter)
{
    if (letter == m_letter)
        return;
    m_letter = letter;
    Q_EMIT stateChanged();
}

QString ShortcutRecorder::labelText() const
{
    if (m_letterMode) {
        if (!m_isRecording)
            return ShortcutDisplay::commandLetterText(m_letter);
        return m_invalidAttempt ? u"Ctrl+ A\u2013Z"_s : u"Ctrl+ \u2026"_s;
    }
    if (!m_isRecording)
        return ShortcutDisplay::shortcutText(m_keyCode, m_modifiers);
    // A refusal hides the held modifiers until the flash ends. It is looked at only while
    // recording, so a flash that outlasts the recording leaves the idle label alone.
    if (m_invalidAttempt)
        return u"Add Ctrl, Alt or Super"_s;
    if (m_liveModifiers != 0)
        return ShortcutDisplay::modifierGlyphs(m_liveModifiers) + u"\u2026"_s;
    return u"Type shortcut\u2026"_s;
}

QString ShortcutRecorder::toolTip() const
{
    if (m_letterMode)
        return m_isRecording ? u"Type a letter (Esc to cancel)"_s : u"Click to set a letter"_s;
    return m_isRecording ? u"Press Escape to cancel"_s : u"Click to record a new shortcut"_s;
}

QString ShortcutRecorder::accessibleName() const
{
    if (m_isRecording)
        return u"Recording shortcut"_s;
    return u"Shortcut "_s
        + (m_letterMode ? ShortcutDisplay::commandLetterText(m_letter)
                                  : ShortcutDisplay::shortcutText(m_keyCode, m_modifiers));
}

QString ShortcutRecorder::accessibleDescription() const
{
    if (m_isRecording) {
        return m_letterMode ? u"Type a letter. Press Escape to cancel."_s
                                      : u"Press a key with Ctrl, Alt or Super. Press Escape to cancel."_s;
    }
    return u"Activate to record a new shortcut."_s;
}

void ShortcutRecorder::toggleRecording()
{
    if (m_isRecording) {
        stopRecording();
        return;
    }
    m_isRecording = true;
    m_liveModifiers = 0;
    m_invalidAttempt = false;
    // The flag keeps installs and removals paired, and stays false when there is no application to
    // filter.
    if (!m_monitorInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_monitorInstalled = true;
    }
    Q_EMIT stateChanged();
}

void ShortcutRecorder::stopRecording()
{
    // m_invalidAttempt is left as it is: a running flash clears it, and so does the next
    // toggleRecording().
    m_isRecording = false;
    m_liveModifiers = 0;
    if (m_monitorInstalled) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
        m_monitorInstalled = false;
    }
    Q_EMIT stateChanged();
}

void ShortcutRecorder::flashInvalid()
{
    m_invalidAttempt = true;
    Q_EMIT stateChanged();
    // Refusals at 0 and 500 ms get generations 1 and 2: the first wakes at 800 ms, sees 2 and
    // leaves the flash on; the second ends it at 1300 ms.
    const quint64 generation = ++m_flashGeneration;
    Clock *clock = m_clock ? m_clock : &systemClock();
    std::shared_ptr<bool> alive = m_alive;
    // The flash ends by itself, even when recording ended meanwhile; a newer refusal keeps its own.
    m_tasks.track(TaskHandle::start([this, clock, alive, generation](std::stop_token token) -> QCoro::Task<void> {
        co_await clock->sleep(std::chrono::milliseconds(800), token);
        // The flag must be tested first, since m_flashGeneration belongs to an object that may no
        // longer exist.
        if (*alive && generation == m_flashGeneration) {
            m_invalidAttempt = false;
            Q_EMIT stateChanged();
        }
    }));
}

bool ShortcutRecorder::eventFilter(QObject *watched, QEvent *event)
{
    // A key event goes to the window before the window passes it to its focused item. Taking it
    // only there handles each key once and keeps it from the item.
    if (!m_isRecording || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyRelease) {
        if (!m_letterMode && recorderIsModifierKey(key->key())) {
            m_liveModifiers = recorderModifiersAfter(key);
            Q_EMIT stateChanged();
        }
        // Releases are swallowed as well, in both modes, so no item sees one without its press.
        return true;
    }
    if (recorderIsModifierKey(key->key())) {
        if (!m_letterMode) {
            m_liveModifiers = recorderModifiersAfter(key);
            // A new modifier ends the flash early, so the label shows what is held.
            m_invalidAttempt = false;
            Q_EMIT stateChanged();
        }
        return true;
    }
    // Tested ahead of both modes, so Escape can't be recorded even with modifiers held.
    if (key->key() == Qt::Key_Escape) {
        stopRecording();
        return true;
    }
    if (m_letterMode) {
        if (const std::optional<QString> letter = SettingsHotkeys::letterPress(key->text(), key->key())) {
            // Stopped before the signal, so its receiver sees an idle recorder with the filter
            // removed.
            stopRecording();
            Q_EMIT letterCommitted(*letter);
        } else {
            flashInvalid();
        }
        return true;
    }
    const quint32 mask = SettingsHotkeys::storedModifiers(key->modifiers());
    const SettingsHotkeys::RecorderOutcome outcome = SettingsHotkeys::hotkeyPress(
        SettingsHotkeys::storedKeyCode(key->nativeVirtualKey(), key->key()), false, mask);
    if (outcome.kind == SettingsHotkeys::RecorderOutcome::Kind::commit) {
        stopRecording();
        Q_EMIT hotkeyCommitted(outcome.pair.code, outcome.pair.modifiers);
    } else {
        // The filter stays in place, so the user can try again at once.
        flashInvalid();
    }
    return true;
}
