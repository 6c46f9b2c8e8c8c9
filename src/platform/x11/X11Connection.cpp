#include "platform/x11/X11Connection.h"

X11Connection::X11Connection()
{
    connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
        return;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    root = it.data->root;
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(connection, &ewmh);
    ewmhReady = xcb_ewmh_init_atoms_replies(&ewmh, cookies, nullptr) != 0;
}

X11Connection::~X11Connection()
{
    if (ewmhReady)
        xcb_ewmh_connection_wipe(&ewmh);
    if (connection)
        xcb_disconnect(connection);
}

X11Connection *X11Connection::shared()
{
    static X11Connection connection;
    return connection.connection ? &connection : nullptr;
}

X11OwnConnection openOwnX11Connection(const char *displayName)
{
    X11OwnConnection own;
    xcb_connection_t *connection = xcb_connect(displayName, &own.screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return {};
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < own.screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return {};
    }
    own.connection = connection;
    own.screen = screens.data;
    return own;
}
