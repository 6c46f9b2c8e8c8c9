/*
 * Turns the JSON input of calendar tools into checked values, builds Google's request bodies from
 * them, and formats events as lines of text. The fromInput functions read fields through
 * stringInput and stringList, parse times, then run the checks; the first failure throws
 * ToolInputError, so a returned value has passed them all. requestBody is the second step and
 * checks nothing again. No state is shared: the current time and the zone come in as arguments.
 */
#include "integrations/google/GoogleEventInputs.h"

#include "base/text/Graphemes.h"
#include "base/text/MailAddress.h"
#include "base/text/TextHelpers.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QUuid>

using namespace Qt::StringLiterals;

namespace GoogleToolLogic {

namespace {

[[noreturn]] void refuseInput(const QString &message)
{
    throw ToolInputError(message);
}

// Both values go into one arg() call, which replaces the markers in a single pass. With chained
// calls, a "%2" inside the user's field or value could be taken for a marker.
QString unparseableTime(const QString &field, const QString &value)
{
    return u"Could not parse '%1' value \"%2\". Use ISO 8601 with a UTC offset (2026-07-17T12:00:00-07:00) or a bare date (2026-07-17)."_s
        .arg(field, value);
}

/// A boundary that is present as a key: a usable text that reads as a date-time.
EventTime requiredTime(const QJsonObject &input, const QString &field, const QTimeZone &zone)
{
    // A key that is present with a number or another non-string value ends up here as missing, not
    // as unparseable.
    const auto text = stringInput(input, field);
    if (!text)
        refuseInput(u"Missing required field '%1'."_s.arg(field));
    const auto time = parseEventTime(*text, zone);
    if (!time)
        refuseInput(unparseableTime(field, *text));
    return *time;
}

// The table holds pointers to the optionals, so no text is copied for the check. EventCreateInput
// passes a plain QString as title; the temporary optional made from it lives until this call
// returns, which keeps its pointer valid.
void checkLengths(const std::optional<QString> &title, const std::optional<QString> &location,
    const std::optional<QString> &description)
{
    const std::pair<const std::optional<QString> *, std::pair<QString, qsizetype>> checks[] = {
        { &title, { u"title"_s, maxTitleCharacters } },
        { &location, { u"location"_s, maxLocationCharacters } },
        { &description, { u"description"_s, maxDescriptionCharacters } },
    };
    for (const auto &[value, limit] : checks) {
        if (!*value)
            continue;
        if (auto message = lengthError(limit.first, **value, limit.second))
            refuseInput(*message);
    }
}

void checkTimedLength(const EventTime &start, const EventTime &end)
{
    if (start.kind != EventTime::Kind::instant || end.kind != EventTime::Kind::instant)
        return;
    // The division drops the part below a full minute: 90 seconds count as 1 minute. A span less
    // than a minute over the maximum therefore still passes, while one just short of the minimum
    // is refused.
    const qint64 minutes = start.instant.msecsTo(end.instant) / 60'000;
    if (minutes < minEventMinutes)
        refuseInput(u"An event must last at least %1 minutes."_s.arg(minEventMinutes));
    if (minutes > maxEventMinutes)
        refuseInput(u"That event runs %1 minutes. A timed event can't be longer than %2 hours — use an all-day event (a bare date like 2026-07-17) for anything longer."_s
                .arg(minutes)
                .arg(maxEventMinutes / 60));
}

// Takes the start alone; the end is not measured against the year window. A start that yields no
// instant is passed over.
void checkYear(const EventTime &start, const QDateTime &now, const QTimeZone &zone)
{
    const auto instant = start.startInstant(zone);
    if (!instant)
        return;
    if (auto message = yearRangeError(*instant, now, zone))
        refuseInput(*message);
}

} // namespace

// A missing key and a value of another type both give nothing, so callers can't tell them apart.
// Where the difference matters, they ask input.contains() first.
std::optional<QString> stringInput(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    if (!value.isString())
        return std::nullopt;
    return nonEmptyTrimmed(value.toString());
}

QStringList stringList(const QJsonObject &input, const QString &key)
{
    const QJsonValue value = input.value(key);
    QStringList pieces;
    if (value.isArray()) {
        // Array elements are kept whole, commas included, and elements that are not strings are
        // dropped without an error.
        for (const QJsonValue &element : value.toArray()) {
            if (element.isString())
                pieces.append(element.toString());
        }
    } else if (value.isString()) {
        // A single string is read as a comma-separated list: "a, b" gives "a" and " b", and the
        // trimming below turns the second into "b". Duplicates stay in the result.
        pieces = value.toString().split(u',', Qt::SkipEmptyParts);
    }
    QStringList result;
    for (const QString &piece : std::as_const(pieces)) {
        if (auto trimmed = nonEmptyTrimmed(piece))
            result.append(*trimmed);
    }
    return result;
}

bool isValidAddress(const QString &address)
{
    return MailAddress::isValid(address);
}

ListWindow ListWindow::fromInput(const QJsonObject &input, const QDateTime &now, const QTimeZone &zone)
{
    // An absent bound returns nothing and gets the default below, but a text that can't be read as
    // a time is refused, so a typo never silently becomes the default window.
    const auto bound = [&](const QString &field) -> std::optional<QDateTime> {
        const auto text = stringInput(input, field);
        if (!text)
            return std::nullopt;
        const auto time = parseEventTime(*text, zone);
        const auto instant = time ? time->startInstant(zone) : std::nullopt;
        if (!instant)
            refuseInput(u"Could not parse '%1' value \"%2\"."_s.arg(field, *text));
        return instant;
    };
    ListWindow window;
    window.timeMin = bound(u"time_min"_s).value_or(now);
    // The default length counts from timeMin, not from now, so a request naming just a later
    // time_min still gets a full window. timeMin must be set first. A time_max in the past without
    // a time_min is refused below, because timeMin is then now.
    window.timeMax = bound(u"time_max"_s).value_or(window.timeMin.addSecs(defaultWindowSeconds));
    if (window.timeMin >= window.timeMax)
        refuseInput(u"'time_min' must be before 'time_max'."_s);
    return window;
}

EventTime defaultEnd(const EventTime &start, const QTimeZone &zone)
{
    if (start.kind == EventTime::Kind::instant)
        return EventTime::at(start.instant.addSecs(defaultEventSeconds));
    // Google treats the end date of an all-day event as exclusive, so a single day on 2026-07-31
    // ends on 2026-08-01. Stepping a QDate handles the month change and involves no zone, which is
    // why the parameter goes unused.
    const QDate day = QDate::fromString(start.date, u"yyyy-MM-dd"_s).addDays(1);
    Q_UNUSED(zone)
    return EventTime::allDayOn(day.toString(u"yyyy-MM-dd"_s));
}

void requireEndAfterStart(const EventTime &start, const EventTime &end, const QTimeZone &zone)
{
    // Equal instants are refused too, so an all-day event whose end repeats its start date does
    // not pass. If either side yields no instant, there is nothing to compare and the pair is let
    // through.
    const auto from = start.startInstant(zone);
    const auto to = end.startInstant(zone);
    if (from && to && *to <= *from)
        refuseInput(u"'end' must be after 'start'."_s);
}

std::optional<QString> lengthError(const QString &field, const QString &value, qsizetype limit)
{
    // Counts with Graphemes::count instead of size(), which would count UTF-16 units and charge an
    // emoji as two or more. A text exactly at the limit passes.
    const qsizetype count = Graphemes::count(value);
    if (count <= limit)
        return std::nullopt;
    return u"'%1' is too long (%2 characters). Keep it under %3."_s.arg(field).arg(count).arg(limit);
}

std::optional<QString> yearRangeError(const QDateTime &instant, const QDateTime &now, const QTimeZone &zone)
{
    // The window is built from calendar years in the given zone, and both edges belong to it: a
    // date exactly yearWindow years away at the same clock time is accepted. If either edge is not
    // a valid date-time, the check is skipped.
    const QDateTime local = now.toTimeZone(zone);
    const QDateTime earliest = local.addYears(-yearWindow);
    const QDateTime latest = local.addYears(yearWindow);
    if (!earliest.isValid() || !latest.isValid())
        return std::nullopt;
    if (instant >= earliest && instant <= latest)
        return std::nullopt;
    return u"That date (%1) is more than %2 years from today — check the year before saving."_s
        .arg(formatDay(instant, zone))
        .arg(yearWindow);
}

QJsonObject meetCreateRequest(const QString &requestID)
{
    return QJsonObject { { u"createRequest"_s,
        QJsonObject { { u"requestId"_s, requestID },
            { u"conferenceSolutionKey"_s, QJsonObject { { u"type"_s, u"hangoutsMeet"_s } } } } } };
}

EventCreateInput EventCreateInput::fromInput(const QJsonObject &input, const QTimeZone &zone, const QDateTime &now)
{
    EventCreateInput result;
    result.start = requiredTime(input, u"start"_s, zone);
    // The presence of the key decides, not its value: an "end" that is blank or not a string is
    // refused by requiredTime instead of falling back to the default length.
    result.end = input.contains(u"end"_s) ? requiredTime(input, u"end"_s, zone) : defaultEnd(result.start, zone);
    requireEndAfterStart(result.start, result.end, zone);

    result.attendees = stringList(input, u"attendees"_s);
    for (const QString &address : std::as_const(result.attendees)) {
        if (!isValidAddress(address))
            refuseInput(u"Attendee \"%1\" is not a valid email address."_s.arg(address));
    }
    if (result.attendees.size() > maxEventAttendees)
        refuseInput(u"That's %1 attendees. One event can hold %2 — invite fewer people, or send them an email instead."_s
                .arg(result.attendees.size())
                .arg(maxEventAttendees));

    const auto title = stringInput(input, u"title"_s);
    if (!title)
        refuseInput(u"Missing required field 'title'."_s);
    result.title = *title;
    result.location = stringInput(input, u"location"_s);
    result.description = stringInput(input, u"description"_s);
    // Only a JSON true switches this on; the string "true" or the number 1 leaves it off.
    result.addsGoogleMeet = input.value(u"add_google_meet"_s).isBool() && input.value(u"add_google_meet"_s).toBool();

    checkLengths(result.title, result.location, result.description);
    checkYear(result.start, now, zone);
    // Runs on the default end as well, since result.end is filled in either way by now.
    checkTimedLength(result.start, result.end);
    return result;
}

QJsonObject EventCreateInput::requestBody(const QTimeZone &zone) const
{
    QJsonObject body { { u"summary"_s, title }, { u"start"_s, start.requestJson(zone) },
        { u"end"_s, end.requestJson(zone) } };
    if (location)
        body.insert(u"location"_s, *location);
    if (description)
        body.insert(u"description"_s, *description);
    if (!attendees.isEmpty()) {
        QJsonArray list;
        for (const QString &address : attendees)
            list.append(QJsonObject { { u"email"_s, address } });
        body.insert(u"attendees"_s, list);
    }
    // Each call makes a new request id, by which Google tells a repeated conference request from a
    // new one. To send the same request again, reuse the body instead of calling this twice. The
    // "conferenceData" key is also what GoogleClient::eventRequestURL looks for when it adds the
    // conference version to the address.
    if (addsGoogleMeet)
        body.insert(u"conferenceData"_s, meetCreateRequest(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    return body;
}

// A field that is absent stays out of the patch, which leaves it unchanged in the calendar. An
// input without start, end or any usable text is refused, so an empty patch is never returned.
EventUpdatePatch EventUpdatePatch::fromInput(const QJsonObject &input, const QTimeZone &zone, const QDateTime &now)
{
    EventUpdatePatch result;
    for (const QString &field : { u"start"_s, u"end"_s }) {
        if (input.contains(field))
            result.patch.insert(field, requiredTime(input, field, zone));
    }
    // These iterators are used down to the last check, so nothing may be inserted into or removed
    // from the patch after this point.
    const auto start = result.patch.constFind(u"start"_s);
    const auto end = result.patch.constFind(u"end"_s);
    // Order and length can be checked only when both boundaries are given. With one alone, the
    // other lives in the stored event, which is not read here.
    if (start != result.patch.constEnd() && end != result.patch.constEnd())
        requireEndAfterStart(*start, *end, zone);
    const auto id = stringInput(input, u"event_id"_s);
    if (!id)
        refuseInput(u"Missing required field 'event_id'."_s);
    result.eventID = *id;
    result.summary = stringInput(input, u"title"_s);
    result.location = stringInput(input, u"location"_s);
    result.description = stringInput(input, u"description"_s);
    if (result.patch.isEmpty() && !result.summary && !result.location && !result.description)
        refuseInput(u"No fields to update — provide at least one of title, start, end, location, description."_s);
    checkLengths(result.summary, result.location, result.description);
    if (start != result.patch.constEnd())
        checkYear(*start, now, zone);
    if (start != result.patch.constEnd() && end != result.patch.constEnd())
        checkTimedLength(*start, *end);
    return result;
}

QJsonObject EventUpdatePatch::requestBody(const QTimeZone &zone) const
{
    QJsonObject body;
    if (summary)
        body.insert(u"summary"_s, *summary);
    if (location)
        body.insert(u"location"_s, *location);
    if (description)
        body.insert(u"description"_s, *description);
    // The map's keys, "start" and "end", are also Google's field names, so they are copied as they
    // are.
    for (auto it = patch.constBegin(); it != patch.constEnd(); ++it)
        body.insert(it.key(), it.value().requestJson(zone));
    return body;
}

QString eventLine(const CalendarEvent &event, const QTimeZone &zone)
{
    // The C locale keeps day and month names in English whatever the user's system language. A
    // timed event reads "- Fri Jul 17 9:00–9:30 — Title [id: x]"; the end adds its clock time and
    // no date.
    const QLocale posix = QLocale::c();
    const QDateTime start = event.start.toTimeZone(zone);
    QString line = u"- "_s + posix.toString(start, u"ddd MMM d"_s);
    if (event.allDay)
        line += u" (all day) — "_s;
    else
        line += u' ' + posix.toString(start, u"H:mm"_s) + u'–' + posix.toString(event.end.toTimeZone(zone), u"H:mm"_s)
            + u" — "_s;
    line += event.title;
    if (event.location && !event.location->isEmpty())
        line += u" @ "_s + *event.location;
    if (event.conferenceURL)
        line += u" [video call: "_s + *event.conferenceURL + u']';
    if (!event.attendees.isEmpty())
        line += u" (with "_s + attendeeEmails(event).join(u", "_s) + u')';
    if (const auto self = selfAttendee(event); self && self->reply == Attendee::Reply::needsAction)
        line += u" [awaiting your RSVP]"_s;
    // The id closes every line so that a later update, which requires "event_id", can name the
    // event.
    return line + u" [id: "_s + event.id + u']';
}

QString eventListing(const QList<CalendarEvent> &events, const QTimeZone &zone, bool more)
{
    if (events.isEmpty())
        return u"No events found in that period."_s;
    QStringList lines;
    for (const CalendarEvent &event : events)
        lines.append(eventLine(event, zone));
    // The number is the count of events listed, not the total in the calendar: 250 events with
    // more set gives "Showing the first 250 events". An empty list has already returned above,
    // whatever the flag says.
    if (more)
        lines.append(u"Showing the first "_s + QString::number(events.size())
            + u" events; more exist. Ask for a shorter period to see the rest."_s);
    return lines.join(u'\n');
}

} // namespace GoogleToolLogic
