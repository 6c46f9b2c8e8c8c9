#include "platform/x11/X11WindowList.h"

#include "platform/x11/X11Connection.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>

#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <memory>

namespace {

// Layers as the window list reports them: 0 for ordinary windows, above for furniture.
constexpr int floatingLayer = 3;
constexpr int dockLayer = 20;
constexpr int notificationLayer = 25;

QString utf8Property(X11Connection *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    auto reply = ownReply(xcb_get_property_reply(
        c->connection, xcb_get_property(c->connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_NONE)
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
}

std::optional<qint32> pidOf(X11Connection *c, xcb_window_t window)
{
    if (!c->ewmhReady)
        return std::nullopt;
    uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(&c->ewmh, xcb_ewmh_get_wm_pid(&c->ewmh, window), &pid, nullptr) && pid > 0)
        return static_cast<qint32>(pid);
    return std::nullopt;
}

std::optional<QRect> frame(X11Connection *c, xcb_window_t window)
{
    auto geometry = ownReply(xcb_get_geometry_reply(c->connection, xcb_get_geometry(c->connection, window), nullptr));
    if (!geometry)
        return std::nullopt;
    auto translated = ownReply(xcb_translate_coordinates_reply(
        c->connection, xcb_translate_coordinates(c->connection, window, c->root, 0, 0), nullptr));
    if (!translated)
        return std::nullopt;
    return QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
}

std::optional<X11ClientWindow> describe(X11Connection *c, xcb_window_t window)
{
    auto attributes = ownReply(
        xcb_get_window_attributes_reply(c->connection, xcb_get_window_attributes(c->connection, window), nullptr));
    if (!attributes || attributes->override_redirect)
        return std::nullopt;
    const auto rect = frame(c, window);
    if (!rect)
        return std::nullopt;

    X11ClientWindow client;
    client.window.windowID = window;
    client.window.ownerPid = pidOf(c, window);
    client.window.frame = QRectF(*rect);
    client.window.isOnScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE;

    xcb_icccm_get_wm_class_reply_t wmClass;
    if (xcb_icccm_get_wm_class_reply(c->connection, xcb_icccm_get_wm_class(c->connection, window), &wmClass, nullptr)) {
        client.instanceName = QString::fromUtf8(wmClass.instance_name);
        client.className = QString::fromUtf8(wmClass.class_name);
        xcb_icccm_get_wm_class_reply_wipe(&wmClass);
    }
    if (c->ewmhReady)
        client.window.title = utf8Property(c, window, c->ewmh._NET_WM_NAME, c->ewmh.UTF8_STRING);
    if (client.window.title.isEmpty())
        client.window.title = utf8Property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
    client.window.ownerName = client.className;

    if (c->ewmhReady) {
        xcb_ewmh_get_atoms_reply_t types;
        if (xcb_ewmh_get_wm_window_type_reply(
                &c->ewmh, xcb_ewmh_get_wm_window_type(&c->ewmh, window), &types, nullptr)) {
            for (uint32_t i = 0; i < types.atoms_len; ++i) {
                const xcb_atom_t type = types.atoms[i];
                if (type == c->ewmh._NET_WM_WINDOW_TYPE_DESKTOP) {
                    xcb_ewmh_get_atoms_reply_wipe(&types);
                    return std::nullopt; // desktop elements are never listed
                }
                if (type == c->ewmh._NET_WM_WINDOW_TYPE_NORMAL || type == c->ewmh._NET_WM_WINDOW_TYPE_DIALOG)
                    break;
                client.isNormal = false;
                if (type == c->ewmh._NET_WM_WINDOW_TYPE_DOCK)
                    client.window.layer = dockLayer;
                else if (type == c->ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION)
                    client.window.layer = notificationLayer;
                else
                    client.window.layer = floatingLayer;
                break;
            }
            xcb_ewmh_get_atoms_reply_wipe(&types);
        }
        xcb_ewmh_get_atoms_reply_t states;
        if (xcb_ewmh_get_wm_state_reply(&c->ewmh, xcb_ewmh_get_wm_state(&c->ewmh, window), &states, nullptr)) {
            for (uint32_t i = 0; i < states.atoms_len; ++i) {
                if (states.atoms[i] == c->ewmh._NET_WM_STATE_HIDDEN)
                    client.window.isOnScreen = false;
                else if (states.atoms[i] == c->ewmh._NET_WM_STATE_ABOVE && client.window.layer == 0)
                    client.window.layer = floatingLayer;
            }
            xcb_ewmh_get_atoms_reply_wipe(&states);
        }
    }
    return client;
}

bool hasClass(X11Connection *c, xcb_window_t window)
{
    auto reply = ownReply(xcb_get_property_reply(
        c->connection, xcb_get_property(c->connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 0), nullptr));
    return reply && reply->type != XCB_NONE;
}

} // namespace

namespace X11WindowList {

bool available()
{
    return X11Connection::shared() != nullptr;
}

std::optional<QList<X11ClientWindow>> clients()
{
    X11Connection *c = X11Connection::shared();
    if (!c)
        return std::nullopt;
    std::vector<xcb_window_t> bottomToTop;
    bool fromManager = false;
    if (c->ewmhReady) {
        xcb_ewmh_get_windows_reply_t list;
        if (xcb_ewmh_get_client_list_stacking_reply(
                &c->ewmh, xcb_ewmh_get_client_list_stacking(&c->ewmh, c->screen), &list, nullptr)) {
            bottomToTop.assign(list.windows, list.windows + list.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&list);
            fromManager = true;
        }
    }
    if (!fromManager) {
        // No window manager: the root's children are the top-level windows, bottom to top.
        auto tree = ownReply(xcb_query_tree_reply(c->connection, xcb_query_tree(c->connection, c->root), nullptr));
        if (!tree)
            return std::nullopt;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (hasClass(c, children[i]))
                bottomToTop.push_back(children[i]);
        }
    }
    QList<X11ClientWindow> windows;
    for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it) {
        if (auto client = describe(c, *it); client && client->window.isOnScreen)
            windows.append(std::move(*client));
    }
    return windows;
}

std::optional<X11ClientWindow> client(quint32 window)
{
    X11Connection *c = X11Connection::shared();
    if (!c || window == XCB_NONE)
        return std::nullopt;
    return describe(c, window);
}

QList<quint32> netWmIcon(quint32 window)
{
    X11Connection *c = X11Connection::shared();
    if (!c || !c->ewmhReady)
        return {};
    // Icons sets are small; 4 MiB of values holds a 1024 x 1024 icon with room to spare.
    constexpr uint32_t maxValues = 1u << 20;
    auto reply = ownReply(xcb_get_property_reply(c->connection,
        xcb_get_property(c->connection, 0, window, c->ewmh._NET_WM_ICON, XCB_ATOM_CARDINAL, 0, maxValues), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32)
        return {};
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return QList<quint32>(values, values + count);
}

std::optional<quint32> activeWindow()
{
    X11Connection *c = X11Connection::shared();
    if (!c || !c->ewmhReady)
        return std::nullopt;
    xcb_window_t window = 0;
    if (xcb_ewmh_get_active_window_reply(&c->ewmh, xcb_ewmh_get_active_window(&c->ewmh, c->screen), &window, nullptr)
        && window != XCB_NONE)
        return window;
    return std::nullopt;
}

std::optional<qint32> windowPid(quint32 window)
{
    X11Connection *c = X11Connection::shared();
    if (!c || window == XCB_NONE)
        return std::nullopt;
    return pidOf(c, window);
}

std::optional<QSize> rootSize()
{
    X11Connection *c = X11Connection::shared();
    if (!c)
        return std::nullopt;
    const auto rect = frame(c, c->root);
    return rect ? std::optional<QSize>(rect->size()) : std::nullopt;
}

std::optional<QRect> frameOf(quint32 window)
{
    X11Connection *c = X11Connection::shared();
    if (!c)
        return std::nullopt;
    return frame(c, window);
}

QImage grabRoot(const QRect &rect)
{
    X11Connection *c = X11Connection::shared();
    const auto size = rootSize();
    if (!c || !size)
        return {};
    const QRect area = rect.intersected(QRect(QPoint(0, 0), *size));
    if (area.isEmpty())
        return {};
    auto image = ownReply(xcb_get_image_reply(c->connection,
        xcb_get_image(c->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, c->root, static_cast<int16_t>(area.x()),
            static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()),
            ~0u),
        nullptr));
    if (!image || (image->depth != 24 && image->depth != 32))
        return {};
    const int length = xcb_get_image_data_length(image.get());
    if (length < area.width() * area.height() * 4)
        return {};
    const uchar *data = xcb_get_image_data(image.get());
    QImage result(data, area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
    return result.copy(); // detach from the reply's memory
}

} // namespace X11WindowList
