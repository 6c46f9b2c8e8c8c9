#include "docks/todos/TodoDockNoteLogic.h"

#include "base/text/Graphemes.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The zone is applied before the date is taken, because one instant can fall on two days: 23:30
// UTC is already 01:30 the next day at UTC+2.
QDate dayIn(const QDateTime &at, const QTimeZone &zone)
{
    return at.toTimeZone(zone).date();
}

} // namespace

namespace TodoDockNoteLogic {

FormCheck check(const QString &text)
{
    const QString normalized = TodoLogic::normalizedText(text);
    FormCheck result;
    result.words = TodoLogic::wordCount(normalized);
    result.characters = Graphemes::count(normalized);
    result.isOverLimit = result.words > TodoLogic::maxWords || result.characters > TodoLogic::maxCharacters;
    result.canConfirm = !result.isOverLimit && !normalized.isEmpty();
    result.lengthHint = TodoLogic::lengthHint(text);
    return result;
}

QString placeholder(bool isNew)
{
    return isNew ? u"What needs doing? \u201CCall the dentist tomorrow at 3\u201D"_s
                 : u"What needs doing? Add context on another line."_s;
}

QString confirmHelp(const QString &confirmTitle)
{
    return confirmTitle + u" (Ctrl+\u21B5)"_s;
}

DueArea dueArea(const QString &text, bool isNew, const std::optional<TodoDockDue> &due, const QDateTime &now,
    const QTimeZone &zone, const QLocale &locale)
{
    DueArea area;
    const std::optional<TodoLogic::When> phrase = TodoLogic::parse(text, now, zone);
    // For a new note the parsed phrase is itself shown as the due line. For an existing note it is
    // only offered as a button beside the stored due, which stays in force.
    if (isNew) {
        if (phrase)
            area.dueLine = TodoLogic::dueLabel(phrase->dueAt, phrase->hasTime, now, zone, locale);
        return area;
    }
    if (due) {
        area.dueLine = TodoLogic::dueLabel(due->at, due->hasTime, now, zone, locale);
        area.showsClear = true;
    }
    // Only the instant counts: a phrase for the due's moment offers nothing new.
    if (phrase && (!due || due->at != phrase->dueAt)) {
        area.phraseButton = u"Due "_s + TodoLogic::dueLabel(phrase->dueAt, phrase->hasTime, now, zone, locale);
        area.phrase = phrase;
    }
    return area;
}

std::optional<TodoDockDue> dueOf(const TodoItem &note)
{
    if (!note.dueAt)
        return std::nullopt;
    return TodoDockDue { *note.dueAt, note.dueHasTime };
}

bool isOverdue(const TodoItem &note, const QDateTime &now, const QTimeZone &zone)
{
    if (note.isDone || !note.dueAt)
        return false;
    if (note.dueHasTime)
        return *note.dueAt < now;
    // A due without a time is compared by day, so it is not overdue at any hour of its own day and
    // becomes so when the next day starts in the zone.
    return dayIn(*note.dueAt, zone) < dayIn(now, zone);
}

std::optional<QUrl> sourceOf(const TodoItem &note)
{
    if (note.isDone || !note.sourceURL || note.sourceURL->trimmed().isEmpty())
        return std::nullopt;
    const QUrl url(*note.sourceURL, QUrl::StrictMode);
    // A scheme is required because text such as "example/page" parses as a valid relative URL but
    // names no place to open.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

RowValues rowValues(const TodoItem &note, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    RowValues row;
    row.title = TodoLogic::title(note.text, TodoLogic::titleLength);
    row.isOverdue = isOverdue(note, now, zone);
    if (note.dueAt) {
        row.dueLabel = TodoLogic::dueLabel(*note.dueAt, note.dueHasTime, now, zone, locale);
        // The order of the tests matters: a done note is muted whatever its date, and a note due
        // at 09:00 today is overdue at 10:00 rather than tinted as today.
        row.dueTint = note.isDone     ? DueTint::muted
            : row.isOverdue           ? DueTint::overdue
            : dayIn(*note.dueAt, zone) == dayIn(now, zone) ? DueTint::today
                                                           : DueTint::normal;
    }
    row.source = sourceOf(note);
    row.showsMetaLine = note.dueAt.has_value() || row.source.has_value();
    row.tooltip = note.isDone ? QString() : u"Click to edit"_s;
    return row;
}

QString noteLimitText()
{
    // The store's own refusal of a new note once the list is full.
    return TodoLogic::validate(u"."_s, TodoLogic::maxNotes, true).value_or(QString());
}

double likelyRowHeight(const QString &title, const QString &detail, bool showsMetaLine)
{
    // As the row lays its text out: title lines of 16 points at about 38 characters (13.5-point
    // type wrapped at words in a 256-point column), detail lines of 16.5 points at about 43
    // characters (12-point type), the meta line of 14 points, 4 points between the parts, at
    // least the check button's 18 points, and 22 points of padding.
    const auto lines = [](const QString &text, qsizetype perLine) {
        // Each line's length is divided by perLine and rounded up, with at least one row for an
        // empty line.
        qsizetype count = 0;
        for (const QStringView line : QStringView(text).split(u'\n'))
            count += std::max<qsizetype>(1, (line.size() + perLine - 1) / perLine);
        return count;
    };
    double text = 16 * double(lines(title, 38));
    if (!detail.isEmpty())
        text += 4 + 16.5 * double(std::min<qsizetype>(3, lines(detail, 43)));
    if (showsMetaLine)
        text += 4 + 14;
    return 22 + std::max(18.0, text);
}

} // namespace TodoDockNoteLogic
