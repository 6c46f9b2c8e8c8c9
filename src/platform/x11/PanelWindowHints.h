// EWMH hints of the floating main panel on X11: on every desktop, above other windows, out of the
// taskbar and the pager. Off X11 every call does nothing.
#pragma once

#include <QStringList>

#include <optional>

class QWindow;

namespace PanelWindowHints {

/// Marks `window` sticky (_NET_WM_DESKTOP 0xFFFFFFFF), above, and skipped by taskbar and pager.
/// An unmapped window gets the properties; a mapped one asks the window manager by client message.
void apply(QWindow *window);

/// What a window of the program asks of the window manager besides its Qt flags.
enum class Kind {
    /// On every desktop, above the others, out of the taskbar and the pager (panels, docks, bubbles).
    floating,
    /// Out of the taskbar and the pager only (the pickers and other passing windows).
    passing,
};
/// Gives `window` its hints each time it is shown, before it is mapped: a window manager drops a
/// window's states when it is unmapped, so hints given once are gone at the next show.
void applyOnEveryShow(QWindow *window, Kind kind = Kind::floating);

/// Gives a mapped `window` the keyboard directly (the hot key asked for it): a window manager's
/// focus-stealing guard refuses the application's ordinary activation request, whose time stamp
/// predates the key press that another connection received. Returns whether the window was mapped.
bool takeKeyboard(QWindow *window);
/// Whether the X server's keyboard focus is on `window` now (Qt's own active state follows the
/// focus events later, and can still hold from a focus the window manager took back). Off X11: false.
[[nodiscard]] bool hasKeyboard(QWindow *window);

/// The atom names of the window's _NET_WM_STATE, as the server holds them.
[[nodiscard]] QStringList netWmState(QWindow *window);
/// The window's _NET_WM_DESKTOP, when set.
[[nodiscard]] std::optional<quint32> desktop(QWindow *window);

} // namespace PanelWindowHints
