/*
 * Turns Calendar API event objects into CalendarEvent records, and turns times and replies back
 * into request JSON. calendarEventFromJson leads the reading: both boundaries go through
 * eventBoundary, the guests through parseAttendees and attendeeFromJson, the meeting link through
 * conferenceURL. Input that does not read gives an empty optional or list, so callers must test
 * what they get. replyBody carries the parsed guests the other way, so a guest field that has to
 * survive a reply needs handling in both attendeeFromJson and attendeeRequestJson.
 */
#include "integrations/google/GoogleEventLogic.h"

#include "base/text/TextHelpers.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonValue>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace GoogleToolLogic {

namespace {

/// A text member of at least one character, unchanged.
std::optional<QString> eventNonEmptyText(const QJsonValue &value)
{
    // Nothing is trimmed, so a title of one space counts as present and does not become
    // "(untitled)".
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

bool eventIsTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

std::optional<QString> eventText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

/// The elements of an array that holds only objects; empty for anything else.
QList<QJsonObject> eventObjects(const QJsonValue &value)
{
    QList<QJsonObject> objects;
    if (!value.isArray())
        return objects;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        // One element of another type empties the whole result, including objects already
        // gathered: an object followed by the number 5 gives no objects.
        if (!element.isObject())
            return {};
        objects.append(element.toObject());
    }
    return objects;
}

std::optional<QDateTime> eventLocalTime(const QString &text, const QString &format, const QTimeZone &zone)
{
    const QDateTime local = QDateTime::fromString(text, format);
    if (!local.isValid())
        return std::nullopt;
    // The parsed value carries the machine's own zone, so only its date and clock time are taken
    // and read again in `zone`. For example, 09:00 in a zone two hours ahead of UTC is 07:00 UTC.
    const QDateTime inZone(local.date(), local.time(), zone);
    if (!inZone.isValid())
        return std::nullopt;
    return inZone;
}

} // namespace

QString replyName(Attendee::Reply reply)
{
    switch (reply) {
    case Attendee::Reply::needsAction:
        return u"needsAction"_s;
    case Attendee::Reply::accepted:
        return u"accepted"_s;
    case Attendee::Reply::declined:
        return u"declined"_s;
    case Attendee::Reply::tentative:
        return u"tentative"_s;
    }
    return u"needsAction"_s;
}

std::optional<Attendee::Reply> replyFromName(const QString &name)
{
    // Searching through replyName keeps one spelling for both directions. A new reply value has to
    // be added to this list too, or its text would read as none. The match is case-sensitive.
    for (auto reply : { Attendee::Reply::needsAction, Attendee::Reply::accepted, Attendee::Reply::declined,
             Attendee::Reply::tentative }) {
        if (replyName(reply) == name)
            return reply;
    }
    return std::nullopt;
}

std::optional<QDateTime> dayStart(const QString &date, const QTimeZone &zone)
{
    const QDate day = QDate::fromString(date, u"yyyy-MM-dd"_s);
    if (!day.isValid())
        return std::nullopt;
    // The first moment of the day is not 00:00 in a zone whose clocks skip midnight on that date,
    // so the time is asked for rather than set.
    const QDateTime start = day.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

QString formatDateTime(const QDateTime &instant, const QTimeZone &zone)
{
    const QDateTime local = instant.toTimeZone(zone);
    QString text = local.toString(u"yyyy-MM-dd'T'HH:mm:ss"_s);
    // The offset belongs to this very instant, so summer and winter dates in one zone can differ.
    const int offset = local.offsetFromUtc();
    if (offset == 0)
        return text + u'Z';
    // The sign is split off before dividing, because the remainder of a negative number is
    // negative too. An offset of -12600 seconds gives 210 minutes, then 3 and 30, written
    // "-03:30".
    const int minutes = std::abs(offset) / 60;
    return text + (offset < 0 ? u'-' : u'+') + u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString formatDay(const QDateTime &instant, const QTimeZone &zone)
{
    return instant.toTimeZone(zone).toString(u"yyyy-MM-dd"_s);
}

std::optional<EventTime> parseEventTime(const QString &text, const QTimeZone &zone)
{
    const QString trimmed = nonEmptyTrimmed(text).value_or(QString());
    static const QRegularExpression bareDate(u"^[0-9]{4}-[0-9]{2}-[0-9]{2}$"_s);
    if (bareDate.match(trimmed).hasMatch()) {
        // A text shaped like a date but naming no real day, such as "2025-02-30", ends here as
        // none and is not tried as a date-time.
        if (!dayStart(trimmed, zone))
            return std::nullopt;
        return EventTime::allDayOn(trimmed);
    }
    // This reader is not given `zone`: a text it accepts already fixes its instant. Only the two
    // local forms below depend on `zone`.
    if (auto instant = parseISO8601Date(trimmed))
        return EventTime::at(*instant);
    if (auto instant = eventLocalTime(trimmed, u"yyyy-MM-dd'T'HH:mm:ss"_s, zone))
        return EventTime::at(*instant);
    if (auto instant = eventLocalTime(trimmed, u"yyyy-MM-dd'T'HH:mm"_s, zone))
        return EventTime::at(*instant);
    return std::nullopt;
}

QJsonObject EventTime::requestJson(const QTimeZone &zone) const
{
    if (kind == Kind::allDay)
        return QJsonObject { { u"date"_s, date } };
    // The offset in "dateTime" fixes the instant, while "timeZone" names the zone it was written
    // in.
    return QJsonObject { { u"dateTime"_s, formatDateTime(instant, zone) },
        { u"timeZone"_s, QString::fromUtf8(zone.id()) } };
}

std::optional<QDateTime> EventTime::startInstant(const QTimeZone &zone) const
{
    if (kind == Kind::instant)
        return instant;
    // allDayOn stores its text unchecked, so the date is read here and may still fail.
    return dayStart(date, zone);
}

std::optional<Boundary> eventBoundary(const QJsonObject &json, const QTimeZone &zone)
{
    const QJsonValue dateTime = json.value(u"dateTime"_s);
    if (dateTime.isString()) {
        const auto time = parseEventTime(dateTime.toString(), zone);
        // parseEventTime also accepts a bare date, which must not pass as a timed boundary. The
        // kind check sends that case on to the "date" member.
        if (time && time->kind == EventTime::Kind::instant)
            return Boundary { time->instant, false };
    }
    const QJsonValue date = json.value(u"date"_s);
    if (date.isString()) {
        if (auto start = dayStart(date.toString(), zone))
            return Boundary { *start, true };
    }
    return std::nullopt;
}

std::optional<Attendee> attendeeFromJson(const QJsonObject &json, const std::optional<QString> &organizerKey,
    const std::optional<QString> &organizerName, const std::optional<QString> &selfKey)
{
    const QJsonValue emailValue = json.value(u"email"_s);
    if (!emailValue.isString())
        return std::nullopt;
    const auto email = nonEmptyTrimmed(emailValue.toString());
    if (!email)
        return std::nullopt;
    // Lower case serves the comparisons only; the stored address keeps its spelling. Both keys
    // passed in must already be lower case, or they never match.
    const QString key = email->toLower();
    Attendee attendee;
    attendee.email = *email;
    attendee.isOrganizer = eventIsTrue(json.value(u"organizer"_s)) || (organizerKey && *organizerKey == key);
    attendee.displayName = eventNonEmptyText(json.value(u"displayName"_s));
    // The event's organizer name fills in only when this guest entry has no name of its own.
    if (!attendee.displayName && attendee.isOrganizer)
        attendee.displayName = organizerName;
    // A missing or unknown status counts as not yet answered.
    attendee.reply = replyFromName(json.value(u"responseStatus"_s).toString()).value_or(Attendee::Reply::needsAction);
    attendee.isSelf = eventIsTrue(json.value(u"self"_s)) || (selfKey && *selfKey == key);
    attendee.isOptional = eventIsTrue(json.value(u"optional"_s));
    attendee.isResource = eventIsTrue(json.value(u"resource"_s));
    return attendee;
}

QJsonObject attendeeRequestJson(const Attendee &attendee, Attendee::Reply newReply)
{
    QJsonObject object { { u"email"_s, attendee.email },
        { u"responseStatus"_s, replyName(attendee.isSelf ? newReply : attendee.reply) } };
    if (attendee.displayName && !attendee.displayName->isEmpty())
        object.insert(u"displayName"_s, *attendee.displayName);
    if (attendee.isOptional)
        object.insert(u"optional"_s, true);
    if (attendee.isResource)
        object.insert(u"resource"_s, true);
    return object;
}

QList<Attendee> parseAttendees(const QJsonObject &event, const std::optional<QString> &ownEmail)
{
    std::optional<QString> organizerKey;
    std::optional<QString> organizerName;
    const QJsonValue organizer = event.value(u"organizer"_s);
    if (organizer.isObject()) {
        const QJsonObject object = organizer.toObject();
        // Trimmed and lowered as attendeeFromJson expects its keys; the same goes for the user's
        // address below.
        if (object.value(u"email"_s).isString())
            organizerKey = object.value(u"email"_s).toString().trimmed().toLower();
        organizerName = eventNonEmptyText(object.value(u"displayName"_s));
    }
    std::optional<QString> selfKey;
    if (ownEmail)
        selfKey = ownEmail->trimmed().toLower();
    QList<Attendee> attendees;
    for (const QJsonObject &entry : eventObjects(event.value(u"attendees"_s))) {
        // An entry without a usable address is skipped alone, and the rest are kept in order.
        if (auto attendee = attendeeFromJson(entry, organizerKey, organizerName, selfKey))
            attendees.append(*attendee);
    }
    return attendees;
}

std::optional<QString> conferenceURL(const QJsonObject &event)
{
    const QJsonValue hangout = event.value(u"hangoutLink"_s);
    if (hangout.isString()) {
        // A blank link does not end the search; the conference entry points are tried next.
        if (auto link = nonEmptyTrimmed(hangout.toString()))
            return link;
    }
    const QJsonValue data = event.value(u"conferenceData"_s);
    if (!data.isObject())
        return std::nullopt;
    for (const QJsonObject &entry : eventObjects(data.toObject().value(u"entryPoints"_s))) {
        // Entry points of other types, such as phone numbers, are passed over, as is a video entry
        // whose "uri" is not a text.
        if (entry.value(u"entryPointType"_s).toString() != u"video"_s || !entry.value(u"uri"_s).isString())
            continue;
        if (auto uri = nonEmptyTrimmed(entry.value(u"uri"_s).toString()))
            return uri;
    }
    return std::nullopt;
}

std::optional<CalendarEvent> calendarEventFromJson(
    const QJsonObject &json, const QTimeZone &zone, const std::optional<QString> &ownEmail)
{
    const QJsonValue id = json.value(u"id"_s);
    if (!id.isString() || json.value(u"status"_s).toString() == u"cancelled"_s)
        return std::nullopt;
    const QJsonValue startValue = json.value(u"start"_s);
    const QJsonValue endValue = json.value(u"end"_s);
    if (!startValue.isObject() || !endValue.isObject())
        return std::nullopt;
    const auto start = eventBoundary(startValue.toObject(), zone);
    const auto end = eventBoundary(endValue.toObject(), zone);
    // Both boundaries must read, so an event that gets past this point has a start and an end.
    if (!start || !end)
        return std::nullopt;
    CalendarEvent event;
    event.id = id.toString();
    event.attendees = parseAttendees(json, ownEmail);
    event.title = eventNonEmptyText(json.value(u"summary"_s)).value_or(u"(untitled)"_s);
    // Unlike the title, an empty text here stays a present but empty value.
    event.location = eventText(json.value(u"location"_s));
    event.description = eventText(json.value(u"description"_s));
    event.htmlLink = eventText(json.value(u"htmlLink"_s));
    event.conferenceURL = conferenceURL(json);
    event.start = start->instant;
    event.end = end->instant;
    // The start alone decides: a start with "date" and an end with "dateTime" make an all-day
    // event.
    event.allDay = start->allDay;
    return event;
}

std::optional<Attendee> selfAttendee(const CalendarEvent &event)
{
    for (const Attendee &attendee : event.attendees) {
        if (attendee.isSelf)
            return attendee;
    }
    return std::nullopt;
}

std::optional<Attendee> organizerAttendee(const CalendarEvent &event)
{
    for (const Attendee &attendee : event.attendees) {
        // When the user organizes the event, their own entry is passed over, so the result may be
        // none.
        if (attendee.isOrganizer && !attendee.isSelf)
            return attendee;
    }
    return std::nullopt;
}

QStringList attendeeEmails(const CalendarEvent &event)
{
    QStringList emails;
    for (const Attendee &attendee : event.attendees)
        emails.append(attendee.email);
    return emails;
}

std::optional<QJsonObject> replyBody(const CalendarEvent &event, Attendee::Reply newReply)
{
    // Without an own entry no reply would change, yet the body would still rewrite the guest list.
    if (!selfAttendee(event))
        return std::nullopt;
    // A calendar patch replaces an array as a whole, so a guest left out would be removed from the
    // event. With three guests and the user second, all three are written and only the second gets
    // `newReply`.
    QJsonArray list;
    for (const Attendee &attendee : event.attendees)
        list.append(attendeeRequestJson(attendee, newReply));
    return QJsonObject { { u"attendees"_s, list } };
}

} // namespace GoogleToolLogic
