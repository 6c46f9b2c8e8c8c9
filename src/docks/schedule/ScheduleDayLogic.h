// The shown day of the schedule dock: its window of instants, overlap lanes, booked time, the
// timeline's geometry and the texts of hours, times and durations. Pure values; main thread or not.
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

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
