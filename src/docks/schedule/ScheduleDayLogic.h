// The shown day of the schedule dock: its window of instants, overlap lanes, booked time, the
// timeline's geometry and the texts of hours, times and durations. Pure values; main thread or not.
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>
#include <utility>

namespace ScheduleDayLogic {

using GoogleToolLogic::CalendarEvent;

/// @brief A half-open day: start <= t < end (23 or 25 hours on a daylight-saving change).
struct DayWindow {
    QDateTime start;
    QDateTime end;
    [[nodiscard]] bool contains(const QDateTime &t) const { return start <= t && t < end; }
    friend bool operator==(const DayWindow &, const DayWindow &) = default;
};

/// @brief One timed event as the lane layout sees it (the dock's unit: minutes of the day).
struct Span {
    QString id;
    double start = 0;
    double end = 0;
    friend bool operator==(const Span &, const Span &) = default;
};

/// @brief An event's column within its overlap cluster and the cluster's column count.
struct Lane {
    qint64 index = 0;
    qint64 count = 1;
    friend bool operator==(const Lane &, const Lane &) = default;
};

/// The Gregorian day of `instant` in `zone`.
[[nodiscard]] DayWindow dayWindow(const QDateTime &instant, const QTimeZone &zone);
/// Whole calendar days from `from`'s day to `to`'s day (1: `to` is the next day).
[[nodiscard]] int dayOffset(const QDateTime &from, const QDateTime &to, const QTimeZone &zone);
/// The all-day events that touch the day, by start, ties by title.
[[nodiscard]] QList<CalendarEvent> allDayEvents(const QList<CalendarEvent> &events, const DayWindow &window);
/// The timed events that touch the day, by start, ties by title.
[[nodiscard]] QList<CalendarEvent> timedEvents(const QList<CalendarEvent> &events, const DayWindow &window);
/// Minutes of the day covered by timed events other than unanswered invitations.
[[nodiscard]] qint64 bookedMinutes(const QList<CalendarEvent> &events, const DayWindow &window);
/// "Nothing booked", "45m booked", "2h booked", "1h 30m booked".
[[nodiscard]] QString bookedLabel(qint64 minutes);
/// Side-by-side columns of overlapping spans; spans shorter than `minimumLength` reserve that much.
[[nodiscard]] QHash<QString, Lane> lanes(const QList<Span> &spans, double minimumLength);

/// The instant written by a localized template ("EEEdMMM", "jm") in the locale and zone.
[[nodiscard]] QString formatted(const QDateTime &instant, QStringView templ, const QTimeZone &zone, const QLocale &locale);
/// Whether the locale writes hours on a 12-hour clock.
[[nodiscard]] bool usesTwelveHourClock(const QLocale &locale);
/// The text of an hour mark: "12AM", "3", "6PM" on a 12-hour clock, else the hour number.
[[nodiscard]] QString hourLabel(int hour, const QLocale &locale);
[[nodiscard]] QString timeLabel(const QDateTime &instant, const QTimeZone &zone, const QLocale &locale);
/// "All day", or start " – " end (only the start when both read the same).
[[nodiscard]] QString timeRangeLabel(const CalendarEvent &event, const QTimeZone &zone, const QLocale &locale);
/// "45 min", "1 hr", "2 hrs 5 min".
[[nodiscard]] QString durationLabel(qint64 minutes);
/// The range, then " · " and the duration when the event lasts a whole minute or more.
[[nodiscard]] QString timeAndDurationLabel(const CalendarEvent &event, const QTimeZone &zone, const QLocale &locale);
/// The long date of the instant's day ("Saturday, 19 December").
[[nodiscard]] QString dayTitle(const QDateTime &instant, const QTimeZone &zone, const QLocale &locale);
/// "Showing the first <n> events; more exist." for a day whose listing stopped at its bound.
[[nodiscard]] QString moreEventsNote(qsizetype shown);

/// The instant showing `time` on `date`'s wall clock in `zone`: the earlier of a repeated time; a
/// time skipped by a clock change moves forward by the gap (`nextTime`: the first instant after it).
[[nodiscard]] QDateTime wallClock(QDate date, QTime time, const QTimeZone &zone, bool nextTime = false);

inline constexpr qsizetype guestLimit = 50;
inline constexpr qint64 minimumMinutes = 5;
inline constexpr qint64 maximumTimedMinutes = 1440;

/// @brief Everything the dock edits about one event, made for a new event or from an existing one.
struct Draft {
    std::optional<QString> eventID; ///< none for a new event
    QString title;
    QDateTime start; ///< all-day: only its calendar day counts
    qint64 durationMinutes = 60; ///< unused while all-day
    bool isAllDay = false;
    QString location;
    QString notes;
    QStringList attendees;
    QStringList originalAttendees; ///< as made from the event; compared, never edited
    std::optional<QString> conferenceURL;
    bool addsGoogleMeet = false;
    /// The first day and the exclusive end day of the all-day event the draft was made from: saved
    /// on its own first day, the event keeps every day of its span.
    std::optional<std::pair<QDate, QDate>> allDaySpan;

    /// A new event on `day`: 9:00, or the next quarter hour when `day` is today; 60 minutes.
    [[nodiscard]] static Draft forDay(const QDateTime &day, const QDateTime &now, const QTimeZone &zone);
    /// The draft that edits `event` (its guests cleaned, at least 5 minutes long).
    [[nodiscard]] static Draft fromEvent(const CalendarEvent &event, const QTimeZone &zone);
    friend bool operator==(const Draft &, const Draft &) = default;
};

/// When the draft's event ends: start + duration, or the next day's start (the span's end for an
/// all-day draft still on its first day).
[[nodiscard]] QDateTime endDate(const Draft &draft, const QTimeZone &zone);
/// The instant's calendar day as "yyyy-MM-dd".
[[nodiscard]] QString allDayDateString(const QDateTime &instant, const QTimeZone &zone);
/// The first broken rule's sentence, in the fixed order (title, addresses, count, length of time,
/// field lengths, date range); none when the draft may be written.
[[nodiscard]] std::optional<QString> validationMessage(const Draft &draft, const QDateTime &now, const QTimeZone &zone);
/// The address sentence: "\"x\" doesn't look like an email address."
[[nodiscard]] QString addressMessage(const QString &address);
/// Candidate addresses of typed or pasted guest text, in order (display names dropped).
[[nodiscard]] QStringList parseGuestText(const QString &text);
/// Adds the text's new addresses as written; on a problem nothing is added and the sentence returned.
[[nodiscard]] std::optional<QString> addGuests(const QString &text, Draft &draft);
/// Trimmed, blanks dropped, later repeats (any letter case) dropped.
[[nodiscard]] QStringList normalizedGuests(const QStringList &addresses);
/// The same set of trimmed, lower-cased addresses.
[[nodiscard]] bool attendeesUnchanged(const QStringList &a, const QStringList &b);
/// [{"email"}] of the cleaned list; none when it is empty.
[[nodiscard]] std::optional<QJsonArray> attendeesJSON(const QStringList &addresses);
/// The insert body.
[[nodiscard]] QJsonObject createBody(const Draft &draft, const QTimeZone &zone);
/// The patch body: guests only when their set changed, so replies stay as Google holds them.
[[nodiscard]] QJsonObject updateBody(const Draft &draft, const QTimeZone &zone);

/// A readable name made from an address ("jane.doe+cal@x" gives "Jane Doe"), else the trimmed address.
[[nodiscard]] QString nameFromEmail(const QString &address);
[[nodiscard]] QString displayName(const GoogleToolLogic::Attendee &attendee);
/// The other guests named: "Ann Lee, Bob Roe and 1 other"; none without other guests.
[[nodiscard]] std::optional<QString> guestSummary(const CalendarEvent &event, int limit);
/// "Invited by <organizer>" when the user is a guest of someone else's event.
[[nodiscard]] std::optional<QString> invitedByLine(const CalendarEvent &event);
/// More than one attendee that is not a resource.
[[nodiscard]] bool hasGuests(const CalendarEvent &event);
/// A link from event data that may be opened: http, https or mailto only.
[[nodiscard]] bool isOpenableLink(const QUrl &url);
/// The event's call: its web conference link, else a meeting link in its location or description.
[[nodiscard]] std::optional<QUrl> joinURL(const CalendarEvent &event);
/// The first web link in the text whose host is a meeting service's (or a subdomain of one).
[[nodiscard]] std::optional<QUrl> meetingLink(const QString &text);
/// The web links of a text in order: scheme://… and www.… forms, trailing punctuation left out.
[[nodiscard]] QList<QUrl> detectLinks(const QString &text);

} // namespace ScheduleDayLogic

/// @brief The timeline's geometry for one layout pass: 1440 minutes over `span` points from `top`.
struct ScheduleTimeline {
    ScheduleDayLogic::DayWindow window;
    double span = 0;
    double top = 0;
    QTimeZone timeZone;

    /// Hour × 60 + minute on the zone's wall clock (seconds dropped).
    [[nodiscard]] static double minuteOfDay(const QDateTime &instant, const QTimeZone &zone);
    [[nodiscard]] double yForMinute(double minute) const;
    [[nodiscard]] double minuteForY(double y) const;
    friend bool operator==(const ScheduleTimeline &, const ScheduleTimeline &) = default;
};

/// @brief The lane rail beside the spine: where each lane's bar and band go.
struct ScheduleLaneRail {
    double spineX = 0;
    double rowX = 0;
    double bandWidth = 22;
    double laneSpread = 11;
    double maxLaneStep = 6;

    [[nodiscard]] double step(qint64 count) const;
    [[nodiscard]] double barWidth(qint64 index, qint64 count, bool emphasized) const;
    /// x and width of the lane's band.
    [[nodiscard]] std::pair<double, double> band(qint64 index, qint64 count) const;
};
