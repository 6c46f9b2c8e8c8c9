#include "platform/x11/X11WindowShape.h"

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

xcb_connection_t *qtX11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool shapePresent(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present;
}

bool setShape(QWindow *window, xcb_shape_kind_t kind, const QList<QRect> &rects, bool resetWhenEmpty)
{
    xcb_connection_t *connection = qtX11Connection();
    if (!connection || !window || !shapePresent(connection))
        return false;
    const auto id = xcb_window_t(window->winId());
    if (rects.isEmpty() && resetWhenEmpty) {
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, kind, id, 0, 0, XCB_NONE);
    } else {
        std::vector<xcb_rectangle_t> out;
        out.reserve(size_t(rects.size()));
        for (const QRect &r : rects) {
            if (!r.isEmpty())
                out.push_back({ int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()), uint16_t(r.height()) });
        }
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
            uint32_t(out.size()), out.data());
    }
    xcb_flush(connection);
    return true;
}

} // namespace

namespace X11WindowShape {

bool setBounding(QWindow *window, const QList<QRect> &rects)
{
    return setShape(window, XCB_SHAPE_SK_BOUNDING, rects, true);
}

bool setInput(QWindow *window, const QList<QRect> &rects)
{
    return setShape(window, XCB_SHAPE_SK_INPUT, rects, false);
}

QList<QRect> bounding(QWindow *window)
{
    xcb_connection_t *connection = qtX11Connection();
    if (!connection || !window || !shapePresent(connection))
        return {};
    const auto reply = ownReply(xcb_shape_get_rectangles_reply(connection,
        xcb_shape_get_rectangles(connection, xcb_window_t(window->winId()), XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!reply)
        return {};
    QList<QRect> rects;
    const xcb_rectangle_t *r = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0, n = xcb_shape_get_rectangles_rectangles_length(reply.get()); i < n; ++i)
        rects << QRect(r[i].x, r[i].y, r[i].width, r[i].height);
    return rects;
}

bool isBoundingShaped(QWindow *window)
{
    xcb_connection_t *connection = qtX11Connection();
    if (!connection || !window || !shapePresent(connection))
        return false;
    const auto reply = ownReply(xcb_shape_query_extents_reply(
        connection, xcb_shape_query_extents(connection, xcb_window_t(window->winId())), nullptr));
    return reply && reply->bounding_shaped != 0;
}

} // namespace X11WindowShape

X11CompositorWatcher &X11CompositorWatcher::shared()
{
    static auto *watcher = new X11CompositorWatcher(QCoreApplication::instance());
    return *watcher;
}

X11CompositorWatcher::X11CompositorWatcher(QObject *parent)
    : QObject(parent)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const X11OwnConnection own = openOwnX11Connection();
    if (!own.connection)
        return;
    xcb_connection_t *connection = own.connection;
    const int screenNumber = own.screenNumber;
    m_connection = connection;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const auto atom = ownReply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr));
    m_selection = atom ? atom->atom : XCB_NONE;

    // Owner changes by XFixes; without it, the owner read now stands.
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present && m_selection != XCB_NONE) {
        std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
        m_xfixesFirstEvent = xfixes->first_event;
        xcb_xfixes_select_selection_input(connection, own.screen->root, m_selection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11CompositorWatcher::drainEvents);
    }
    readOwner();
}

X11CompositorWatcher::~X11CompositorWatcher()
{
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11CompositorWatcher::readOwner()
{
    if (!m_connection || m_selection == XCB_NONE)
        return;
    const auto reply = ownReply(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
    const bool active = reply && reply->owner != XCB_NONE;
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged(active);
}

void X11CompositorWatcher::drainEvents()
{
    std::optional<bool> active;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
            // The owner's window going or its client closing leaves the selection without owner.
            active = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection) != 0) {
        m_notifier->setEnabled(false);
        return;
    }
    if (active && *active != m_active) {
        m_active = *active;
        Q_EMIT activeChanged(m_active);
    }
}
