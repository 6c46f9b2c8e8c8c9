#include "platform/x11/KeyboardHandoff.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t *ownConnection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

/// A menu or another popup of the program shows: it holds a grab of its own then.
bool popupShows()
{
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Popup)
            return true;
    }
    return false;
}

} // namespace

KeyboardHandoff::KeyboardHandoff(QWindow *window)
    : m_window(window)
{
    m_bound.setSingleShot(true);
    m_bound.setInterval(bound);
    connect(&m_bound, &QTimer::timeout, this, &KeyboardHandoff::release);
    if (xcb_connection_t *c = ownConnection()) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Installed for good: keys typed during a hold can still be on their way after it ends.
        qApp->installNativeEventFilter(this);
    }
}

KeyboardHandoff::~KeyboardHandoff()
{
    release();
    if (m_root != 0 && qApp)
        qApp->removeNativeEventFilter(this);
}

bool KeyboardHandoff::hold()
{
    if (m_held)
        return true;
    xcb_connection_t *c = ownConnection();
    if (!c || !m_window || m_root == 0)
        return false;
    const auto root = xcb_window_t(m_root);
    // Owner events: a key whose focus window is one of the program's goes there as usual; the
    // others come reported on the root, and the filter gives them to the window.
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&std::free)> reply(
        xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 1, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr),
        &std::free);
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS)
        return false;
    m_held = true;
    m_bound.start();
    return true;
}

void KeyboardHandoff::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_bound.stop();
    xcb_connection_t *c = ownConnection();
    if (!c)
        return;
    // A menu opened meanwhile replaced this grab with its own, which it ends itself.
    if (!popupShows())
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
}

bool KeyboardHandoff::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    Q_UNUSED(result)
    if (!m_window || eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Key press and release events share one layout. The program selects no keys on the root: a
    // key reported there came through a hold.
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    if (key->event == m_root && m_window->handle()) {
        key->event = xcb_window_t(m_window->winId());
        key->child = XCB_WINDOW_NONE;
    }
    return false;
}
