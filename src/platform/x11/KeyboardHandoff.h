// The keyboard held for a window that is about to show: from the hot key until the window has the
// X focus, the keys typed go to it rather than to the application behind. The hold is an active
// grab on the root window over the program's own connection, released as soon as the window has
// the focus, when asked, and in any case after a short bound: it is never kept.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QWindow;

/// @brief One window's keyboard hand-off. Off X11 hold() does nothing and returns false.
class KeyboardHandoff : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    /// The longest a hold lasts.
    static constexpr std::chrono::milliseconds bound { 1500 };

    explicit KeyboardHandoff(QWindow *window);
    ~KeyboardHandoff() override;
    KeyboardHandoff(const KeyboardHandoff &) = delete;
    KeyboardHandoff &operator=(const KeyboardHandoff &) = delete;

    /// Grabs the keyboard unless held already; false while another client holds a grab (the hot
    /// key's own, until the key goes up) or off X11. Keys for the program's own windows still
    /// reach them; the others are the window's.
    bool hold();
    /// Ends the hold (a no-op without one). A menu of the program that grabbed the keyboard since
    /// keeps its grab.
    void release();
    [[nodiscard]] bool isHeld() const { return m_held; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWindow> m_window;
    QTimer m_bound;
    quint32 m_root = 0;
    bool m_held = false;
};
