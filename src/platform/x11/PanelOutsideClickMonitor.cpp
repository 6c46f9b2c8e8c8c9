#include "platform/x11/PanelOutsideClickMonitor.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {

template <typename T> using ReplyPtr = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

std::unique_ptr<PanelOutsideClickMonitor> PanelOutsideClickMonitor::create(QObject *parent)
{
    if (QGuiApplication::platformName() != u"xcb")
        return nullptr;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_input_id);
    ReplyPtr<xcb_input_xi_query_version_reply_t> version(ext && ext->present
            ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)
            : nullptr,
        &std::free);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!version || (version->major_version < 2) || (version->major_version == 2 && version->minor_version < 2)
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
    selection.mask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    xcb_input_xi_select_events(c, screen->root, 1, &selection.head);
    xcb_flush(c);
    return std::unique_ptr<PanelOutsideClickMonitor>(
        new PanelOutsideClickMonitor(c, screen->root, ext->major_opcode, parent));
}

PanelOutsideClickMonitor::PanelOutsideClickMonitor(
    xcb_connection_t *connection, quint32 root, quint8 xinputOpcode, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_root(root)
    , m_xinputOpcode(xinputOpcode)
    , m_notifier(new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &PanelOutsideClickMonitor::readEvents);
}

PanelOutsideClickMonitor::~PanelOutsideClickMonitor()
{
    delete m_notifier;
    xcb_disconnect(m_connection);
}

void PanelOutsideClickMonitor::readEvents()
{
    bool pressedNow = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (ge->extension == m_xinputOpcode && ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                const auto *raw = reinterpret_cast<const xcb_input_raw_button_press_event_t *>(event);
                if (raw->detail < 4 || raw->detail > 7)
                    pressedNow = true;
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        return;
    }
    if (!pressedNow)
        return;
    ReplyPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr), &std::free);
    // Waiting for the reply reads the socket: presses that came before it now sit in xcb's queue,
    // where the socket notifier never reports them. Read them on the next loop turn.
    QTimer::singleShot(0, this, &PanelOutsideClickMonitor::readEvents);
    if (!pointer)
        return;
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    Q_EMIT pressed(QPoint(int(pointer->root_x / ratio), int(pointer->root_y / ratio)));
}
