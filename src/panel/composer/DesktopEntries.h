// Desktop entries read and launched through GLib's desktop application info: the one place that
// talks to GLib, so its macros stay out of the rest of the build.
#pragma once

#include <QString>

#include <optional>

namespace DesktopEntries {

/// @brief What the application index keeps of one entry.
struct Entry {
    QString name; ///< the localized Name
    QString icon; ///< the Icon value: a path or an icon-theme name; empty when none
    QString startupWMClass; ///< empty when the entry names none
};

/// @brief The outcome of reading one file.
struct Reading {
    std::optional<Entry> entry; ///< set for an application the menus show
    bool malformed = false; ///< the file is not a key file at all
};

/// Reads the entry at `path`: Type Application, not Hidden or NoDisplay, shown on this desktop.
[[nodiscard]] Reading read(const QString &path);

/// Launches the entry at `path` (its Exec line is expanded by GLib, never by a shell). Returns the
/// error's sentence, or none on success.
[[nodiscard]] std::optional<QString> launch(const QString &path);

} // namespace DesktopEntries
