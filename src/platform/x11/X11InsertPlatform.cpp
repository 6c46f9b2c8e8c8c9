#include "platform/x11/X11InsertPlatform.h"

#include "platform/accessibility/AtspiElement.h"
#include "platform/insert/AtspiFieldElement.h"
#include "platform/permissions/PermissionProbes.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "platform/x11/X11WindowList.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr xcb_keysym_t keysymV = 0x0076;
constexpr xcb_keysym_t keysymControlL = 0xffe3;

// The process's top-level windows, front to back.
QList<quint32> windowsOf(qint32 pid)
{
    QList<quint32> windows;
    if (const auto clients = X11WindowList::clients()) {
        for (const auto &client : *clients) {
            if (client.window.ownerPid == pid && client.isNormal)
                windows.append(client.window.windowID);
        }
    }
    return windows;
}

// The window and its ancestors up to (not including) the root.
QList<quint32> lineage(X11Connection *c, xcb_window_t window)
{
    QList<quint32> chain;
    while (window != XCB_NONE && chain.size() < 64) {
        chain.append(window);
        auto tree = ownReply(xcb_query_tree_reply(c->connection, xcb_query_tree(c->connection, window), nullptr));
        if (!tree || tree->parent == tree->root)
            break;
        window = tree->parent;
    }
    return chain;
}

} // namespace

qint32 X11InsertPlatform::ownPid() const
{
    return static_cast<qint32>(QCoreApplication::applicationPid());
}

bool X11InsertPlatform::accessibilityTrusted()
{
    return PermissionProbes::forThisProcess().accessibility();
}

std::optional<RunningApplication> X11InsertPlatform::runningApplication(qint32 pid)
{
    return desktopScreenPlatform().runningApplication(pid);
}

FieldElementPtr X11InsertPlatform::applicationElement(qint32 pid, int timeoutMs)
{
    return AtspiField::application(pid, timeoutMs);
}

void X11InsertPlatform::activate(qint32 pid)
{
    X11Connection *c = X11Connection::shared();
    const QList<quint32> windows = windowsOf(pid);
    if (!c || !c->ewmhReady || windows.isEmpty())
        return;
    const QMutexLocker lock(&c->mutex);
    const xcb_window_t current = X11WindowList::activeWindow().value_or(XCB_NONE);
    // Source "pager": a request made on the user's behalf, which window managers honour.
    xcb_ewmh_request_change_active_window(
        &c->ewmh, c->screen, windows.first(), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, current);
    xcb_flush(c->connection);
}

bool X11InsertPlatform::processHasKeyboardFocus(qint32 pid)
{
    X11Connection *c = X11Connection::shared();
    if (!c)
        return false;
    xcb_window_t focus = XCB_NONE;
    {
        const QMutexLocker lock(&c->mutex);
        auto reply = ownReply(xcb_get_input_focus_reply(c->connection, xcb_get_input_focus(c->connection), nullptr));
        if (!reply)
            return false;
        focus = reply->focus;
    }
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return false;
    const QList<quint32> windows = windowsOf(pid);
    const QMutexLocker lock(&c->mutex);
    // The focus may sit on the client window, a child of it, or the window manager's frame.
    for (const quint32 window : lineage(c, focus)) {
        if (windows.contains(window))
            return true;
    }
    for (const quint32 window : windows) {
        if (lineage(c, window).contains(focus))
            return true;
    }
    return false;
}

bool X11InsertPlatform::postPasteKeystroke(qint32 pid)
{
    X11Connection *c = X11Connection::shared();
    if (!c || !processHasKeyboardFocus(pid))
        return false;
    const QMutexLocker lock(&c->mutex);
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c->connection);
    if (!symbols)
        return false;
    auto v = ownReply(xcb_key_symbols_get_keycode(symbols, keysymV));
    auto control = ownReply(xcb_key_symbols_get_keycode(symbols, keysymControlL));
    xcb_key_symbols_free(symbols);
    if (!v || !control || *v == XCB_NO_SYMBOL || *control == XCB_NO_SYMBOL)
        return false;
    const auto press = [c](uint8_t type, xcb_keycode_t key) {
        xcb_test_fake_input(c->connection, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };
    press(XCB_KEY_PRESS, *control);
    press(XCB_KEY_PRESS, *v);
    press(XCB_KEY_RELEASE, *v);
    press(XCB_KEY_RELEASE, *control);
    // A round trip makes sure the server has taken the events.
    std::free(xcb_get_input_focus_reply(c->connection, xcb_get_input_focus(c->connection), nullptr));
    return true;
}

InsertPlatform &desktopInsertPlatform()
{
    static X11InsertPlatform platform;
    return platform;
}
