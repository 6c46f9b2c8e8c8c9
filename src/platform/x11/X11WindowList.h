// The X11 window list through EWMH: the stacking order, each window's process, type, class and frame.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <optional>

/// One client window as the window manager lists it.
struct X11ClientWindow {
    ScreenWindow window;
    /// WM_CLASS instance and class.
    QString instanceName;
    QString className;
    /// An ordinary application window (type normal or dialog, or no type).
    bool isNormal = true;
};

namespace X11WindowList {

/// Whether the X server can be reached.
[[nodiscard]] bool available();

/// Client windows front to back: from _NET_CLIENT_LIST_STACKING when a window manager keeps it,
/// else from the root window's children. Absent without an X server.
[[nodiscard]] std::optional<QList<X11ClientWindow>> clients();

/// One client window described as clients() would list it; absent when it is gone.
[[nodiscard]] std::optional<X11ClientWindow> client(quint32 window);

/// The _NET_WM_ICON property of a window as its 32-bit values (width, height, then that many ARGB
/// pixels, repeated per size); empty when the window sets none.
[[nodiscard]] QList<quint32> netWmIcon(quint32 window);

/// The window _NET_ACTIVE_WINDOW names, when a window manager keeps it.
[[nodiscard]] std::optional<quint32> activeWindow();

/// The process a window's _NET_WM_PID names (one request, where client() makes several).
[[nodiscard]] std::optional<qint32> windowPid(quint32 window);

/// The root window's size, in pixels.
[[nodiscard]] std::optional<QSize> rootSize();

/// The pixels of a rectangle of the root window (what the screen shows there), clipped to the screen.
[[nodiscard]] QImage grabRoot(const QRect &rect);

/// A window's frame in root coordinates, absent when it is gone.
[[nodiscard]] std::optional<QRect> frameOf(quint32 window);

} // namespace X11WindowList
