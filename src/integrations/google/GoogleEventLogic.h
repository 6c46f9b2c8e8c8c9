// Calendar event records read from the Calendar API, the date-time texts they use, and the pieces
// of the request bodies that write times and replies back.
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace GoogleToolLogic {

/// The API's "responseStatus" text of a reply.
[[nodiscard]] QString replyName(Attendee::Reply reply);
/// The reply a "responseStatus" text names; none for any other text.
[[nodiscard]] std::optional<Attendee::Reply> replyFromName(const QString &name);

/// @brief A start or end as the user or model wrote it: a bare date or a point in time.
struct EventTime {
    enum class Kind { allDay, instant };
    Kind kind = Kind::instant;
    /// "yyyy-MM-dd" as written (trimmed), for allDay.
    QString date;
    /// For instant.
    QDateTime instant;

    [[nodiscard]] static EventTime allDayOn(QString date) { return { Kind::allDay, std::move(date), {} }; }
    [[nodiscard]] static EventTime at(QDateTime instant) { return { Kind::instant, {}, std::move(instant) }; }

    /// {"dateTime", "timeZone"} for an instant, {"date"} for a bare date.
    [[nodiscard]] QJsonObject requestJson(const QTimeZone &zone) const;
    /// The instant itself, or midnight at the start of the date in `zone`; none for a date that
    /// does not read.
    [[nodiscard]] std::optional<QDateTime> startInstant(const QTimeZone &zone) const;

    friend bool operator==(const EventTime &a, const EventTime &b)
    {
        if (a.kind != b.kind)
            return false;
        return a.kind == Kind::allDay ? a.date == b.date : a.instant == b.instant;
    }
};

/// An API event object read in `zone`; `ownEmail` marks the user's own guest entry. None when the
/// object has no text id, is cancelled or has unreadable boundaries.
[[nodiscard]] std::optional<CalendarEvent> calendarEventFromJson(
    const QJsonObject &json, const QTimeZone &zone, const std::optional<QString> &ownEmail);
/// One attendee object; `organizerKey` and `selfKey` are trimmed lower-case addresses. None when
/// "email" is not a usable text.
[[nodiscard]] std::optional<Attendee> attendeeFromJson(const QJsonObject &json,
    const std::optional<QString> &organizerKey, const std::optional<QString> &organizerName,
    const std::optional<QString> &selfKey);
/// The attendee as the API takes it back, with `newReply` for the user's own entry.
[[nodiscard]] QJsonObject attendeeRequestJson(const Attendee &attendee, Attendee::Reply newReply);
/// The first attendee that is the user.
[[nodiscard]] std::optional<Attendee> selfAttendee(const CalendarEvent &event);
/// The first organizer that is not also the user.
[[nodiscard]] std::optional<Attendee> organizerAttendee(const CalendarEvent &event);
[[nodiscard]] QStringList attendeeEmails(const CalendarEvent &event);
/// The patch body that sets the user's reply (every guest written back); none when the user is
/// not a guest.
[[nodiscard]] std::optional<QJsonObject> replyBody(const CalendarEvent &event, Attendee::Reply newReply);

/// "yyyy-MM-dd" read as midnight at the start of that day in `zone`; none when it is not a date.
[[nodiscard]] std::optional<QDateTime> dayStart(const QString &date, const QTimeZone &zone);
/// The instant written "yyyy-MM-ddTHH:mm:ss" in `zone` with its offset ("+hh:mm", "Z" at zero).
[[nodiscard]] QString formatDateTime(const QDateTime &instant, const QTimeZone &zone);
/// The instant's day in `zone`, written "yyyy-MM-dd".
[[nodiscard]] QString formatDay(const QDateTime &instant, const QTimeZone &zone);
/// A bare date (exactly "dddd-dd-dd"), an internet date-time with a zone, or a local
/// "yyyy-MM-ddTHH:mm[:ss]" in `zone`; none for anything else.
[[nodiscard]] std::optional<EventTime> parseEventTime(const QString &text, const QTimeZone &zone);

/// @brief One boundary of an event.
struct Boundary {
    QDateTime instant;
    bool allDay = false;
};
/// A "start" or "end" object: its "dateTime", else its "date"; none when neither reads.
[[nodiscard]] std::optional<Boundary> eventBoundary(const QJsonObject &json, const QTimeZone &zone);
[[nodiscard]] QList<Attendee> parseAttendees(const QJsonObject &event, const std::optional<QString> &ownEmail);
/// "hangoutLink", else the first video entry point of "conferenceData".
[[nodiscard]] std::optional<QString> conferenceURL(const QJsonObject &event);

} // namespace GoogleToolLogic
