// The two shortcut recorders of the settings window: a key with modifiers for the global hot
// keys, a single letter for the panel's commands.
#pragma once

#include "base/async/RunningTasks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Clock;

/// @brief A recorder's state and its key monitor.
///
/// toggleRecording() starts recording: an application-wide event filter takes every key press
/// (and, for hot keys, modifier changes) of the application's own windows and swallows it until
/// recording stops. Hot-key mode commits a known key held with Control, Alt or Super (Shift alone
/// does not count); letter mode commits an ASCII letter whatever is held. Escape cancels; any other
/// key is refused with a short flash (0.8 s on the recorder's clock) and recording goes on.
/// Main thread.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    QML_ELEMENT

    /// False: a key with modifiers (global hot keys); true: one letter (panel commands).
    Q_PROPERTY(bool letterMode READ letterMode WRITE setLetterMode NOTIFY stateChanged)
    /// What is shown while idle: the stored code and mask (hot-key mode) or the letter.
    Q_PROPERTY(quint32 keyCode READ keyCode WRITE setKeyCode NOTIFY stateChanged)
    Q_PROPERTY(quint32 modifiers READ modifiers WRITE setModifiers NOTIFY stateChanged)
    Q_PROPERTY(QString letter READ letter WRITE setLetter NOTIFY stateChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY stateChanged)
    Q_PROPERTY(quint32 liveModifiers READ liveModifiers NOTIFY stateChanged)
    Q_PROPERTY(bool invalidAttempt READ invalidAttempt NOTIFY stateChanged)
    Q_PROPERTY(QString labelText READ labelText NOTIFY stateChanged)
    Q_PROPERTY(QString toolTip READ toolTip NOTIFY stateChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY stateChanged)
    Q_PROPERTY(QString accessibleDescription READ accessibleDescription NOTIFY stateChanged)

public:
    explicit ShortcutRecorder(QObject *parent = nullptr);
    ~ShortcutRecorder() override;

    [[nodiscard]] bool letterMode() const { return m_letterMode; }
    void setLetterMode(bool letterMode);
    [[nodiscard]] quint32 keyCode() const { return m_keyCode; }
    void setKeyCode(quint32 code);
    [[nodiscard]] quint32 modifiers() const { return m_modifiers; }
    void setModifiers(quint32 modifiers);
    [[nodiscard]] QString letter() const { return m_letter; }
    void setLetter(const QString &letter);
    [[nodiscard]] bool isRecording() const { return m_isRecording; }
    [[nodiscard]] quint32 liveModifiers() const { return m_liveModifiers; }
    [[nodiscard]] bool invalidAttempt() const { return m_invalidAttempt; }
    [[nodiscard]] QString labelText() const;
    [[nodiscard]] QString toolTip() const;
    [[nodiscard]] QString accessibleName() const;
    [[nodiscard]] QString accessibleDescription() const;

    /// The clock of the refusal flash; the system clock unless a test sets one.
    void setClock(Clock *clock) { m_clock = clock; }

    Q_INVOKABLE void toggleRecording();
    /// Ends recording without a commit and removes the key monitor.
    Q_INVOKABLE void stopRecording();

Q_SIGNALS:
    void stateChanged();
    /// Hot-key mode: a valid combination was pressed.
    void hotkeyCommitted(quint32 keyCode, quint32 modifiers);
    /// Letter mode: a letter (lower case) was pressed.
    void letterCommitted(const QString &letter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flashInvalid();

    bool m_letterMode = false;
    quint32 m_keyCode = 49;
    quint32 m_modifiers = 4096;
    QString m_letter;
    bool m_isRecording = false;
    quint32 m_liveModifiers = 0;
    bool m_invalidAttempt = false;
    bool m_monitorInstalled = false;
    quint64 m_flashGeneration = 0;
    Clock *m_clock = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RunningTasks m_tasks;
};
