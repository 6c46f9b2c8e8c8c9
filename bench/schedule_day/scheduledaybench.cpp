// One render's derived work for a full schedule day of 25 events (overlapping clusters, three
// all-day, one across midnight): the timed events, the rows, the lanes, the booked line, the title,
// the hour labels and each row's time label; against sorting the same events by start and writing
// their start times with one prebuilt ICU formatter. A label that builds its own pattern generator
// shows up in the ratio. Also a 50-guest draft's validation against the bare address match of its
// guests.
#include "docks/schedule/ScheduleDayLogic.h"
#include "docks/ui/ScheduleDockLayout.h"

#include "BenchRepetitions.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using GoogleToolLogic::CalendarEvent;

namespace {

const QTimeZone benchZone("Europe/Berlin");
const QDateTime dayStart(QDate(2026, 6, 10), QTime(0, 0), benchZone);

QList<CalendarEvent> seededDay()
{
    QList<CalendarEvent> events;
    for (int i = 0; i < 21; ++i) {
        CalendarEvent e;
        e.id = u"e%1"_s.arg(i);
        e.title = u"Meeting %1"_s.arg(i);
        // Clusters of three overlapping events every 90 minutes from 6:00.
        e.start = dayStart.addSecs(6 * 3600 + (i / 3) * 5400 + (i % 3) * 1200);
        e.end = e.start.addSecs(2700 + (i % 2) * 1800);
        events.append(e);
    }
    CalendarEvent late;
    late.id = u"late"_s;
    late.title = u"Night shift"_s;
    late.start = dayStart.addSecs(23 * 3600);
    late.end = late.start.addSecs(3 * 3600);
    events.append(late);
    for (int i = 0; i < 3; ++i) {
        CalendarEvent a;
        a.id = u"all%1"_s.arg(i);
        a.title = u"Holiday %1"_s.arg(i);
        a.allDay = true;
        a.start = dayStart.addDays(-i);
        a.end = dayStart.addDays(1 + i);
        events.append(a);
    }
    return events;
}

void render(benchmark::State &state)
{
    const QList<CalendarEvent> events = seededDay();
    const QLocale locale(u"en_US"_s);
    const auto window = ScheduleDayLogic::dayWindow(dayStart.addSecs(3600 * 12), benchZone);
    for (auto _ : state) {
        qsizetype size = 0;
        const auto timed = ScheduleDayLogic::timedEvents(events, window);
        QList<ScheduleRow> rows;
        QList<ScheduleDayLogic::Span> spans;
        for (const CalendarEvent &e : timed) {
            const auto [s, length] = ScheduleDockLayout::minutes(e, window, benchZone);
            rows.append({ e.id, s, s + length, 0, false });
            spans.append({ e.id, s, s + length });
        }
        const auto laid = ScheduleDockLayout::layoutRows(rows, 612, {}, ScheduleDockLayout::unselectedRoom);
        const auto lanes = ScheduleDayLogic::lanes(spans, 10);
        size += lanes.size() + ScheduleDayLogic::allDayEvents(events, window).size();
        size += ScheduleDayLogic::bookedLabel(ScheduleDayLogic::bookedMinutes(events, window)).size();
        size += ScheduleDayLogic::formatted(window.start, u"EEEdMMM", benchZone, locale).size();
        size += ScheduleDayLogic::formatted(window.start, u"dMMM", benchZone, locale).size();
        for (int h = 0; h < 24; h += 3)
            size += ScheduleDayLogic::hourLabel(h, locale).size();
        for (const ScheduleRow &row : laid)
            size += ScheduleDayLogic::timeLabel(window.start.addSecs(qint64(row.at) * 60), benchZone, locale).size();
        benchmark::DoNotOptimize(size);
    }
}

void sortAndFormatBaseline(benchmark::State &state)
{
    const QList<CalendarEvent> events = seededDay();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(u"h:mm a"), icu::Locale("en_US"), status);
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone("Europe/Berlin"));
    for (auto _ : state) {
        QList<CalendarEvent> sorted = events;
        std::stable_sort(sorted.begin(), sorted.end(), [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
        qsizetype size = 0;
        for (const CalendarEvent &e : sorted) {
            icu::UnicodeString text;
            formatter.format(UDate(e.start.toMSecsSinceEpoch()), text);
            size += text.length();
        }
        benchmark::DoNotOptimize(size);
    }
}

ScheduleDayLogic::Draft crowdedDraft()
{
    ScheduleDayLogic::Draft draft;
    draft.title = u"Quarterly planning"_s;
    draft.start = dayStart.addSecs(10 * 3600);
    draft.location = u"Room 4"_s;
    draft.notes = u"Agenda: numbers, hiring, the roadmap."_s;
    for (int i = 0; i < 50; ++i)
        draft.attendees.append(u"guest.%1@example.com"_s.arg(i));
    return draft;
}

void validateDraft(benchmark::State &state)
{
    const ScheduleDayLogic::Draft draft = crowdedDraft();
    const QDateTime now = dayStart.addSecs(9 * 3600);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScheduleDayLogic::validationMessage(draft, now, benchZone));
}

void addressMatchBaseline(benchmark::State &state)
{
    const ScheduleDayLogic::Draft draft = crowdedDraft();
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    for (auto _ : state) {
        int valid = 0;
        for (const QString &address : draft.attendees)
            valid += pattern.match(address).hasMatch();
        benchmark::DoNotOptimize(valid);
    }
}

BENCHMARK(render)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(sortAndFormatBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(validateDraft)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(addressMatchBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    const auto pass = reporter.find("render");
    const auto baseline = reporter.find("sortAndFormatBaseline");
    if (pass && baseline && *baseline > 0)
        std::printf("one render: %.1f us median, sort and format: %.1f us; ratio %.2fx (target <= 3x, under 1000 us)\n",
            *pass, *baseline, *pass / *baseline);
    const auto validation = reporter.find("validateDraft");
    const auto match = reporter.find("addressMatchBaseline");
    if (validation && match && *match > 0)
        std::printf("50-guest validation: %.1f us median, bare address match: %.1f us; ratio %.2fx (target <= 2x)\n",
            *validation, *match, *validation / *match);
    return 0;
}
