// Event drafts of the schedule dock: how they are made, the rules they must pass before a write,
// guest text, and the Calendar insert and patch bodies.
#include "docks/schedule/ScheduleDayLogic.h"

#include "integrations/google/GoogleEventInputs.h"
#include "integrations/google/GoogleEventLogic.h"

#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ScheduleDayLogic {

namespace {

// Tries one UTC offset: reads the wall time as if it were UTC, subtracts the offset, and keeps the
// instant only if the zone shows the same date and time there. With an offset of 3600 seconds,
// 09:00 becomes 08:00 UTC, which must read 09:00 again. An invalid result means the offset doesn't
// fit.
QDateTime candidateAt(const QDateTime &utcGuess, int offset, QDate date, QTime time, const QTimeZone &zone)
{
    const QDateTime instant = utcGuess.addSecs(-offset);
    const QDateTime local = instant.toTimeZone(zone);
    return local.date() == date && local.time() == time ? instant : QDateTime();
}

// Comparison keys for guests: trimmed and lower-cased, so spellings that differ in case count as
// one. Order and repeats are lost.
QSet<QString> guestKeys(const QStringList &addresses)
{
    QSet<QString> keys;
    for (const QString &address : addresses)
        keys.insert(address.trimmed().toLower());
    return keys;
}

QJsonObject timesInto(QJsonObject body, const Draft &draft, const QTimeZone &zone)
{
    using GoogleToolLogic::EventTime;
    const QDateTime end = endDate(draft, zone);
    if (draft.isAllDay) {
        body.insert(u"start"_s, EventTime::allDayOn(allDayDateString(draft.start, zone)).requestJson(zone));
        // The end is the day after the last one, so a single day on 3 May goes out as 3 May to 4
        // May.
        body.insert(u"end"_s, EventTime::allDayOn(allDayDateString(end, zone)).requestJson(zone));
    } else {
        body.insert(u"start"_s, EventTime::at(draft.start).requestJson(zone));
        body.insert(u"end"_s, EventTime::at(end).requestJson(zone));
    }
    return body;
}

bool wantsMeet(const Draft &draft)
{
    // An event that already has a call link gets no second one, even with the option on.
    return draft.addsGoogleMeet && !draft.conferenceURL;
}

QJsonObject meetRequest()
{
    return GoogleToolLogic::meetCreateRequest(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace

// Finds the instant at which the zone's clocks show this date and time. A time skipped by a clock
// change has none: it moves on by the length of the gap or, with nextTime, to the first instant
// after it. An invalid date or time gives an invalid result.
QDateTime wallClock(QDate date, QTime time, const QTimeZone &zone, bool nextTime)
{
    const QDateTime utcGuess(date, time, QTimeZone::utc());
    if (!utcGuess.isValid())
        return {};
    // The zone's offsets on either side of the wall time: one matches, two match on a repeated
    // hour (the earlier instant wins), none in a skipped hour.
    const int before = zone.offsetFromUtc(utcGuess.addSecs(-14 * 3600));
    const int after = zone.offsetFromUtc(utcGuess.addSecs(14 * 3600));
    QDateTime best;
    for (const int offset : { before, after, zone.offsetFromUtc(utcGuess) }) {
        const QDateTime found = candidateAt(utcGuess, offset, date, time, zone);
        // If clocks go back from +2 to +1 at 03:00, then 02:30 fits both 00:30 and 01:30 UTC, and
        // 00:30 is kept.
        if (found.isValid() && (!best.isValid() || found < best))
            best = found;
    }
    if (best.isValid())
        return best.toTimeZone(zone);
    // Applies the offset from before the gap. With clocks going from 02:00 (+1) to 03:00 (+2),
    // 02:30 becomes 01:30 UTC, which reads 03:30.
    const QDateTime shifted = utcGuess.addSecs(-before);
    if (nextTime) {
        // previousTransition looks strictly before its argument, so the extra second also catches
        // a change exactly at the shifted instant, as when 02:00 itself is asked for. In the
        // example above, 02:00 and 02:30 both give 03:00.
        const QTimeZone::OffsetData transition = zone.previousTransition(shifted.addSecs(1));
        if (transition.atUtc.isValid() && transition.atUtc <= shifted)
            return transition.atUtc.toTimeZone(zone);
    }
    return shifted.toTimeZone(zone);
}

Draft Draft::forDay(const QDateTime &day, const QDateTime &now, const QTimeZone &zone)
{
    Draft draft;
    if (dayOffset(now, day, zone) != 0) {
        const QDateTime nine = wallClock(day.toTimeZone(zone).date(), QTime(9, 0), zone, true);
        draft.start = nine.isValid() ? nine : day;
    } else {
        const QDateTime local = now.toTimeZone(zone);
        const QTime t = local.time();
        const qint64 intoHour = qint64(t.minute()) * 60 + t.second();
        // Steps back from the instant itself instead of rebuilding it from the wall time, so in a
        // repeated hour the start stays in the same pass as now.
        const QDateTime hourStart = now.addMSecs(-(intoHour * 1000 + t.msec()));
        // The result is strictly later than now: 14:07 gives 1 quarter and 14:15, 14:15 gives 2
        // and 14:30, 14:50 gives 4 and 15:00. From 23:45 on, the start falls on the next day.
        const int quarters = t.minute() / 15 + 1;
        draft.start = hourStart.isValid() ? hourStart.addSecs(qint64(quarters) * 900) : now;
    }
    return draft;
}

Draft Draft::fromEvent(const CalendarEvent &event, const QTimeZone &zone)
{
    Draft draft;
    draft.eventID = event.id;
    draft.title = event.title;
    draft.start = event.start;
    draft.isAllDay = event.allDay;
    draft.location = event.location.value_or(QString());
    draft.notes = event.description.value_or(QString());
    draft.conferenceURL = event.conferenceURL;
    draft.attendees = normalizedGuests(GoogleToolLogic::attendeeEmails(event));
    // Both lists start out normalized and equal; updateBody compares them later to tell whether
    // the guests were edited.
    draft.originalAttendees = draft.attendees;
    if (event.allDay) {
        draft.durationMinutes = 1440;
        const QDate first = event.start.toTimeZone(zone).date();
        const QDate last = event.end.toTimeZone(zone).date();
        // The end date is exclusive: 3 to 4 May is a single day and needs no span, while 3 to 6
        // May covers three days and keeps one.
        if (first.isValid() && last.isValid() && first.daysTo(last) > 1)
            draft.allDaySpan = std::pair(first, last);
    } else {
        // Whole minutes only, so 90 minutes 40 seconds becomes 90. A shorter event, or one whose
        // end precedes its start, is raised to the minimum that validationMessage asks for.
        draft.durationMinutes = std::max<qint64>(event.start.secsTo(event.end) / 60, minimumMinutes);
    }
    return draft;
}

QDateTime endDate(const Draft &draft, const QTimeZone &zone)
{
    if (!draft.isAllDay)
        return draft.start.addSecs(draft.durationMinutes * 60);
    const QDate day = draft.start.toTimeZone(zone).date();
    // The span counts only while the start is still on its first day. If the start moves from 3 to
    // 4 May, a span of 3 to 6 May is ignored and the event ends on 5 May.
    if (draft.allDaySpan && draft.allDaySpan->first == day) {
        const QDateTime spanEnd = draft.allDaySpan->second.startOfDay(zone);
        if (spanEnd.isValid())
            return spanEnd;
    }
    // Goes by calendar day, not by 24 hours, because a day with a clock change is longer or
    // shorter.
    const QDateTime next = day.addDays(1).startOfDay(zone);
    return next.isValid() ? next : day.startOfDay(zone);
}

QString allDayDateString(const QDateTime &instant, const QTimeZone &zone)
{
    return GoogleToolLogic::formatDay(instant, zone);
}

QString addressMessage(const QString &address)
{
    return u"\"%1\" doesn't look like an email address."_s.arg(address);
}

// Returns the message for the first broken rule, in the order checked here, or nothing when all
// pass.
std::optional<QString> validationMessage(const Draft &draft, const QDateTime &now, const QTimeZone &zone)
{
    const QString title = draft.title.trimmed();
    if (title.isEmpty())
        return u"Give the event a title."_s;
    for (const QString &address : draft.attendees) {
        if (!GoogleToolLogic::isValidAddress(address))
            return addressMessage(address);
    }
    if (draft.attendees.size() > guestLimit)
        return u"One event can hold %1 guests."_s.arg(guestLimit);
    if (!draft.isAllDay) {
        if (draft.durationMinutes < minimumMinutes)
            return u"An event must last at least %1 minutes."_s.arg(minimumMinutes);
        if (draft.durationMinutes > maximumTimedMinutes)
            return u"A timed event can't run longer than %1 hours. Make it an all-day event instead."_s.arg(
                maximumTimedMinutes / 60);
    }
    if (auto problem = GoogleToolLogic::lengthError(u"title"_s, title, GoogleToolLogic::maxTitleCharacters))
        return problem;
    if (!draft.location.isEmpty()) {
        if (auto problem = GoogleToolLogic::lengthError(u"location"_s, draft.location, GoogleToolLogic::maxLocationCharacters))
            return problem;
    }
    if (!draft.notes.isEmpty()) {
        if (auto problem = GoogleToolLogic::lengthError(u"description"_s, draft.notes, GoogleToolLogic::maxDescriptionCharacters))
            return problem;
    }
    std::optional<QDateTime> judged = draft.start;
    // An all-day event is judged by the start of its day in the zone; if that can't be found, the
    // year check is skipped.
    if (draft.isAllDay)
        judged = GoogleToolLogic::dayStart(allDayDateString(draft.start, zone), zone);
    if (judged)
        return GoogleToolLogic::yearRangeError(*judged, now, zone);
    return std::nullopt;
}

QStringList parseGuestText(const QString &text)
{
    static const QRegularExpression separators(u"[,;\\n]"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    QStringList candidates;
    for (const QString &raw : text.split(separators, Qt::SkipEmptyParts)) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        const qsizetype open = piece.lastIndexOf(u'<');
        const qsizetype close = piece.lastIndexOf(u'>');
        // A name followed by an address in angle brackets gives just the bracketed part. Empty
        // brackets give nothing, and the name isn't tried instead.
        if (open >= 0 && close >= 0 && open < close) {
            const QString inner = piece.mid(open + 1, close - open - 1).trimmed();
            if (!inner.isEmpty())
                candidates.append(inner);
            continue;
        }
        bool found = false;
        for (const QString &word : piece.split(blanks, Qt::SkipEmptyParts)) {
            if (word.contains(u'@')) {
                candidates.append(word);
                found = true;
            }
        }
        // Text without an @ is kept whole, so that addGuests can quote it in its message instead
        // of dropping it silently.
        if (!found)
            candidates.append(piece);
    }
    return candidates;
}

// All or nothing: the draft changes only after the last candidate has passed. No value means there
// is nothing to tell the user, which covers blank text as well as success.
std::optional<QString> addGuests(const QString &text, Draft &draft)
{
    const QStringList candidates = parseGuestText(text);
    if (candidates.isEmpty())
        return std::nullopt;
    for (const QString &candidate : candidates) {
        if (!GoogleToolLogic::isValidAddress(candidate))
            return addressMessage(candidate);
    }
    QSet<QString> known = guestKeys(draft.attendees);
    QStringList accepted;
    std::optional<QString> duplicate;
    for (const QString &candidate : candidates) {
        const QString key = candidate.toLower();
        if (known.contains(key)) {
            if (!duplicate)
                duplicate = candidate;
            continue;
        }
        // Duplicates were skipped above, so retyping a present guest doesn't trip the limit on a
        // full list.
        if (draft.attendees.size() + accepted.size() > guestLimit - 1)
            return u"One event can hold %1 guests."_s.arg(guestLimit);
        // New keys join the set at once, so an address typed twice in the same text is added once.
        known.insert(key);
        accepted.append(candidate);
    }
    if (!accepted.isEmpty()) {
        draft.attendees += accepted;
        return std::nullopt;
    }
    // Reached only when the whole text named guests already in the draft. In a mix, the new ones
    // are added and the duplicates pass without a message.
    if (duplicate)
        return u"%1 is already invited."_s.arg(nameFromEmail(*duplicate));
    return std::nullopt;
}

QStringList normalizedGuests(const QStringList &addresses)
{
    QStringList cleaned;
    QSet<QString> seen;
    for (const QString &address : addresses) {
        const QString trimmed = address.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString key = trimmed.toLower();
        if (seen.contains(key))
            continue;
        // The first spelling of an address is the one kept, in its original place and case.
        seen.insert(key);
        cleaned.append(trimmed);
    }
    return cleaned;
}

bool attendeesUnchanged(const QStringList &a, const QStringList &b)
{
    return guestKeys(a) == guestKeys(b);
}

std::optional<QJsonArray> attendeesJSON(const QStringList &addresses)
{
    const QStringList cleaned = normalizedGuests(addresses);
    // No value instead of an empty array lets createBody leave the field out, while updateBody
    // turns it into an empty array to remove the last guests.
    if (cleaned.isEmpty())
        return std::nullopt;
    QJsonArray list;
    for (const QString &address : cleaned)
        list.append(QJsonObject { { u"email"_s, address } });
    return list;
}

QJsonObject createBody(const Draft &draft, const QTimeZone &zone)
{
    QJsonObject body { { u"summary"_s, draft.title.trimmed() } };
    body = timesInto(body, draft, zone);
    if (const QString location = draft.location.trimmed(); !location.isEmpty())
        body.insert(u"location"_s, location);
    if (const QString notes = draft.notes.trimmed(); !notes.isEmpty())
        body.insert(u"description"_s, notes);
    if (auto guests = attendeesJSON(draft.attendees))
        body.insert(u"attendees"_s, *guests);
    if (wantsMeet(draft))
        body.insert(u"conferenceData"_s, meetRequest());
    return body;
}

QJsonObject updateBody(const Draft &draft, const QTimeZone &zone)
{
    // Unlike in createBody, blank fields are sent as empty strings, so a patch clears text the
    // user removed.
    QJsonObject body { { u"summary"_s, draft.title.trimmed() }, { u"location"_s, draft.location.trimmed() },
        { u"description"_s, draft.notes.trimmed() } };
    body = timesInto(body, draft, zone);
    // A patched attendee array replaces the stored one, and these entries hold addresses alone, so
    // an unedited list is left out to keep the guests' replies.
    if (!attendeesUnchanged(draft.attendees, draft.originalAttendees))
        body.insert(u"attendees"_s, attendeesJSON(draft.attendees).value_or(QJsonArray()));
    if (wantsMeet(draft))
        body.insert(u"conferenceData"_s, meetRequest());
    return body;
}

} // namespace ScheduleDayLogic
