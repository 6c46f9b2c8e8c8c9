#include "panel/ui/WindowEffects.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char blurAtomName[] = "_KDE_NET_WM_BLUR_BEHIND_REGION";

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name, bool onlyIfExists)
{
    const auto cookie = xcb_intern_atom(connection, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t value = XCB_ATOM_NONE;
    if (reply) {
        value = reply->atom;
    }
    std::free(reply);
    return value;
}

bool compositorOffersBlur(xcb_connection_t *connection)
{
    const xcb_atom_t blur = atom(connection, blurAtomName, true);
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED", true);
    if (blur == XCB_ATOM_NONE || supported == XCB_ATOM_NONE) {
        return false;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) {
        return false;
    }
    const auto cookie = xcb_get_property(connection, 0, screen->root, supported, XCB_ATOM_ATOM, 0, 4096);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count && !found; ++i) {
            found = atoms[i] == blur;
        }
    }
    std::free(reply);
    return found;
}

} // namespace

WindowEffects::WindowEffects(QObject *parent)
    : QObject(parent)
{
    if (xcb_connection_t *connection = x11Connection()) {
        m_blurAvailable = compositorOffersBlur(connection);
    }
}

WindowEffects &WindowEffects::shared()
{
    static WindowEffects *instance = new WindowEffects;
    return *instance;
}

WindowEffects *WindowEffects::create(QQmlEngine *, QJSEngine *)
{
    WindowEffects *instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool WindowEffects::enableBlurBehind(QWindow *window) const
{
    xcb_connection_t *connection = x11Connection();
    if (!m_blurAvailable || !window || !connection) {
        return false;
    }
    // An empty region asks for the whole window.
    const xcb_atom_t blur = atom(connection, blurAtomName, false);
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), blur, XCB_ATOM_CARDINAL, 32, 0, nullptr);
    xcb_flush(connection);
    return true;
}
