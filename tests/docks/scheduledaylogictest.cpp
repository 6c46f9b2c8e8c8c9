// The schedule day's rules: windows and offsets across daylight-saving changes, booked time, lanes,
// the lane rail, the timeline's geometry, the labels per locale and the timeline's row layout.
#include "docks/schedule/ScheduleDayLogic.h"
#include "docks/ui/ScheduleDockModel.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GoogleToolLogic::Attendee;
using GoogleToolLogic::CalendarEvent;

// Checks the day's calculations as plain values, without a window, a server or the current time.
// Two small builders make 2026 dates in Berlin time and calendar events, and the tests feed these
// to the day logic, the lane rail, the timeline and the row layout. Table-driven tests pair a data
// method with a method of the same name, which Qt Test runs once per row. The metatype declared
// here lets a list of spans serve as such a column.
Q_DECLARE_METATYPE(QList<ScheduleDayLogic::Span>)

namespace ScheduleDayFixture {

// A fixed zone keeps results independent of the machine. In 2026 its clocks change on 29 March and
// 25 October, the two dates used below.
const QTimeZone berlin("Europe/Berlin");

QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), berlin);
}

// The id doubles as the title. Start and end are taken as given, so a test can build an event that
// ends before it starts.
CalendarEvent timed(const QString &id, QDateTime start, QDateTime end, bool allDay = false)
{
    CalendarEvent e;
    e.id = id;
    e.title = id;
    e.start = std::move(start);
    e.end = std::move(end);
    e.allDay = allDay;
    return e;
}

} // namespace ScheduleDayFixture

using namespace ScheduleDayFixture;

class ScheduleDayLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsAndOffsets()
    {
        using namespace ScheduleDayLogic;
        // Spring forward and fall back: 23 and 25 hours, still one calendar day each.
        QCOMPARE(dayWindow(at(3, 29, 12), berlin).start.secsTo(dayWindow(at(3, 29, 12), berlin).end), 23 * 3600);
        // Midnight is at +02:00 on the 25th and at +01:00 on the 26th, which makes 90000 seconds
        // instead of 86400.
        QCOMPARE(dayWindow(at(10, 25, 12), berlin).start.secsTo(dayWindow(at(10, 25, 12), berlin).end), 25 * 3600);
        QCOMPARE(dayWindow(at(7, 1, 0), berlin).start, at(7, 1, 0));
        // The window is half-open: the next midnight belongs to the next day, so no instant falls
        // in two days.
        QVERIFY(!dayWindow(at(7, 1, 0), berlin).contains(at(7, 2, 0)));
        // Two minutes apart but on different dates, so the offset is 1: dates are counted, not
        // elapsed time.
        QCOMPARE(dayOffset(at(3, 28, 23, 59), at(3, 29, 0, 1), berlin), 1);
        QCOMPARE(dayOffset(at(3, 29, 0, 1), at(3, 28, 23, 59), berlin), -1);
        QCOMPARE(dayOffset(at(3, 29, 1), at(3, 29, 23), berlin), 0);
    }

    void bookedTime_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << QList<CalendarEvent> {} << qint64(0) << u"Nothing booked"_s;
        // The shared half hour counts once: 9:00 to 11:00 is 120 minutes, where adding the lengths
        // would give 150.
        QTest::newRow("overlap") << QList { timed(u"a"_s, at(7, 1, 9), at(7, 1, 10)), timed(u"b"_s, at(7, 1, 9, 30), at(7, 1, 11)) }
                                 << qint64(120) << u"2h booked"_s;
        QTest::newRow("touching") << QList { timed(u"a"_s, at(7, 1, 9), at(7, 1, 10)), timed(u"b"_s, at(7, 1, 10), at(7, 1, 11, 1)) }
                                  << qint64(121) << u"2h 1m booked"_s;
        // Only the hour before midnight lies in the window of 1 July; the hour after it belongs to
        // the next day.
        QTest::newRow("across midnight") << QList { timed(u"a"_s, at(7, 1, 23), at(7, 2, 1)) } << qint64(60) << u"1h booked"_s;
        QTest::newRow("all-day left out") << QList { timed(u"a"_s, at(7, 1, 0), at(7, 2, 0), true),
            timed(u"b"_s, at(7, 1, 8), at(7, 1, 8, 45)) } << qint64(45) << u"45m booked"_s;
        CalendarEvent unanswered = timed(u"u"_s, at(7, 1, 9), at(7, 1, 10));
        // The same hour books nothing while the reply is needsAction, yet counts in full once it
        // is declined.
        unanswered.attendees = { Attendee { u"me@example.com"_s, {}, Attendee::Reply::needsAction, true } };
        CalendarEvent declined = unanswered;
        declined.attendees[0].reply = Attendee::Reply::declined;
        QTest::newRow("unanswered") << QList { unanswered } << qint64(0) << u"Nothing booked"_s;
        QTest::newRow("declined still books") << QList { declined } << qint64(60) << u"1h booked"_s;
    }
    void bookedTime()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(qint64, minutes);
        QFETCH(QString, label);
        const auto window = ScheduleDayLogic::dayWindow(at(7, 1, 12), berlin);
        QCOMPARE(ScheduleDayLogic::bookedMinutes(events, window), minutes);
        // The label is built from the expected minutes, so a wrong sum and a wrong wording fail
        // separately.
        QCOMPARE(ScheduleDayLogic::bookedLabel(minutes), label);
    }

    void allDayEventsTouchingTheDay()
    {
        const auto window = ScheduleDayLogic::dayWindow(at(7, 2, 12), berlin);
        // The first event ends exactly when the window starts and so does not touch it; the timed
        // one is no all-day event. The ids are chosen so that sorting by name would swap the two
        // that remain: the earlier start goes first.
        const QList events { timed(u"ends at start"_s, at(7, 1, 0), at(7, 2, 0), true),
            timed(u"b week"_s, at(6, 28, 0), at(7, 5, 0), true), timed(u"a today"_s, at(7, 2, 0), at(7, 3, 0), true),
            timed(u"timed"_s, at(7, 2, 9), at(7, 2, 10)) };
        const auto found = ScheduleDayLogic::allDayEvents(events, window);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].id, u"b week"_s);
        QCOMPARE(found[1].id, u"a today"_s);
    }

    void lanes_data()
    {
        using ScheduleDayLogic::Span;
        QTest::addColumn<QList<Span>>("spans");
        QTest::addColumn<QString>("expected"); // id:index/count, by id
        // a and c only touch at 60, so c reuses lane 0. The count is still 2 for all three,
        // because b links them into one group that shares its width.
        QTest::newRow("chain of three") << QList<Span> { { u"a"_s, 0, 60 }, { u"b"_s, 30, 90 }, { u"c"_s, 60, 120 } }
                                        << u"a:0/2 b:1/2 c:0/2"_s;
        QTest::newRow("touching") << QList<Span> { { u"a"_s, 0, 60 }, { u"b"_s, 60, 120 } } << u"a:0/1 b:0/1"_s;
        // With the minimum of 10 passed below, a is treated as 0 to 10 and so overlaps b, which
        // starts at 5.
        QTest::newRow("minimum length") << QList<Span> { { u"a"_s, 0, 1 }, { u"b"_s, 5, 20 } } << u"a:0/2 b:1/2"_s;
        QTest::newRow("longest first") << QList<Span> { { u"short"_s, 0, 30 }, { u"long"_s, 0, 90 } }
                                       << u"long:0/2 short:1/2"_s;
    }
    void lanes()
    {
        using ScheduleDayLogic::Span;
        QFETCH(QList<Span>, spans);
        QFETCH(QString, expected);
        const auto lanes = ScheduleDayLogic::lanes(spans, 10);
        QStringList ids = lanes.keys();
        // Sorting by id makes the joined text independent of the order in which the container
        // yields its keys.
        ids.sort();
        QStringList parts;
        for (const QString &id : ids)
            parts.append(u"%1:%2/%3"_s.arg(id).arg(lanes[id].index).arg(lanes[id].count));
        QCOMPARE(parts.join(u' '), expected);
    }

    void railAndTimeline()
    {
        const ScheduleLaneRail rail { 62, 78 };
        QCOMPARE(rail.barWidth(0, 1, false), 4.0);
        QCOMPARE(rail.barWidth(0, 1, true), 7.0);
        QCOMPARE(rail.barWidth(1, 2, false), 4.0);
        QCOMPARE(rail.barWidth(1, 2, true), 6.5);
        QCOMPARE(rail.barWidth(0, 4, false), 2.5);
        QCOMPARE(rail.barWidth(0, 4, true), 5.0);
        QCOMPARE(rail.step(3), 5.5);
        // A band is a left edge and a width: 51 plus 22 ends at 73, which is centred on 62, the
        // rail's first value.
        QCOMPARE(rail.band(0, 1), std::make_pair(51.0, 22.0));
        QCOMPARE(rail.band(1, 2), std::make_pair(65.0, 11.0)); // from c - step/2 to rowX - 2
        const ScheduleTimeline t { {}, 612, 64, berlin };
        // Minutes outside the day are clamped: -30 lands on the top at 64, and 1500 on the bottom
        // at 64 + 612 = 676.
        QCOMPARE(t.yForMinute(-30), 64.0);
        QCOMPARE(t.yForMinute(1500), 676.0);
        // One hour takes 612 / 24 = 25.5 points below the top.
        QCOMPARE(t.yForMinute(60), 64 + 25.5);
        QCOMPARE(t.minuteForY(0), 0.0);
        QCOMPARE(t.minuteForY(1000), 1440.0);
        // A span of zero, as before any layout, must yield minute 0 rather than a division by
        // zero.
        QCOMPARE((ScheduleTimeline { {}, 0, 64, berlin }).minuteForY(300), 0.0);
        // Wall-clock minutes on the spring-forward day: 3:30 after the gap is minute 210.
        QCOMPARE(ScheduleTimeline::minuteOfDay(at(3, 29, 3, 30), berlin), 210.0);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("time");
        // In the 12-hour form only the marks at 0, 6, 12 and 18 carry AM or PM; the ones between
        // stay bare.
        QTest::newRow("en_US") << u"en_US"_s << u"12AM 3 6AM 9 12PM 3 6PM 9"_s << u"2:05 PM"_s;
        QTest::newRow("en_GB") << u"en_GB"_s << u"0 3 6 9 12 15 18 21"_s << u"14:05"_s;
        QTest::newRow("de_DE") << u"de_DE"_s << u"0 3 6 9 12 15 18 21"_s << u"14:05"_s;
    }
    void labels()
    {
        QFETCH(QString, locale);
        QFETCH(QString, hours);
        QFETCH(QString, time);
        const QLocale l(locale);
        QStringList marks;
        for (int h = 0; h < 24; h += 3)
            marks.append(ScheduleDayLogic::hourLabel(h, l));
        QCOMPARE(marks.join(u' '), hours);
        // Locale data may put a narrow no-break space before PM; turning it into a plain one lets
        // the same expected text match either way.
        QCOMPARE(ScheduleDayLogic::timeLabel(at(7, 1, 14, 5), berlin, l).replace(QChar(0x202F), u' '), time);
    }

    void durations()
    {
        // The cases sit on the edges: the singular and plural hour, minutes dropped when zero, and
        // a full day still told in hours.
        const QList<std::pair<qint64, QString>> cases { { 0, u"0 min"_s }, { 59, u"59 min"_s }, { 60, u"1 hr"_s },
            { 61, u"1 hr 1 min"_s }, { 119, u"1 hr 59 min"_s }, { 120, u"2 hrs"_s }, { 125, u"2 hrs 5 min"_s },
            { 1440, u"24 hrs"_s } };
        for (const auto &[minutes, text] : cases)
            QCOMPARE(ScheduleDayLogic::durationLabel(minutes), text);
        const QLocale gb(u"en_GB"_s);
        QCOMPARE(ScheduleDayLogic::timeRangeLabel(timed(u"x"_s, at(7, 1, 10), at(7, 1, 10)), berlin, gb), u"10:00"_s);
        // Thirty seconds is less than a whole minute, so neither a range nor a duration is shown,
        // just as for an event of no length.
        QCOMPARE(ScheduleDayLogic::timeAndDurationLabel(timed(u"x"_s, at(7, 1, 10), at(7, 1, 10).addSecs(30)), berlin, gb),
            u"10:00"_s);
        QCOMPARE(ScheduleDayLogic::timeAndDurationLabel(timed(u"x"_s, at(7, 1, 10), at(7, 1, 11, 30)), berlin, gb),
            u"10:00 – 11:30 · 1 hr 30 min"_s);
    }

    void rowLayout()
    {
        // Ten events in one hour run 18 points apart; near the day's end they are pushed up so the
        // last label stays 4 points inside the span.
        QList<ScheduleRow> rows;
        // One minute is 612 / 1440 = 0.425 points, so these starts alone would put the labels
        // almost on top of each other; the 18-point gap has to come from the layout.
        for (int i = 0; i < 10; ++i)
            rows.append({ u"e%1"_s.arg(i), double(600 + i), double(600 + i + 5), 0, false });
        const auto early = ScheduleDockLayout::layoutRows(rows, 612, {}, 34);
        for (qsizetype i = 1; i < early.size(); ++i)
            QCOMPARE(early[i].top - early[i - 1].top, 18.0);
        // The starts become 1400 to 1409, about 595 to 599 points. Ten rows need 162 points
        // between first and last, so the layout has to push upwards from 608.
        for (auto &row : rows)
            row.at += 800, row.until += 800;
        const auto late = ScheduleDockLayout::layoutRows(rows, 612, {}, 34);
        QCOMPARE(late.back().top, 612.0 - 4);
        QCOMPARE(late[8].top, 612.0 - 4 - 18);
        // Equal start: the longer first; equal both: by id. A selected row keeps its room below.
        const auto tied = ScheduleDockLayout::layoutRows(
            { { u"b"_s, 60, 90 }, { u"now"_s, 60, 60, 0, true }, { u"a"_s, 60, 90 }, { u"long"_s, 60, 200 } }, 612, u"a"_s, 100);
        QCOMPARE(tied[0].id, u"long"_s);
        QCOMPARE(tied[1].id, u"a"_s);
        // The last argument is the room kept below the selected row, here 100 instead of the usual
        // 18. The calls above select nothing, so their 34 has no effect.
        QCOMPARE(tied[2].top - tied[1].top, 100.0);
        QCOMPARE(tied[3].id, u"now"_s);
    }

    void drawnMinutesAndLinks()
    {
        const auto window = ScheduleDayLogic::dayWindow(at(7, 2, 12), berlin);
        // The pair is a start minute and a length, both cut to the window: 22:00 to 01:00 leaves 0
        // and 60 on the second day.
        QCOMPARE(ScheduleDockLayout::minutes(timed(u"y"_s, at(7, 1, 22), at(7, 2, 1)), window, berlin), std::make_pair(0.0, 60.0));
        QCOMPARE(ScheduleDockLayout::minutes(timed(u"t"_s, at(7, 2, 23), at(7, 3, 2)), window, berlin), std::make_pair(1380.0, 60.0));
        // An end before the start gives length 0, never a negative one.
        QCOMPARE(ScheduleDockLayout::minutes(timed(u"z"_s, at(7, 2, 10), at(7, 2, 9)), window, berlin), std::make_pair(600.0, 0.0));
        // The scheme decides: https and mailto may be opened, file and javascript may not.
        QVERIFY(ScheduleDayLogic::isOpenableLink(QUrl(u"https://meet.example.com/abc"_s)));
        QVERIFY(ScheduleDayLogic::isOpenableLink(QUrl(u"mailto:ada@example.com"_s)));
        QVERIFY(!ScheduleDayLogic::isOpenableLink(QUrl(u"file:///etc/passwd"_s)));
        QVERIFY(!ScheduleDayLogic::isOpenableLink(QUrl(u"javascript:alert(1)"_s)));
    }
};

QTEST_GUILESS_MAIN(ScheduleDayLogicTest)
#include "scheduledaylogictest.moc"
