#include "platform/x11/PanelWindowHints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace PanelWindowHints {

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;
constexpr quint32 netWmStateAdd = 1;
constexpr quint32 sourceApplication = 1;

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

void sendToRoot(xcb_connection_t *c, xcb_window_t window, xcb_atom_t type, std::array<quint32, 5> data)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(c, 0, rootOf(c, window), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
}

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    return { xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr), &std::free };
}

bool isMapped(xcb_connection_t *c, xcb_window_t w)
{
    ReplyPtr<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

/// Adds the taskbar and pager states to an unmapped window, merged into what is there (Qt keeps its
/// own states in the same property).
void skipTaskbarBeforeMap(xcb_connection_t *c, xcb_window_t w)
{
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> wanted { atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER") };
    std::vector<xcb_atom_t> atoms;
    if (const auto reply = property(c, w, netWmState, XCB_ATOM_ATOM); reply && reply->format == 32) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const xcb_atom_t a : wanted) {
        if (std::find(atoms.begin(), atoms.end(), a) == atoms.end())
            atoms.push_back(a);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmState, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
    xcb_flush(c);
}

/// Gives its window the hints at each show event, which Qt sends before it maps the window.
class ShowHints final : public QObject {
public:
    static constexpr const char *name = "quorvel-show-hints";

    ShowHints(QWindow *window, Kind kind)
        : QObject(window)
        , m_kind(kind)
    {
        setObjectName(QString::fromLatin1(name));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *window = static_cast<QWindow *>(watched);
            if (m_kind == Kind::floating) {
                apply(window);
            } else if (xcb_connection_t *c = connection(); c && !isMapped(c, xcb_window_t(window->winId()))) {
                skipTaskbarBeforeMap(c, xcb_window_t(window->winId()));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Kind m_kind;
};

} // namespace

void applyOnEveryShow(QWindow *window, Kind kind)
{
    if (!window || !connection() || window->findChild<QObject *>(QString::fromLatin1(ShowHints::name), Qt::FindDirectChildrenOnly))
        return;
    new ShowHints(window, kind);
}

void apply(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const auto w = xcb_window_t(window->winId());
    const xcb_atom_t netWmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t netWmDesktop = atom(c, "_NET_WM_DESKTOP");
    const std::array<xcb_atom_t, 4> wanted { atom(c, "_NET_WM_STATE_STICKY"), atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
        atom(c, "_NET_WM_STATE_SKIP_PAGER"), atom(c, "_NET_WM_STATE_ABOVE") };

    if (isMapped(c, w)) {
        sendToRoot(c, w, netWmState, { netWmStateAdd, wanted[0], wanted[1], sourceApplication, 0 });
        sendToRoot(c, w, netWmState, { netWmStateAdd, wanted[2], wanted[3], sourceApplication, 0 });
        sendToRoot(c, w, netWmDesktop, { allDesktops, sourceApplication, 0, 0, 0 });
    } else {
        // Merge into what is there: Qt keeps its own states in the same property.
        std::vector<xcb_atom_t> atoms;
        if (const auto reply = property(c, w, netWmState, XCB_ATOM_ATOM); reply && reply->format == 32) {
            const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
            atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
        for (const xcb_atom_t a : wanted) {
            if (std::find(atoms.begin(), atoms.end(), a) == atoms.end())
                atoms.push_back(a);
        }
        xcb_change_property(
            c, XCB_PROP_MODE_REPLACE, w, netWmState, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    }
    xcb_flush(c);
}

bool takeKeyboard(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    const auto w = xcb_window_t(window->winId());
    // The focus itself, not a request to the window manager: an activation request makes it lay the
    // window out again, racing the panel's own moves and resizes.
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (viewable)
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    xcb_flush(c);
    return viewable;
}

bool hasKeyboard(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    ReplyPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    return reply && reply->focus == xcb_window_t(window->winId());
}

QStringList netWmState(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return {};
    QStringList out;
    const auto reply = property(c, xcb_window_t(window->winId()), atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM);
    if (!reply || reply->format != 32)
        return out;
    const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        ReplyPtr<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, data[i]), nullptr), &std::free);
        if (name)
            out.append(
                QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get())));
    }
    return out;
}

std::optional<quint32> desktop(QWindow *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return std::nullopt;
    const auto reply = property(c, xcb_window_t(window->winId()), atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

} // namespace PanelWindowHints
