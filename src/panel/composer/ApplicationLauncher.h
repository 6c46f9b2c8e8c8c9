// Opening an installed application: its running window is brought to the front, else its desktop
// entry is launched.
#pragma once

#include "panel/composer/InstalledApplicationIndex.h"

#include <functional>
#include <optional>

namespace ApplicationLauncher {

/// @brief What opening needs of the desktop; tests pass their own.
struct Platform {
    /// A top-level window whose WM_CLASS (class or instance) is this, case-insensitively.
    std::function<std::optional<quint32>(const QString &wmClass)> windowOf;
    /// Brings that window to the front.
    std::function<void(quint32 window)> activate;
    /// Launches a desktop entry; the error's sentence, or none.
    std::function<std::optional<QString>(const QString &entryPath)> launch;

    /// The X11 window list, _NET_ACTIVE_WINDOW and GLib's launcher.
    [[nodiscard]] static Platform desktop();
};

/// The WM_CLASS a running instance shows: StartupWMClass, else the id without ".desktop".
[[nodiscard]] QString windowClass(const InstalledApplicationIndex::Application &application);

/// Activates the application's window when one is open, else launches it. A failure is logged as
/// "Could not open <name>: <reason>" and nothing else; returns false then.
bool open(const InstalledApplicationIndex::Application &application, const Platform &platform);

} // namespace ApplicationLauncher
