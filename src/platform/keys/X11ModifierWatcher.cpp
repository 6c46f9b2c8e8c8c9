#include "platform/keys/X11ModifierWatcher.h"

#include <QSocketNotifier>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <array>
#include <cstdlib>
#include <optional>

namespace {

struct ModifierKey {
    quint32 keysym;
    quint32 keyCode;
    quint64 flag;
};

constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;

constexpr std::array modifierKeys {
    ModifierKey { XK_Shift_L, 56, shift },
    ModifierKey { XK_Shift_R, 60, shift },
    ModifierKey { XK_Control_L, 59, control },
    ModifierKey { XK_Control_R, 62, control },
    ModifierKey { XK_Alt_L, 58, option },
    ModifierKey { XK_Alt_R, 61, option },
    ModifierKey { XK_ISO_Level3_Shift, 61, option }, // right Alt on many layouts
    ModifierKey { XK_Super_L, 55, command },
    ModifierKey { XK_Super_R, 54, command },
};

std::optional<ModifierKey> modifierFor(quint32 keysym)
{
    for (const ModifierKey &key : modifierKeys) {
        if (key.keysym == keysym)
            return key;
    }
    return std::nullopt;
}

quint64 flagOf(quint32 keyCode)
{
    for (const ModifierKey &key : modifierKeys) {
        if (key.keyCode == keyCode)
            return key.flag;
    }
    return 0;
}

} // namespace

X11ModifierWatcher::X11ModifierWatcher(QObject *parent)
    : QObject(parent)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (extension == nullptr || extension->present == 0)
        return;
    m_opcode = extension->major_opcode;
    auto version
        = xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr);
    const bool recent = version != nullptr && version->major_version >= 2;
    std::free(version);
    if (!recent)
        return;

    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection { { XCB_INPUT_DEVICE_ALL_MASTER, 1 },
        XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    xcb_generic_error_t *error
        = xcb_request_check(m_connection, xcb_input_xi_select_events_checked(m_connection, root, 1, &selection.head));
    if (error != nullptr) {
        std::free(error);
        return;
    }
    m_symbols = xcb_key_symbols_alloc(m_connection);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11ModifierWatcher::drainEvents);
    m_available = true;
    drainEvents();
}

X11ModifierWatcher::~X11ModifierWatcher()
{
    m_notifier.reset();
    if (m_symbols != nullptr)
        xcb_key_symbols_free(m_symbols);
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

void X11ModifierWatcher::drainEvents()
{
    if (m_connection == nullptr)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            const auto *generic = reinterpret_cast<xcb_ge_generic_event_t *>(event);
            const auto *raw = reinterpret_cast<xcb_input_raw_key_press_event_t *>(event);
            const bool press = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
            if (raw->extension == m_opcode && (press || generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)) {
                const auto key = modifierFor(xcb_key_symbols_get_keysym(m_symbols, xcb_keycode_t(raw->detail), 0));
                if (key && (press ? m_held.insert(key->keyCode).second : m_held.erase(key->keyCode) > 0)) {
                    quint64 flags = 0;
                    for (quint32 held : m_held)
                        flags |= flagOf(held);
                    Q_EMIT flagsChanged(key->keyCode, flags);
                }
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            xcb_key_symbols_free(m_symbols);
            m_symbols = xcb_key_symbols_alloc(m_connection);
        }
        std::free(event);
    }
}
