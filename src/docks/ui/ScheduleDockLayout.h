// The schedule dock's pure layout rules: its constants, the timed events and their drawn minutes,
// the label rows, drag results on the spine, the instant of a minute, the selection panel's
// estimated height and the month picker's grid.
#pragma once

#include "docks/schedule/ScheduleDayLogic.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QStringList>

#include <optional>

/// @brief One label row of the timeline: an event's or the present moment's.
struct ScheduleRow {
    QString id; ///< the event's id, or "now"
    double at = 0; ///< minute of the day the row belongs to
    double until = 0;
    double top = 0; ///< y of the label below the timeline's top
    bool isNow = false;
    friend bool operator==(const ScheduleRow &, const ScheduleRow &) = default;
};

/// @brief A drag in progress on the timeline, in minutes of the shown day.
struct TimelineDrag {
    enum class Kind { move, resize, create };
    Kind kind = Kind::create;
    QString eventID; ///< empty for create
    double anchor = 0;
    double originStart = 0;
    double originDuration = 0;
    double raw = 0;
    double step = 15;
    bool moved = false;
    [[nodiscard]] bool sameKind(Kind k, const QString &id) const { return kind == k && eventID == id; }
    friend bool operator==(const TimelineDrag &, const TimelineDrag &) = default;
};

/// @brief The drag result being written.
struct PendingWrite {
    QString eventID;
    double start = 0;
    double duration = 0;
    friend bool operator==(const PendingWrite &, const PendingWrite &) = default;
};

namespace ScheduleDockLayout {

inline constexpr double cardWidth = 300;
inline constexpr double labelWidth = 48;
inline constexpr double spineX = 62;
inline constexpr double rowX = 78;
inline constexpr double trailingInset = 16;
inline constexpr double padBottom = 24;
inline constexpr double rowPitch = 18;
inline constexpr double unselectedRoom = 34;
inline constexpr double allDayPanelY = 68;

/// The text column's width: 206 points with the constants above, never under 80.
[[nodiscard]] double columnWidth();

/// The stored start minute and length of a timed event within the day.
[[nodiscard]] std::pair<double, double> minutes(
    const GoogleToolLogic::CalendarEvent &event, const ScheduleDayLogic::DayWindow &window, const QTimeZone &zone);
/// The event starts at or after the day's start and ends at or before its end.
[[nodiscard]] bool liesWithinDay(const GoogleToolLogic::CalendarEvent &event, const ScheduleDayLogic::DayWindow &window);
/// Sorts the rows and pushes their labels apart: `room` under the selected row, 18 points elsewhere,
/// the first row below `floor` (a selected all-day event's panel), the last inside the span.
[[nodiscard]] QList<ScheduleRow> layoutRows(QList<ScheduleRow> rows, double span, const QString &selectedID,
    double room, std::optional<double> floor = std::nullopt);

/// `step` × round(x / step), halves away from zero; unrounded for a step that is not positive.
[[nodiscard]] double snap(double minute, double step);
/// (start, length) of a drag: a move keeps the length inside the day, a resize moves the end to
/// the pointer (15 minutes at least), a create blocks out the range in either direction.
[[nodiscard]] std::pair<double, double> dragResult(const TimelineDrag &drag);
/// The wall-clock instant of a minute of the shown day (1440 and beyond: the day's end).
[[nodiscard]] QDateTime dateOfMinute(double minute, const ScheduleDayLogic::DayWindow &window, const QTimeZone &zone);

/// The selection panel's height before it has been measured.
[[nodiscard]] double estimatedPanelHeight(const GoogleToolLogic::CalendarEvent &event);

} // namespace ScheduleDockLayout

namespace ScheduleMonthPicker {

/// The first instant of the month containing `date` in `zone`.
[[nodiscard]] QDateTime monthStart(const QDateTime &date, const QTimeZone &zone);
/// The locale's first weekday, 1 = Sunday … 7 = Saturday.
[[nodiscard]] int firstWeekday(const QLocale &locale);
/// The very short stand-alone weekday names, starting on the locale's first weekday.
[[nodiscard]] QStringList weekdaySymbols(const QLocale &locale);
/// The six weeks of seven days shown for the month of `month`.
[[nodiscard]] QList<QDate> weeks(QDate month, int firstWeekday);

} // namespace ScheduleMonthPicker
