#pragma once

#include <QtCore/QMutex>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <memory>

// The process's one XCB connection for requests (window list, activation, synthetic input), with its
// EWMH atoms. Made on first use; xcb connections may be used from any thread. Event listeners keep
// connections of their own.
struct X11Connection {
    xcb_connection_t *connection = nullptr;
    xcb_ewmh_connection_t ewmh {};
    xcb_window_t root = 0;
    int screen = 0;
    bool ewmhReady = false;
    // Held by callers whose requests must not interleave with another thread's (a synthetic key sequence).
    QMutex mutex;

    // The connection, or null when no X server could be reached.
    static X11Connection *shared();

    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

private:
    X11Connection();
    ~X11Connection();
};

// A connection of a listener's own to `displayName` (the default display when null), with the root
// window of its screen; both null, and nothing left open, when no X server could be reached.
struct X11OwnConnection {
    xcb_connection_t *connection = nullptr;
    xcb_screen_t *screen = nullptr;
    int screenNumber = 0;
};
[[nodiscard]] X11OwnConnection openOwnX11Connection(const char *displayName = nullptr);

template <typename T> using X11Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of an xcb reply (freed with free()).
template <typename T> X11Reply<T> ownReply(T *reply)
{
    return X11Reply<T>(reply, &std::free);
}
