// The whole-page read of a browser window through its accessibility tree.
#pragma once

#include "platform/capture/ScreenPlatform.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <optional>
#include <stop_token>
#include <utility>
#include <variant>

class Clock;

Q_DECLARE_LOGGING_CATEGORY(lcScreenContext)

/// The part of a window an element belongs to.
enum class ScreenRegion { main, content, chrome };

namespace DocumentRead {

/// The page text was read.
struct Captured {
    QString text;
    std::optional<QString> title;
};
/// The window was walked but held no web area; body plus chrome characters, and that text.
struct NoWebContent {
    qsizetype windowChars = 0;
    QString windowText;
};
/// A web area yielded at most 199 characters.
struct ThinPage {
    qsizetype pageChars = 0;
    qsizetype windowChars = 0;
};
/// The application has neither a focused window nor any window.
struct NoWindow { };

using FullDocumentOutcome = std::variant<Captured, NoWebContent, ThinPage, NoWindow>;

/// The page text and its optional title.
using PageRead = std::pair<QString, std::optional<QString>>;

/// Whether the application is a web browser (its identifier is a known browser's, or one of them
/// followed by a full stop and more).
[[nodiscard]] bool isBrowser(const RunningApplication &application);
/// The known browsers' identifiers.
[[nodiscard]] const QStringList &browserIdentifiers();

/// The region an element gets from its inherited region and its subrole.
[[nodiscard]] ScreenRegion region(ScreenRegion inherited, const std::optional<QString> &subrole);

/// The lines of a text: split at every newline character, runs of white space made one space,
/// trimmed, empty lines dropped.
[[nodiscard]] QStringList cleanLines(const QString &text);

/// The texts an element carries by its role: its value, then its title and description.
[[nodiscard]] QStringList texts(AccessibleElement &element, const std::optional<QString> &role);

/// The host of a web area's address: lower case, without a leading "www.".
[[nodiscard]] std::optional<QString> host(AccessibleElement &webArea);

/// One walk of the application's focused window.
[[nodiscard]] FullDocumentOutcome walkDocument(AccessibleElement &application, const QString &appName);

/// The page's host, from a breadth-first search of at most 6 levels.
[[nodiscard]] std::optional<QString> sourceDomain(AccessibleElement &application);

/// Wakes the application's tree: visits at most 400 elements reading only their children.
void prime(AccessibleElement &application);

/// The text of the application's focused window as its accessibility tree gives it (an editor's
/// document, a form's fields and labels): one walk on a worker thread; none when the bus is off,
/// the application has no window or the walk found no text.
QCoro::Task<std::optional<QString>> readWindowText(ScreenPlatform *platform, qint32 pid, QString appName);

/// The page read with its retries (up to 10 walks, 0.25 s apart). Blocking walks run on a worker
/// thread. A stopped token drops the pauses but not the walks.
QCoro::Task<std::optional<PageRead>> readFullDocument(
    ScreenPlatform *platform, qint32 pid, QString appName, std::stop_token token, Clock *clock);

} // namespace DocumentRead
