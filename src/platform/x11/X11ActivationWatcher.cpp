#include "platform/x11/X11ActivationWatcher.h"

#include <QtCore/QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>

struct X11ActivationWatcher::State {
    xcb_connection_t *connection = nullptr;
    xcb_ewmh_connection_t ewmh {};
    bool ewmhReady = false;
    xcb_window_t root = 0;
    int screen = 0;
    quint32 active = 0;
    QSocketNotifier *notifier = nullptr;

    ~State()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (connection)
            xcb_disconnect(connection);
    }

    quint32 readActive()
    {
        xcb_window_t window = XCB_NONE;
        if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &window, nullptr))
            return 0;
        return window;
    }
};

X11ActivationWatcher::X11ActivationWatcher(QObject *parent)
    : QObject(parent)
    , m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.connection = xcb_connect(nullptr, &s.screen);
    if (xcb_connection_has_error(s.connection)) {
        xcb_disconnect(s.connection);
        s.connection = nullptr;
        return;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(s.connection));
    for (int i = 0; i < s.screen && it.rem; ++i)
        xcb_screen_next(&it);
    s.root = it.data->root;
    s.ewmhReady = xcb_ewmh_init_atoms_replies(&s.ewmh, xcb_ewmh_init_atoms(s.connection, &s.ewmh), nullptr) != 0;
    if (!s.ewmhReady) {
        xcb_disconnect(s.connection);
        s.connection = nullptr;
        return;
    }
    // Other clients may already watch the root's properties; adding ours keeps their masks.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(s.connection, s.root, XCB_CW_EVENT_MASK, &mask);
    s.active = s.readActive();
    s.notifier = new QSocketNotifier(xcb_get_file_descriptor(s.connection), QSocketNotifier::Read, this);
    connect(s.notifier, &QSocketNotifier::activated, this, &X11ActivationWatcher::drainEvents);
    xcb_flush(s.connection);
}

X11ActivationWatcher::~X11ActivationWatcher()
{
    // The notifier goes before the connection whose socket it watches.
    delete m_state->notifier;
}

bool X11ActivationWatcher::isWatching() const
{
    return m_state->connection != nullptr;
}

void X11ActivationWatcher::drainEvents()
{
    State &s = *m_state;
    if (!s.connection)
        return;
    if (xcb_connection_has_error(s.connection)) {
        // The server went away: stop watching rather than spin on a dead socket.
        s.notifier->setEnabled(false);
        return;
    }
    bool activeChanged = false;
    // Reading the new value may queue further events; keep going until the queue is empty.
    while (xcb_generic_event_t *event = xcb_poll_for_event(s.connection)) {
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
            activeChanged = activeChanged || (notify->window == s.root && notify->atom == s.ewmh._NET_ACTIVE_WINDOW);
        }
        std::free(event);
        if (activeChanged) {
            activeChanged = false;
            const quint32 window = s.readActive();
            if (window != s.active) {
                s.active = window;
                Q_EMIT activeWindowChanged(window);
            }
        }
    }
}
