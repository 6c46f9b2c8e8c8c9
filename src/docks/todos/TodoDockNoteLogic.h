// What the to-do dock's note form and note rows show, as pure functions of the text or note, the
// dock's clock and the user's zone and locale: validity and the limit label, the due area, and a
// row's title, overdue mark, due chip and source link.
#pragma once

#include "docks/todos/TodoItem.h"
#include "docks/todos/TodoLogic.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>

#include <optional>

/// @brief A due date on its way between a note and the form.
struct TodoDockDue {
    QDateTime at;
    bool hasTime = false;
    friend bool operator==(const TodoDockDue &, const TodoDockDue &) = default;
};

namespace TodoDockNoteLogic {

/// The form's reading of its text.
struct FormCheck {
    qsizetype words = 0;
    qsizetype characters = 0;
    /// More than 200 words or 1400 characters: the field turns invalid.
    bool isOverLimit = false;
    /// Not over a limit and not empty once normalised.
    bool canConfirm = false;
    /// The limit label, when the text is near or past a limit.
    std::optional<QString> lengthHint;
    friend bool operator==(const FormCheck &, const FormCheck &) = default;
};
[[nodiscard]] FormCheck check(const QString &text);

[[nodiscard]] QString placeholder(bool isNew);
/// The confirm button's tooltip: the title and the shortcut.
[[nodiscard]] QString confirmHelp(const QString &confirmTitle);

/// The form's due area.
struct DueArea {
    /// The accent line: the composer's reading of its phrase, or the editor's due.
    std::optional<QString> dueLine;
    /// The editor's "Clear" button (only with a due).
    bool showsClear = false;
    /// The editor's due-phrase button: its label ("Due " + the phrase's label) and what pressing
    /// it writes.
    std::optional<QString> phraseButton;
    std::optional<TodoLogic::When> phrase;
    friend bool operator==(const DueArea &, const DueArea &) = default;
};
[[nodiscard]] DueArea dueArea(const QString &text, bool isNew, const std::optional<TodoDockDue> &due,
    const QDateTime &now, const QTimeZone &zone, const QLocale &locale);

/// The due of a note, for its editor.
[[nodiscard]] std::optional<TodoDockDue> dueOf(const TodoItem &note);

/// The colour of a row's due chip.
enum class DueTint { muted, overdue, today, normal };

/// What a note row shows.
struct RowValues {
    QString title;
    bool isOverdue = false;
    std::optional<QString> dueLabel;
    DueTint dueTint = DueTint::normal;
    /// The note's source link, only while the note is open and the text reads as a link.
    std::optional<QUrl> source;
    bool showsMetaLine = false;
    /// "Click to edit" while open, none while done.
    QString tooltip;
    friend bool operator==(const RowValues &, const RowValues &) = default;
};
[[nodiscard]] bool isOverdue(const TodoItem &note, const QDateTime &now, const QTimeZone &zone);
/// The note's source link: only while the note is open and its text reads as a link.
[[nodiscard]] std::optional<QUrl> sourceOf(const TodoItem &note);
[[nodiscard]] RowValues rowValues(const TodoItem &note, const QDateTime &now, const QTimeZone &zone, const QLocale &locale);
/// The height a note row will likely take in the dock, in points: its padding, the title's lines,
/// up to three lines of detail and the meta line, at the characters the dock's column takes to a
/// line. It stands in for the row until the row is made.
[[nodiscard]] double likelyRowHeight(const QString &title, const QString &detail, bool showsMetaLine);

/// The store's refusal at the note limit, shown when the composer cannot open.
[[nodiscard]] QString noteLimitText();

} // namespace TodoDockNoteLogic
