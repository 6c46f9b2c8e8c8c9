/*
 * Places timeline items and works out drag results and month grids from plain arguments, keeping
 * no state between calls. Minutes of the day, 0 to 1440, are the shared unit: events become
 * minutes, rows become y positions over a given span, drags become a start and a length, and a
 * minute can be turned back into an instant. The month picker half takes its first weekday from
 * ICU, and its headings and grid line up only if both use that same number.
 */
#include "docks/ui/ScheduleDockLayout.h"

#include "integrations/google/GoogleEventLogic.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using GoogleToolLogic::CalendarEvent;

namespace ScheduleDockLayout {

double columnWidth()
{
    return std::max(cardWidth - rowX - trailingInset, 80.0);
}

std::pair<double, double> minutes(const CalendarEvent &event, const ScheduleDayLogic::DayWindow &window, const QTimeZone &zone)
{
    // A start before the day counts as minute 0 and an end at or past its end as minute 1440, so
    // 23:00 to midnight gives 1380 and 60.
    const double start = event.start < window.start ? 0 : ScheduleTimeline::minuteOfDay(event.start, zone);
    const double length = event.end >= window.end ? 1440 - start : ScheduleTimeline::minuteOfDay(event.end, zone) - start;
    return { start, std::max(length, 0.0) };
}

bool liesWithinDay(const CalendarEvent &event, const ScheduleDayLogic::DayWindow &window)
{
    return event.start >= window.start && event.end <= window.end;
}

QList<ScheduleRow> layoutRows(QList<ScheduleRow> rows, double span, const QString &selectedID, double room, std::optional<double> floor)
{
    // Equal starts put the longer row first and the id settles what is left, so the result does
    // not depend on the input order.
    std::stable_sort(rows.begin(), rows.end(), [](const ScheduleRow &a, const ScheduleRow &b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.until != b.until)
            return a.until > b.until;
        return a.id < b.id;
    });
    const bool hasSelection = !selectedID.isEmpty();
    const auto gapAfter = [&](const ScheduleRow &row) { return hasSelection && row.id == selectedID ? room : rowPitch; };
    // First pass, downwards: two rows at minute 720 with span 600 both want y 300, so the second
    // moves to 318.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        double y = span * std::clamp(rows[i].at, 0.0, 1440.0) / 1440.0;
        if (i == 0) {
            if (hasSelection && floor)
                y = std::max(y, *floor + rowPitch);
        } else {
            y = std::max(y, rows[i - 1].top + gapAfter(rows[i - 1]));
        }
        rows[i].top = y;
    }
    if (rows.isEmpty())
        return rows;
    // The model draws the panel 9 below the selected row's top and passes its height plus 18 as
    // room, so a panel under the last row ends at span + 4.
    const double under = hasSelection && rows.back().id == selectedID ? room - 9 : 8;
    double limit = span + 4 - under;
    // Second pass, upwards: once the last row is pulled inside the limit, earlier rows move up
    // only where the gap requires it.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        rows[i].top = std::min(rows[i].top, limit);
        if (i > 0)
            limit = rows[i].top - gapAfter(rows[i - 1]);
    }
    return rows;
}

double snap(double minute, double step)
{
    if (step <= 0)
        return minute;
    return step * std::round(minute / step);
}

std::pair<double, double> dragResult(const TimelineDrag &drag)
{
    switch (drag.kind) {
    case TimelineDrag::Kind::move: {
        // The new start is snapped, not the distance: with step 15, a start of 610 dragged by 3
        // gives 613 and lands on 615.
        double start = snap(drag.originStart + (drag.raw - drag.anchor), drag.step);
        start = std::max(start, 0.0);
        start = std::min(start, std::max(1440.0 - drag.originDuration, 0.0));
        return { start, drag.originDuration };
    }
    case TimelineDrag::Kind::resize: {
        double end = snap(drag.raw, drag.step);
        // The cap at 1440 comes last and wins: a start at 1430 asks for 1445 and gets 1440, a
        // length of 10.
        end = std::max(end, drag.originStart + 15);
        end = std::min(end, 1440.0);
        return { drag.originStart, end - drag.originStart };
    }
    case TimelineDrag::Kind::create:
        break;
    }
    const double a = snap(drag.anchor, drag.step);
    const double b = snap(drag.raw, drag.step);
    // With step 15, anchor 1435 and pointer 1438 both snap to 1440; the length is raised to 15 and
    // the start moves back to 1425.
    const double length = std::min(std::max(std::abs(b - a), 15.0), 1440.0);
    double start = std::max(std::min(a, b), 0.0);
    start = std::min(start, 1440.0 - length);
    return { start, length };
}

QDateTime dateOfMinute(double minute, const ScheduleDayLogic::DayWindow &window, const QTimeZone &zone)
{
    const auto m = qint64(std::round(minute));
    if (m > 1439)
        return window.end;
    const qint64 whole = std::max<qint64>(m, 0);
    const QDate date = window.start.toTimeZone(zone).date();
    const QDateTime instant = ScheduleDayLogic::wallClock(date, QTime(int(whole / 60), int(whole % 60)), zone);
    // If no valid instant comes back for that wall-clock time, the minute is counted as elapsed
    // time from the day's start instead.
    return instant.isValid() ? instant : window.start.addSecs(whole * 60);
}

double estimatedPanelHeight(const CalendarEvent &event)
{
    int lines = 1;
    if (event.location && !event.location->trimmed().isEmpty())
        lines += 1;
    if (ScheduleDayLogic::guestSummary(event, 2))
        lines += 1;
    if (event.description && !event.description->trimmed().isEmpty())
        lines += 2;
    if (GoogleToolLogic::selfAttendee(event))
        lines += 2;
    // A location and an own attendee entry make 4 lines: 60 for the lines, 15 for the gaps and 26
    // more, 101 in all.
    return lines * 15 + (lines - 1) * 5 + 26;
}

} // namespace ScheduleDockLayout

namespace ScheduleMonthPicker {

namespace {

icu::Locale icuLocale(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_FAILURE(status) ? icu::Locale::getRoot() : result;
}

} // namespace

QDateTime monthStart(const QDateTime &date, const QTimeZone &zone)
{
    // The zone comes first, because one instant can fall in different months in different zones.
    const QDate day = date.toTimeZone(zone).date();
    const QDateTime first = QDate(day.year(), day.month(), 1).startOfDay(zone);
    return first.isValid() ? first : day.startOfDay(zone);
}

int firstWeekday(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icuLocale(locale), status));
    if (U_FAILURE(status) || !calendar)
        return 1;
    const int first = int(calendar->getFirstDayOfWeek(status));
    return U_FAILURE(status) || first < 1 || first > 7 ? 1 : first;
}

QStringList weekdaySymbols(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icuLocale(locale), status);
    if (U_FAILURE(status))
        return {};
    int32_t count = 0;
    // The names belong to symbols, so they are copied into the list before it goes out of scope.
    const icu::UnicodeString *names =
        symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::NARROW);
    QStringList list;
    // ICU's list is indexed by its weekday numbers: entry 0 is empty, 1 is Sunday.
    for (int32_t i = 1; i < count; ++i)
        list.append(QString(reinterpret_cast<const QChar *>(names[i].getBuffer()), names[i].length()));
    const int first = firstWeekday(locale);
    // With Monday first (2), entries 1 to 6 move to the front and Sunday goes last.
    if (list.size() == 7 && first > 1)
        list = list.mid(first - 1) + list.mid(0, first - 1);
    return list;
}

QList<QDate> weeks(QDate month, int firstWeekday)
{
    const QDate first(month.year(), month.month(), 1);
    if (!first.isValid())
        return {};
    const int weekday = first.dayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7; here Sunday 1
    // For a month beginning on Saturday (7) with Monday first (2), lead is 5. At most 6 leading
    // days plus 31 make 37, so 42 cells hold any month.
    const int lead = (weekday - firstWeekday + 7) % 7;
    const QDate start = first.addDays(-lead);
    QList<QDate> days;
    days.reserve(42);
    for (int i = 0; i < 42; ++i)
        days.append(start.addDays(i));
    return days;
}

} // namespace ScheduleMonthPicker
