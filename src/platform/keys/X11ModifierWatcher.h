// Desktop-wide modifier key presses and releases over XInput2 raw key events, for push-to-talk.
#pragma once

#include <QObject>

#include <memory>
#include <set>

struct xcb_connection_t;
struct _XCBKeySymbols;
class QSocketNotifier;

/// @brief Reports every press and release of a modifier key anywhere on the desktop.
///
/// Each change comes as the stored virtual key code of the key (left/right Shift 56/60, Control
/// 59/62, Option 58/61, Command 54/55) and the modifier flags held after it (KeyEventFlags). The
/// Function key never reaches X clients, so it is never reported.
class X11ModifierWatcher : public QObject {
    Q_OBJECT

public:
    explicit X11ModifierWatcher(QObject *parent = nullptr);
    ~X11ModifierWatcher() override;

    /// Whether the display and its XInput2 extension were reached.
    [[nodiscard]] bool isAvailable() const { return m_available; }

Q_SIGNALS:
    void flagsChanged(quint32 keyCode, quint64 modifierFlags);

private:
    void drainEvents();

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_symbols = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint8 m_opcode = 0;
    bool m_available = false;
    std::set<quint32> m_held; // stored codes of the modifier keys down now
};
