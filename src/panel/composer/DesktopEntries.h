// Desktop entries read and launched through GLib's desktop application info: the one place that
// talks to GLib, so its macros stay out of the rest of the build.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace DesktopEntries {

/// @brief What the application index keeps of one entry.
struct Entry {
    QString name; ///< the localized Name
    QString icon; ///< the Icon value: a path or an icon-theme name; empty when none
    QString startupWMClass; ///< empty when the entry names none
    friend bool operator==(const Entry &, const Entry &) = default;
};

/// @brief The outcome of reading one file.
struct Reading {
    std::optional<Entry> entry; ///< set for an application the menus show
    bool malformed = false; ///< the file is not a key file at all
    friend bool operator==(const Reading &, const Reading &) = default;
};

/// Program name (TryExec, or the first word of Exec) → whether it is found on PATH. One scan shares
/// one, so each program is looked up once.
using ProgramLookups = QHash<QByteArray, bool>;

/// Reads the entry at `path`: Type Application, not Hidden or NoDisplay, shown on this desktop, its
/// TryExec and Exec programs found. Reads the few keys this needs itself; a file with anything its
/// plain reader does not take (escapes it does not know, unusual keys or groups, a key twice, no
/// Name) is read through GLib instead, so the answer is always GLib's.
[[nodiscard]] Reading read(const QString &path, ProgramLookups *programs = nullptr);

/// The same reading done wholly by GLib's desktop application info (the reference, and the road
/// for files the plain reader leaves).
[[nodiscard]] Reading readThroughGLib(const QString &path);

/// Launches the entry at `path` (its Exec line is expanded by GLib, never by a shell). Returns the
/// error's sentence, or none on success.
[[nodiscard]] std::optional<QString> launch(const QString &path);

} // namespace DesktopEntries
