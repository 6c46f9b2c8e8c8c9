// Tells when the active window changes: the root window's _NET_ACTIVE_WINDOW property, watched
// through XCB property events on a connection of its own.
#pragma once

#include <QtCore/QObject>

#include <memory>

/// @brief Emits activeWindowChanged() each time the window manager activates another window.
/// Main thread. Without an X server or a window manager it stays silent.
class X11ActivationWatcher : public QObject {
    Q_OBJECT

public:
    explicit X11ActivationWatcher(QObject *parent = nullptr);
    ~X11ActivationWatcher() override;

    /// Whether the watch is set up (an X server answered).
    [[nodiscard]] bool isWatching() const;

Q_SIGNALS:
    /// The window that is now active; 0 when none is.
    void activeWindowChanged(quint32 window);

private:
    struct State;
    void drainEvents();

    std::unique_ptr<State> m_state;
};
