#include "platform/keys/X11EscapeGrab.h"

#include "platform/keys/KeysLogging.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

constexpr xcb_keysym_t escapeKeysym = 0xff1b;
// Plain, Caps Lock, Num Lock (Mod2 on every common layout) and both.
constexpr quint16 escapeLockVariants[] = { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2 };

} // namespace

X11EscapeGrab::X11EscapeGrab(QObject *parent)
    : QObject(parent)
{
    if (QGuiApplication::platformName() != u"xcb")
        return;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, escapeKeysym) : nullptr;
    if (codes) {
        m_keycode = codes[0];
        std::free(codes);
    }
    if (symbols)
        xcb_key_symbols_free(symbols);
    if (!screen || !m_keycode) {
        xcb_disconnect(c);
        return;
    }
    m_connection = c;
    m_root = screen->root;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11EscapeGrab::drain);
}

X11EscapeGrab::~X11EscapeGrab()
{
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11EscapeGrab::hold(bool on)
{
    if (!m_connection || on == m_held)
        return;
    m_held = on;
    for (const quint16 mask : escapeLockVariants) {
        if (on) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 0, m_root, mask, m_keycode,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                qCWarning(lcHotkeys) << "Escape grab refused (mask" << mask << "error" << error->error_code
                                  << "); Escape in other applications is not seen";
                std::free(error);
            }
        } else {
            xcb_ungrab_key(m_connection, m_keycode, m_root, mask);
        }
    }
    xcb_flush(m_connection);
}

void X11EscapeGrab::drain()
{
    bool escape = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            // Hand the key on to the window that has the keyboard, as if nothing had grabbed it.
            xcb_allow_events(m_connection, XCB_ALLOW_REPLAY_KEYBOARD, press->time);
            escape = escape || press->detail == m_keycode;
        }
        std::free(event);
    }
    xcb_flush(m_connection);
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
        return;
    }
    if (escape)
        Q_EMIT pressed();
}
