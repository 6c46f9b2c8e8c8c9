// A passive, synchronous grab of Escape on the root window: the press is seen here and then
// replayed to the window that has the keyboard, so the application in front still gets it.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

/// @brief Watches Escape desktop-wide while held (plain and with Caps Lock and Num Lock).
class X11EscapeGrab : public QObject {
    Q_OBJECT

public:
    /// Connects to the default display; isAvailable() is false off X11.
    explicit X11EscapeGrab(QObject *parent = nullptr);
    ~X11EscapeGrab() override;

    [[nodiscard]] bool isAvailable() const { return m_connection != nullptr; }
    /// Grabs or releases Escape; a grab another client holds is logged and left out.
    void hold(bool on);
    [[nodiscard]] bool isHeld() const { return m_held; }

Q_SIGNALS:
    /// Escape went down (the press was already replayed to its window).
    void pressed();

private:
    void drain();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint8 m_keycode = 0;
    bool m_held = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
