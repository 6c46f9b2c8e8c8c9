// The calendar tools' input readers, the request bodies they make and the listing text the model
// reads. Every reader throws ToolInputError with one sentence for the model at the first fault.
#pragma once

#include "integrations/google/GoogleEventLogic.h"
#include "integrations/google/GoogleToolInputError.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <optional>

namespace GoogleToolLogic {

inline constexpr qsizetype maxTitleCharacters = 200;
inline constexpr qsizetype maxLocationCharacters = 300;
inline constexpr qsizetype maxDescriptionCharacters = 2000;
inline constexpr qsizetype maxEventAttendees = 50;
inline constexpr qint64 minEventMinutes = 5;
inline constexpr qint64 maxEventMinutes = 1440;
inline constexpr int yearWindow = 3;
inline constexpr qint64 defaultWindowSeconds = 604'800;
inline constexpr qint64 defaultEventSeconds = 3600;

/// @brief The window list_calendar_events reads; `timeMin` is strictly before `timeMax`.
struct ListWindow {
    QDateTime timeMin;
    QDateTime timeMax;

    /// "time_min" (default now) and "time_max" (default a week after the start).
    [[nodiscard]] static ListWindow fromInput(const QJsonObject &input, const QDateTime &now, const QTimeZone &zone);
    friend bool operator==(const ListWindow &, const ListWindow &) = default;
};

/// @brief A new event as create_calendar_event reads it.
struct EventCreateInput {
    QString title;
    EventTime start;
    EventTime end;
    std::optional<QString> location;
    std::optional<QString> description;
    QStringList attendees;
    bool addsGoogleMeet = false;

    [[nodiscard]] static EventCreateInput fromInput(
        const QJsonObject &input, const QTimeZone &zone, const QDateTime &now = QDateTime::currentDateTimeUtc());
    /// The insert body; a Meet request gets a fresh request id.
    [[nodiscard]] QJsonObject requestBody(const QTimeZone &zone) const;
    friend bool operator==(const EventCreateInput &, const EventCreateInput &) = default;
};

/// @brief A change as update_calendar_event reads it: only what is given.
struct EventUpdatePatch {
    QString eventID;
    /// "start" and/or "end".
    QMap<QString, EventTime> patch;
    std::optional<QString> summary;
    std::optional<QString> location;
    std::optional<QString> description;

    [[nodiscard]] static EventUpdatePatch fromInput(
        const QJsonObject &input, const QTimeZone &zone, const QDateTime &now = QDateTime::currentDateTimeUtc());
    [[nodiscard]] QJsonObject requestBody(const QTimeZone &zone) const;
    friend bool operator==(const EventUpdatePatch &, const EventUpdatePatch &) = default;
};

/// A text member trimmed; none when it is not a text or is blank.
[[nodiscard]] std::optional<QString> stringInput(const QJsonObject &input, const QString &key);
/// A list of texts, or one text split at commas; pieces trimmed, empty ones dropped.
[[nodiscard]] QStringList stringList(const QJsonObject &input, const QString &key);
/// Whether the address passes the guest and recipient check (one "@", a dot after it, no blanks).
[[nodiscard]] bool isValidAddress(const QString &address);
/// An hour after an instant start; the next day after a bare-date start.
[[nodiscard]] EventTime defaultEnd(const EventTime &start, const QTimeZone &zone);
/// Throws "'end' must be after 'start'." when the end is not later.
void requireEndAfterStart(const EventTime &start, const EventTime &end, const QTimeZone &zone);
/// The too-long sentence, or none when `value` has at most `limit` user-perceived characters.
[[nodiscard]] std::optional<QString> lengthError(const QString &field, const QString &value, qsizetype limit);
/// The out-of-range sentence, or none when `instant` lies within three calendar years of `now`.
[[nodiscard]] std::optional<QString> yearRangeError(const QDateTime &instant, const QDateTime &now, const QTimeZone &zone);
/// The "conferenceData" object that asks for a new Meet link.
[[nodiscard]] QJsonObject meetCreateRequest(const QString &requestID);
/// One line of the listing: day, times, title, place, link, guests, RSVP note and id.
[[nodiscard]] QString eventLine(const CalendarEvent &event, const QTimeZone &zone);
/// The lines in order, or "No events found in that period."; `more`: a last line saying the
/// listing stops at its bound.
[[nodiscard]] QString eventListing(const QList<CalendarEvent> &events, const QTimeZone &zone, bool more = false);

} // namespace GoogleToolLogic
