#include "platform/x11/X11PointerMonitor.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

template <typename T> using PointerReply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

std::unique_ptr<X11PointerMonitor> X11PointerMonitor::create(QObject *parent)
{
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    const xcb_query_extension_reply_t *input = xcb_get_extension_data(c, &xcb_input_id);
    PointerReply<xcb_input_xi_query_version_reply_t> version(input && input->present
            ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)
            : nullptr,
        &std::free);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2)
        || !screen) {
        xcb_disconnect(c);
        return nullptr;
    }
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection {};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE
        | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    xcb_input_xi_select_events(c, screen->root, 1, &selection.head);

    quint8 xfixesEvent = 0;
    const xcb_query_extension_reply_t *fixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (fixes && fixes->present) {
        PointerReply<xcb_xfixes_query_version_reply_t> fixesVersion(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr), &std::free);
        if (fixesVersion) {
            xfixesEvent = fixes->first_event;
            xcb_xfixes_select_selection_input(c, screen->root, XCB_ATOM_PRIMARY,
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                    | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                    | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    xcb_flush(c);
    return std::unique_ptr<X11PointerMonitor>(
        new X11PointerMonitor(c, screen->root, input->major_opcode, xfixesEvent, parent));
}

X11PointerMonitor::X11PointerMonitor(
    xcb_connection_t *connection, quint32 root, quint8 xinputOpcode, quint8 xfixesEvent, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_root(root)
    , m_xinputOpcode(xinputOpcode)
    , m_xfixesEvent(xfixesEvent)
    , m_notifier(new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &X11PointerMonitor::readEvents);
}

X11PointerMonitor::~X11PointerMonitor()
{
    delete m_notifier;
    xcb_disconnect(m_connection);
}

std::optional<QPoint> X11PointerMonitor::pointer()
{
    PointerReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr), &std::free);
    // Waiting for the reply reads the socket: events that came before it now sit in xcb's queue,
    // where the socket notifier never reports them. Read them on the next loop turn.
    if (!m_readQueued) {
        m_readQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_readQueued = false;
            readEvents();
        });
    }
    if (!reply)
        return std::nullopt;
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return QPoint(int(reply->root_x / ratio), int(reply->root_y / ratio));
}

void X11PointerMonitor::readEvents()
{
    bool motion = false;
    // Buttons in arrival order: positive presses, negative left releases.
    std::vector<int> buttons;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (ge->extension == m_xinputOpcode) {
                const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
                if (ge->event_type == XCB_INPUT_RAW_MOTION)
                    motion = true;
                else if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS && (raw->detail < 4 || raw->detail > 7))
                    buttons.push_back(int(raw->detail));
                else if (ge->event_type == XCB_INPUT_RAW_BUTTON_RELEASE && raw->detail == 1)
                    buttons.push_back(-1);
            }
        } else if (m_xfixesEvent && type == m_xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
            m_primaryOwner = notify->owner;
            Q_EMIT primaryOwnerChanged(notify->owner);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        return;
    }
    if (!motion && buttons.empty())
        return;
    const std::optional<QPoint> at = pointer();
    if (!at)
        return;
    for (const int button : buttons) {
        if (button > 0)
            Q_EMIT pressed(button, *at);
        else
            Q_EMIT leftReleased(*at);
    }
    if (motion)
        Q_EMIT moved(*at);
}
