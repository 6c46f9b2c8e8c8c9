// The text pieces of a note written into the vault: one-line titles, hashtag and "Related:" lines,
// a new note's text, an appended section, file names and a free path in a folder.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <functional>
#include <optional>

namespace NoteText {

inline constexpr qsizetype stemLimit = 80;
inline constexpr int numberedAttempts = 50;

/// Lines trimmed of spaces and tabs, empty ones dropped, joined by one space.
[[nodiscard]] QString singleLine(const QString &text);
/// "#" removed, blanks to "-", only letters, digits, "_", "/" and "-", lower case; empty for a
/// tag of digits only.
[[nodiscard]] QString hashtagForm(const QString &tag);
[[nodiscard]] QString hashtagLine(const QStringList &tags);
[[nodiscard]] QString relatedSection(const QStringList &links);
/// Title line, tag line, body and related line, blank-line separated, ended by one newline.
[[nodiscard]] QString noteText(const QString &body, const std::optional<QString> &title, const QStringList &tags,
    const QStringList &links);
/// The note's text trimmed, a blank line and the section, ended by one newline.
[[nodiscard]] QString appendedText(const QString &section, const std::optional<QString> &current);
/// "## <title> — HH:mm" (or "## From Quorvel — HH:mm"), then the tag line, body and related line.
[[nodiscard]] QString section(const QString &body, const std::optional<QString> &title, const QStringList &tags,
    const QStringList &links, const QDateTime &moment, const QTimeZone &zone);
[[nodiscard]] QString slug(const std::optional<QString> &title);
/// "yyyy-MM-dd HH-mm-ss" in `zone`.
[[nodiscard]] QString fileTimestamp(const QDateTime &moment, const QTimeZone &zone);
[[nodiscard]] QString fileName(const std::optional<QString> &title, const QDateTime &moment, const QTimeZone &zone);
/// The first free name of the file in the folder: plain, then " 1" … " 50", then timestamped
/// (untested).
[[nodiscard]] QString uniqueNotePath(const QString &folder, const QString &fileName, const QDateTime &moment,
    const QTimeZone &zone, const std::function<bool(const QString &)> &isTaken);

} // namespace NoteText
