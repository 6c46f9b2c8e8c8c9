// Opens the desktop's own settings at the page that grants a permission, and web links: by
// argument vector, never through a shell.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace DesktopSettingsLinks {

enum class Pane { accessibility, sound };

/// @brief A settings tool to start: the program's full path and its arguments.
struct Command {
    QString program;
    QStringList arguments;
    friend bool operator==(const Command &, const Command &) = default;
};

/// The first settings tool on `pathVariable` (a PATH value) that opens `pane`, tried in the order
/// GNOME's control centre, then KDE's systemsettings and systemsettings5; none when none is there.
[[nodiscard]] std::optional<Command> commandFor(Pane pane, const QString &pathVariable);

/// Starts the tool found on this process's PATH, detached; false when none was found or it did not start.
bool openPane(Pane pane);

/// Whether `text` is a link this application opens: http, https or mailto with a target.
[[nodiscard]] bool isOpenableLink(const QString &text);

/// Opens an http, https or mailto link with the desktop's default handler; any other text does
/// nothing. Returns whether it was handed on.
bool openUrlString(const QString &text);

} // namespace DesktopSettingsLinks
