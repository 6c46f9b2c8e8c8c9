// Where a note goes, as text: the stored one-line form of a destination, its menu title, note
// paths, the vault's daily-notes settings and the name of a day's daily note.
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace NoteDestinationLogic {

/// The vault's daily-notes settings: a vault-relative folder (empty: the root) and a date format
/// in the note application's moment-style tokens.
struct DailyNoteSettings {
    QString folder;
    QString format = QStringLiteral("YYYY-MM-DD");
    friend bool operator==(const DailyNoteSettings &, const DailyNoteSettings &) = default;
};

[[nodiscard]] inline NoteDestination automatic() { return { NoteDestination::Kind::automatic, {}, {} }; }
[[nodiscard]] inline NoteDestination dailyNote() { return { NoteDestination::Kind::dailyNote, {}, {} }; }
[[nodiscard]] inline NoteDestination note(QString path) { return { NoteDestination::Kind::note, std::move(path), {} }; }
[[nodiscard]] inline NoteDestination folder(QString path)
{
    return { NoteDestination::Kind::folder, std::move(path), {} };
}
[[nodiscard]] inline NoteDestination notionPage(QString id, QString title)
{
    return { NoteDestination::Kind::notionPage, std::move(id), std::move(title) };
}

/// "auto", "daily", "note:" + path, "folder:" + path, "notion:" + id + "|" + title.
[[nodiscard]] QString storageValue(const NoteDestination &destination);
/// Never fails: unknown texts are "File it for me".
[[nodiscard]] NoteDestination fromStorage(const std::optional<QString> &text);
[[nodiscard]] QString menuTitle(const NoteDestination &destination);
[[nodiscard]] QString pathWithoutMarkdownExtension(const QString &path);
/// Blanks and "/" trimmed at both ends, ".md" appended unless the extension is md or markdown.
[[nodiscard]] QString normalizedNotePath(const QString &path);
/// `text` without the characters `strip` accepts at both ends.
template <typename Strip> [[nodiscard]] QString trimmedWith(const QString &text, const Strip &strip)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && strip(text.at(start)))
        ++start;
    while (end > start && strip(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
/// A folder path as the writer and the filer compare it: trimmed, without leading or trailing "/".
[[nodiscard]] QString trimmedFolder(const QString &folder);

/// Reads "daily-notes.json"; nothing, bad JSON or a non-object gives the defaults.
[[nodiscard]] DailyNoteSettings dailyNoteSettings(const std::optional<QByteArray> &bytes);
/// The vault-relative path of the day's daily note, formatted in `zone`.
[[nodiscard]] QString dailyNoteName(const QDateTime &moment, const DailyNoteSettings &settings, const QTimeZone &zone);
/// The moment-style format as a date pattern (the ICU pattern language).
[[nodiscard]] QString dateFormat(const QString &momentFormat);
[[nodiscard]] QString dateFormatToken(const QString &run);
/// The moment formatted with `pattern` in the en_US_POSIX locale and `zone`.
[[nodiscard]] QString formatDate(const QDateTime &moment, const QString &pattern, const QTimeZone &zone);

/// The stored default ("obsidianNoteDestination"); none stored is "File it for me".
[[nodiscard]] NoteDestination saved();
/// The remembered destinations, newest first, without "File it for me" and the daily note.
[[nodiscard]] QList<NoteDestination> recent();
/// Puts the destination first among the recent ones (at most 5); nothing for the automatic and
/// daily choices.
void remember(const NoteDestination &destination);

} // namespace NoteDestinationLogic
