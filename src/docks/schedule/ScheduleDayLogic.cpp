/*
 * Turns instants, events and a time zone into what a one-day schedule shows: the day's bounds,
 * sorted event lists, booked minutes, overlap columns, label texts and timeline coordinates.
 * Results are computed from the arguments or a struct's own fields; the one thing kept between
 * calls is a per-thread answer about the locale's clock. A DayWindow is the common currency of the
 * event filters and the booked sum, which keep or clip events against it. The lane layout yields
 * an index and a count, the same pair the rail geometry at the end takes to place bands.
 */
#include "docks/schedule/ScheduleDayLogic.h"

#include "base/text/LocalizedDate.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ScheduleDayLogic {

// The end is the start of the next calendar date, not start plus 24 hours, so days with a clock
// change keep their true length. startOfDay also copes with zones where midnight itself is
// skipped.
DayWindow dayWindow(const QDateTime &instant, const QTimeZone &zone)
{
    const QDate date = instant.toTimeZone(zone).date();
    const QDateTime start = date.startOfDay(zone);
    QDateTime end = date.addDays(1).startOfDay(zone);
    // Without a valid next start the window falls back to a plain 24 hours, so comparisons against
    // its end still work.
    if (!end.isValid())
        end = start.addSecs(86400);
    return { start, end };
}

// Instants become dates in one zone before they are subtracted: 23:50 to 00:10 the next day is 1,
// although only 20 minutes pass. An invalid instant gives 0, which callers can't tell from the
// same day.
int dayOffset(const QDateTime &from, const QDateTime &to, const QTimeZone &zone)
{
    const QDate a = from.toTimeZone(zone).date();
    const QDate b = to.toTimeZone(zone).date();
    if (!a.isValid() || !b.isValid())
        return 0;
    return int(a.daysTo(b));
}

namespace {

/// The all-day (or the timed) events that touch the day, by start, ties by title.
QList<CalendarEvent> eventsOfDay(const QList<CalendarEvent> &events, const DayWindow &window, bool allDay)
{
    QList<CalendarEvent> found;
    for (const CalendarEvent &event : events) {
        // Both comparisons are strict: an event ending exactly at the window's start, or starting
        // exactly at its end, belongs to the neighbouring day. One that runs past midnight is
        // found on both days.
        if (event.allDay == allDay && event.start < window.end && event.end > window.start)
            found.append(event);
    }
    std::stable_sort(found.begin(), found.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.title < b.title;
    });
    return found;
}

} // namespace

QList<CalendarEvent> allDayEvents(const QList<CalendarEvent> &events, const DayWindow &window)
{
    return eventsOfDay(events, window, true);
}

QList<CalendarEvent> timedEvents(const QList<CalendarEvent> &events, const DayWindow &window)
{
    return eventsOfDay(events, window, false);
}

namespace {

// The first attendee marked as self decides. An event without such an entry, for instance one with
// no guests, counts as answered and so adds to the booked time.
bool isUnanswered(const CalendarEvent &event)
{
    for (const auto &attendee : event.attendees) {
        if (attendee.isSelf)
            return attendee.reply == GoogleToolLogic::Attendee::Reply::needsAction;
    }
    return false;
}

} // namespace

// Adds up the union of the events, so overlaps count once: 9:00-10:00, 9:30-10:30 and 11:00-11:30
// merge into pieces of 90 and 30 minutes and give 120, not 150.
qint64 bookedMinutes(const QList<CalendarEvent> &events, const DayWindow &window)
{
    QList<std::pair<qint64, qint64>> pieces;
    const qint64 from = window.start.toMSecsSinceEpoch();
    const qint64 to = window.end.toMSecsSinceEpoch();
    for (const CalendarEvent &event : events) {
        if (event.allDay || isUnanswered(event))
            continue;
        // Each event is clipped to the window first; one that lies outside it, or has no length,
        // ends up with end <= start and is dropped.
        const qint64 start = std::max(event.start.toMSecsSinceEpoch(), from);
        const qint64 end = std::min(event.end.toMSecsSinceEpoch(), to);
        if (end > start)
            pieces.append({ start, end });
    }
    if (pieces.isEmpty())
        return 0;
    // Merging compares a piece with the current one alone, which is enough only when the pieces
    // are ordered by start.
    std::sort(pieces.begin(), pieces.end());
    qint64 total = 0;
    auto current = pieces.front();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (pieces[i].first <= current.second) {
            current.second = std::max(current.second, pieces[i].second);
        } else {
            total += current.second - current.first;
            current = pieces[i];
        }
    }
    // The loop adds a piece when the next one leaves a gap, so the last piece is still open here.
    total += current.second - current.first;
    // Rounded once on the sum, not per event: 90 seconds in total become 2 minutes.
    return qint64(std::round(double(total) / 60000.0));
}

QString bookedLabel(qint64 minutes)
{
    if (minutes < 1)
        return u"Nothing booked"_s;
    if (minutes < 60)
        return u"%1m booked"_s.arg(minutes);
    if (minutes % 60 == 0)
        return u"%1h booked"_s.arg(minutes / 60);
    return u"%1h %2m booked"_s.arg(minutes / 60).arg(minutes % 60);
}

// Sweeps the spans by start and groups them into clusters that overlap directly or through others.
// With no minimum length, 60-120, 90-150 and 120-180 form one cluster: the third reuses column 0,
// freed at 120, and all three get a count of 2. Results are keyed by id, so ids must be unique.
QHash<QString, Lane> lanes(const QList<Span> &spans, double minimumLength)
{
    QHash<QString, Lane> result;
    if (spans.isEmpty())
        return result;
    QList<Span> sorted = spans;
    // At equal starts the longer span comes first and takes the column further left; the id
    // settles the rest, so the layout doesn't depend on the input order.
    std::sort(sorted.begin(), sorted.end(), [](const Span &a, const Span &b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.end != b.end)
            return a.end > b.end;
        return a.id < b.id;
    });
    QList<std::pair<QString, qint64>> members;
    QList<double> columnEnds;
    double clusterEnd = 0;
    // A cluster's column count is known only once it ends, so its members wait here and all
    // receive the same count.
    const auto close = [&] {
        const qint64 count = std::max<qint64>(1, columnEnds.size());
        for (const auto &[id, column] : members)
            result.insert(id, Lane { column, count });
        members.clear();
        columnEnds.clear();
    };
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const Span &span = sorted[i];
        if (i > 0 && span.start >= clusterEnd)
            close();
        // A span of 600-605 with a minimum of 20 holds its column until 620, so one starting at
        // 610 goes beside it.
        const double effectiveEnd = std::max(span.end, span.start + minimumLength);
        // Must be read after close() and before this span is appended: it is true for a cluster's
        // first span, whose end replaces the previous cluster's.
        const bool fresh = members.isEmpty();
        qint64 column = -1;
        for (qsizetype c = 0; c < columnEnds.size(); ++c) {
            if (columnEnds[c] <= span.start) {
                column = c;
                columnEnds[c] = effectiveEnd;
                break;
            }
        }
        if (column < 0) {
            column = columnEnds.size();
            columnEnds.append(effectiveEnd);
        }
        members.append({ span.id, column });
        clusterEnd = fresh ? effectiveEnd : std::max(clusterEnd, effectiveEnd);
    }
    close();
    return result;
}

QString formatted(const QDateTime &instant, QStringView templ, const QTimeZone &zone, const QLocale &locale)
{
    if (auto text = LocalizedDate::format(instant, templ, locale, zone))
        return *text;
    // When the template yields no text, the locale's short date and time stands in, so callers
    // always get a string.
    return locale.toString(instant.toTimeZone(zone), QLocale::ShortFormat);
}

bool usesTwelveHourClock(const QLocale &locale)
{
    // An afternoon hour written by the locale's "j" pattern: a 24-hour clock shows 15.
    // Asked eight times a render: the last locale's answer is kept.
    thread_local QString lastLocale;
    thread_local bool lastAnswer = false;
    // An empty name means that no answer has been kept yet, so it never counts as a match.
    if (lastLocale == locale.name() && !lastLocale.isEmpty())
        return lastAnswer;
    static const QDateTime afternoon(QDate(2001, 1, 1), QTime(15, 0), QTimeZone::utc());
    const auto text = LocalizedDate::format(afternoon, u"j", locale, QTimeZone::utc());
    lastLocale = locale.name();
    lastAnswer = text && !text->contains(u"15"_s);
    return lastAnswer;
}

QString hourLabel(int hour, const QLocale &locale)
{
    if (!usesTwelveHourClock(locale))
        return QString::number(hour);
    switch (hour) {
    case 0:
        return u"12AM"_s;
    case 6:
        return u"6AM"_s;
    case 12:
        return u"12PM"_s;
    case 18:
        return u"6PM"_s;
    default:
        // Only the quarter marks of the day carry AM or PM; other hours are bare, so 15 reads "3",
        // and 24 reads "12".
        return QString::number(hour % 12 == 0 ? 12 : hour % 12);
    }
}

QString timeLabel(const QDateTime &instant, const QTimeZone &zone, const QLocale &locale)
{
    return formatted(instant, u"jm", zone, locale);
}

QString timeRangeLabel(const CalendarEvent &event, const QTimeZone &zone, const QLocale &locale)
{
    if (event.allDay)
        return u"All day"_s;
    const QString start = timeLabel(event.start, zone, locale);
    const QString end = timeLabel(event.end, zone, locale);
    return start == end ? start : start + u" – "_s + end;
}

QString durationLabel(qint64 minutes)
{
    if (minutes < 60)
        return u"%1 min"_s.arg(minutes);
    const qint64 hours = minutes / 60;
    QString text = hours == 1 ? u"1 hr"_s : u"%1 hrs"_s.arg(hours);
    if (minutes % 60 != 0)
        text += u" %1 min"_s.arg(minutes % 60);
    return text;
}

QString timeAndDurationLabel(const CalendarEvent &event, const QTimeZone &zone, const QLocale &locale)
{
    if (event.allDay)
        return u"All day"_s;
    const QString range = timeRangeLabel(event, zone, locale);
    // Elapsed time, not the difference of the two clock readings, so the two can disagree across a
    // clock change. Leftover seconds are dropped.
    const qint64 minutes = event.start.secsTo(event.end) / 60;
    return minutes >= 1 ? range + u" · "_s + durationLabel(minutes) : range;
}

QString moreEventsNote(qsizetype shown)
{
    return u"Showing the first "_s + QString::number(shown) + (shown == 1 ? u" event"_s : u" events"_s)
        + u"; more exist."_s;
}

QString dayTitle(const QDateTime &instant, const QTimeZone &zone, const QLocale &locale)
{
    return formatted(instant, u"EEEEdMMMM", zone, locale);
}

} // namespace ScheduleDayLogic

// Reads the clock rather than the time elapsed since the day began: 15:30 is 930 on a 23-hour day
// too. An invalid time gives 0.
double ScheduleTimeline::minuteOfDay(const QDateTime &instant, const QTimeZone &zone)
{
    const QTime time = instant.toTimeZone(zone).time();
    if (!time.isValid())
        return 0;
    return time.hour() * 60 + time.minute();
}

// Minutes outside the day stick to the ends. With top 10 and span 720, minute 540 lies at 280.
double ScheduleTimeline::yForMinute(double minute) const
{
    return top + span * std::clamp(minute / 1440.0, 0.0, 1.0);
}

double ScheduleTimeline::minuteForY(double y) const
{
    // An empty timeline would divide by zero below.
    if (span <= 0)
        return 0;
    return std::clamp((y - top) / span * 1440.0, 0.0, 1440.0);
}

// Lanes share laneSpread until the step reaches its cap: with the default values 2 lanes are 6
// apart, 3 are 5.5 and 5 are 2.75.
double ScheduleLaneRail::step(qint64 count) const
{
    if (count < 2)
        return 0;
    return std::min(laneSpread / double(count - 1), maxLaneStep);
}

double ScheduleLaneRail::barWidth(qint64, qint64 count, bool emphasized) const
{
    if (count < 2)
        return emphasized ? 7 : 4;
    // Leaves 1.5 between neighbouring bars where the limits allow: 3 lanes at the default step of
    // 5.5 give a width of 4, or 6.5 when emphasized.
    const double w = std::clamp(step(count) - 1.5, 2.5, 4.0);
    return emphasized ? std::min(w + 2.5, 7.0) : w;
}

// Inner edges lie halfway between lane centres, so neighbouring bands meet without a gap. With
// spineX 20 and three default lanes, the first covers 9 to 22.75 and the second 22.75 to 28.25;
// the last stretches to 2 short of rowX.
std::pair<double, double> ScheduleLaneRail::band(qint64 index, qint64 count) const
{
    if (count < 2)
        return { spineX - bandWidth / 2, bandWidth };
    const double s = step(count);
    const double c = spineX + s * double(index);
    const double left = index == 0 ? spineX - bandWidth / 2 : c - s / 2;
    const double right = index == count - 1 ? std::max(c, rowX - 2) : c + s / 2;
    return { left, std::max(0.0, right - left) };
}
