// The to-do list as the models read it, and the readers of their tool input.
#include "docks/todos/TodoStore.h"

#include "docks/todos/TodoLogic.h"

#include "base/json/JsonCoding.h"
#include "base/text/TextHelpers.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

constexpr int todoListedNotes = 40;

QJsonObject todoProperty(const QString &type, const QString &description)
{
    return { { u"type"_s, type }, { u"description"_s, description } };
}

// The properties become an object schema, and every name in required should also be a key of
// properties. An empty required, as for list_todos, is written as an empty array.
QJsonObject todoSpec(const QString &name, const QString &description, const QJsonObject &properties,
    const QStringList &required)
{
    return { { u"name"_s, name }, { u"description"_s, description },
        { u"input_schema"_s,
            QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, properties },
                { u"required"_s, QJsonArray::fromStringList(required) } } } };
}

// Other types are not converted: a missing member, null or a number gives none, so an "id" sent as
// the number 1234 is refused just like a missing one.
std::optional<QString> todoTrimmedString(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    if (!value.isString())
        return std::nullopt;
    return nonEmptyTrimmed(value.toString());
}

} // namespace

QList<QJsonObject> TodoStore::toolSpecs()
{
    return {
        todoSpec(u"add_todo"_s,
            u"Add an item to the user's to-do list in Quorvel \u2014 a local scratch list they see at the right edge of "
            "their screen. Items may carry a due time.\n\nCall this when the user says they need to do something, asks "
            "to be reminded of something, or asks for it to be written down or added to their list. Write the item as "
            "the task itself, in the imperative \u2014 \"Renew the domain\", not \"You need to renew the domain\" and not "
            "\"remind me to renew the domain\". If they name a time or a day, pass it as \"due\" rather than leaving it in "
            "the text.\n\nA to-do and a calendar event are different things and one request can want both. \"Add the "
            "design review to my schedule and my to-dos\" means call create_calendar_event AND this tool \u2014 the event "
            "books the hour, the to-do is the reminder they will see at the edge of the screen. Use "
            "create_calendar_event alone when something occupies a slot in the day (a meeting, anything with other "
            "people on it); use this alone for a task that merely has a deadline.\n\nDo not call it for a durable note "
            "or conclusion (use save_note), or for a task the user only mentioned in passing without asking for it to "
            "be kept."_s,
            QJsonObject {
                { u"text"_s,
                    todoProperty(u"string"_s,
                        u"The task, in the imperative. Put any context on a second line \u2014 the list shows the first "
                        "line as the title and the rest underneath."_s) },
                { u"due"_s,
                    todoProperty(u"string"_s,
                        u"Optional. When it needs doing, in the user's own time zone: \"2026-08-18T15:00\" for a time, or "
                        "\"2026-08-18\" for a day with no particular hour. Resolve relative words like \"tomorrow\" "
                        "yourself against the current date. Omit it entirely when no time was named \u2014 never guess "
                        "one."_s) },
                { u"source"_s,
                    todoProperty(u"string"_s,
                        u"Optional but strongly preferred when the task came from somewhere you can link to: the Slack "
                        "permalink of the message, the pull request or issue URL, the note. Pass the real URL you saw in "
                        "a tool result \u2014 never invent or reconstruct one. Omit it when the task came from the "
                        "conversation itself."_s) } },
            { u"text"_s }),
        todoSpec(u"list_todos"_s,
            u"Read the user's to-do list. Use it to answer any question about what they still have open, and always "
            "call it before complete_todo so you have the item's id."_s,
            QJsonObject { { u"include_done"_s,
                todoProperty(u"boolean"_s,
                    u"Include items already ticked off. Defaults to false \u2014 open work is almost always the "
                    "question."_s) } },
            {}),
        todoSpec(u"complete_todo"_s,
            u"Tick an item off the user's to-do list. Call list_todos first to find the item's id \u2014 never guess "
            "one."_s,
            QJsonObject { { u"id"_s, todoProperty(u"string"_s, u"The id shown beside the item by list_todos."_s) } },
            { u"id"_s }),
    };
}

QString TodoStore::toolGuidance(int openCount, const QDateTime &now, const QTimeZone &zone)
{
    QString count;
    if (openCount == 0)
        count = u"Their list is currently empty."_s;
    else if (openCount == 1)
        count = u"They have 1 item open on it."_s;
    else
        count = u"They have %1 items open on it."_s.arg(openCount);
    // The time is converted to the user's zone first, because the model works out words like
    // "tomorrow" from it: 22:30 UTC on 2026-08-17 reads "Tuesday 2026-08-18 00:30" two hours east.
    // The C locale keeps the day name English whatever the system language.
    return u"The user keeps a to-do list inside Quorvel, at the right edge of their screen. "_s + count
        + u" It is local to this computer, and an item on it can carry a due time. It is still not a calendar: it "
          "books nothing and tells nobody else. When a request names both \u2014 \"put it on my schedule and my "
          "to-dos\" \u2014 write both, one call each, and say so in one sentence rather than listing what you did "
          "twice.\n\nIt is currently "_s
        + QLocale::c().toString(now.toTimeZone(zone), u"dddd yyyy-MM-dd HH:mm"_s) + u" for them (time zone "_s
        + QString::fromLatin1(zone.id())
        + u"). Resolve any relative day or time against that before passing it as \"due\"."_s;
}

QString TodoStore::contextBlock(const QString &listText, int openCount)
{
    const QString open = openCount == 1 ? u"1 item is open"_s : u"%1 items are open"_s.arg(openCount);
    return u"The user keeps a to-do list inside Quorvel, at the right edge of their screen. Here it is in full \u2014 "_s
        + open + u" \u2014 read directly from the list a moment ago:\n\n<todos>\n"_s + listText
        + u"\n</todos>\n\nAnswer anything they ask about their list from that block. It is the live list, not an "
          "example, and nothing else in this request describes it \u2014 in particular, do not answer from their screen "
          "or say you can't see the list.\n\nYou cannot change it on this turn. If they want something added, tell "
          "them to type \"@todos\" followed by the item \u2014 that files it instantly \u2014 rather than claiming you "
          "added it yourself."_s;
}

// Filters first and caps afterwards, so finished notes that are left out do not use up any of the
// 40 lines. The notes keep the order they are passed in.
QString TodoStore::listText(const QList<TodoItem> &notes, bool includeDone, const QTimeZone &zone)
{
    QList<TodoItem> items;
    for (const TodoItem &note : notes) {
        if (includeDone || !note.isDone)
            items.append(note);
    }
    // With finished notes left out, an empty result does not mean an empty list, so the sentence
    // then says only that nothing is open.
    if (items.isEmpty())
        return includeDone ? u"The to-do list is empty."_s : u"Nothing is open on the to-do list."_s;
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), todoListedNotes); ++i) {
        const TodoItem &note = items.at(i);
        QString line = shortID(note.id) + u"  "_s;
        if (note.isDone)
            line += u"[done] "_s;
        // A note may span several lines but must stay on one here, so that each id heads one row:
        // "Call the bank", a blank line and "ask about fees" become "Call the bank · ask about
        // fees".
        line += note.text.split(u'\n', Qt::SkipEmptyParts).join(u" \u00B7 "_s);
        if (note.dueAt)
            line += u" (due "_s + dueText(*note.dueAt, note.dueHasTime, zone) + u')';
        lines.append(line);
    }
    // The rest is counted from the filtered notes: 45 of them give 40 lines and then "… and 5
    // more."
    if (items.size() > todoListedNotes)
        lines.append(u"\u2026 and %1 more."_s.arg(items.size() - todoListedNotes));
    return lines.join(u'\n');
}

// Drops hyphens and case in the same way as noteMatchingID, so a short id is a prefix that
// function can find again.
QString TodoStore::shortID(const QUuid &id)
{
    return JsonCoding::uuidText(id).remove(u'-').left(8).toLower();
}

std::optional<TodoItem> TodoStore::noteMatchingID(const QString &id, const QList<TodoItem> &notes)
{
    // Hyphens and case go from both sides of the comparison, and the length is checked after that,
    // so "AB-C" counts as three characters and is refused.
    const QString wanted = id.trimmed().remove(u'-').toLower();
    if (wanted.size() < 4)
        return std::nullopt;
    std::optional<TodoItem> match;
    for (const TodoItem &note : notes) {
        if (!JsonCoding::uuidText(note.id).remove(u'-').toLower().startsWith(wanted))
            continue;
        // A second match makes the prefix ambiguous, and the answer is none: with two notes
        // starting 3f2a, taking the first could tick off the wrong one. More digits settle it.
        if (match)
            return std::nullopt;
        match = note;
    }
    return match;
}

std::optional<QString> TodoStore::inputText(const QJsonObject &input)
{
    return todoTrimmedString(input, u"text"_s);
}

std::optional<QString> TodoStore::inputID(const QJsonObject &input)
{
    return todoTrimmedString(input, u"id"_s);
}

std::optional<QString> TodoStore::inputSource(const QJsonObject &input)
{
    const QJsonValue value = input.value(u"source"_s);
    if (!value.isString())
        return std::nullopt;
    return TodoLogic::sourceURL(value.toString());
}

bool TodoStore::inputIncludeDone(const QJsonObject &input)
{
    const QJsonValue value = input.value(u"include_done"_s);
    if (value.isBool())
        return value.toBool();
    // A boolean sent as text is accepted too: "True" counts as true, while "yes", a number or a
    // missing member means open notes only.
    if (value.isString())
        return value.toString().compare(u"true"_s, Qt::CaseInsensitive) == 0;
    return false;
}

// Tries a bare day, then a wall time in the zone, then a full ISO 8601 date. The flag beside the
// date says whether a time was given. None covers both a missing and an unreadable member, and
// runAddTodo then uses the due time captured from the text, if there is one.
std::optional<std::pair<QDateTime, bool>> TodoStore::inputDue(const QJsonObject &input, const QTimeZone &zone)
{
    const std::optional<QString> text = todoTrimmedString(input, u"due"_s);
    if (!text)
        return std::nullopt;
    const QDate day = QDate::fromString(*text, u"yyyy-MM-dd"_s);
    if (day.isValid()) {
        // The day's first moment is asked for instead of 00:00, since a clock change at midnight
        // skips that time in some zones.
        const QDateTime start = day.startOfDay(zone);
        if (start.isValid())
            return std::pair { start, false };
    }
    // "yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd'T'HH:mm", "yyyy-MM-dd HH:mm": read as wall time in the zone
    // (a time a clock change skips still reads).
    static const QRegularExpression timed(
        u"^(\\d{4}-\\d{2}-\\d{2})(?:T(\\d{2}:\\d{2}(?::\\d{2})?)| (\\d{2}:\\d{2}))$"_s);
    if (const QRegularExpressionMatch match = timed.match(*text); match.hasMatch()) {
        // Group 2 holds the clock after a "T" and group 3 the one after a space; a match fills
        // just one. "2026-08-18T15:00" gives "15:00", five characters, so it is read as HH:mm,
        // while "15:00:30" has eight and needs the format with seconds.
        const QString clock = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
        const QDate date = QDate::fromString(match.captured(1), u"yyyy-MM-dd"_s);
        const QTime time = QTime::fromString(clock, clock.size() > 5 ? u"HH:mm:ss"_s : u"HH:mm"_s);
        if (const std::optional<QDateTime> at = TodoLogic::wallTime(date, time, zone))
            return std::pair { *at, true };
    }
    // Text with its own offset, such as "2026-08-18T15:00:00+02:00", fails the anchored pattern
    // above and is read here, where the offset and not the user's zone fixes the moment.
    if (const std::optional<QDateTime> at = parseISO8601Date(*text))
        return std::pair { *at, true };
    return std::nullopt;
}

QString TodoStore::dueText(const QDateTime &date, bool hasTime, const QTimeZone &zone)
{
    // Converting comes before formatting, as the zone can change the day too: 23:00 UTC on
    // 2026-08-17 is 2026-08-18 in a zone two hours ahead. Both formats are ones inputDue reads, so
    // a date shown to the model can be sent back unchanged.
    return date.toTimeZone(zone).toString(hasTime ? u"yyyy-MM-dd'T'HH:mm"_s : u"yyyy-MM-dd"_s);
}
