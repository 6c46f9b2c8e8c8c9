// The call session rules, the call-application test, the calendar match and the offer's texts,
// with fixed dates in a fixed zone and an English locale.
#include "suggestions/MeetingEndLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace MeetingEndLogic;


namespace {

// Runs the rules of MeetingEndLogic on fixed times: the session tracker, the test for call
// applications, the calendar match and the texts of the offer. Every time is an offset in seconds
// from this moment, 14:00 in Berlin, so the expected texts start at 2:00 PM whatever zone the
// machine uses. The tracker is the only part with state; it gets its polls in time order and a new
// instance for each row. The match and offer tests build their ended call by hand and do not
// depend on the tracker.
const QDateTime t0 = QDateTime(QDate(2026, 3, 2), QTime(14, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin")));

QDateTime at(qint64 seconds)
{
    return t0.addSecs(seconds);
}

// The bounds are offsets from t0 and may be negative: -1800 to 0 is a meeting from 13:30 to 14:00.
CalendarCandidate meeting(const QString &title, qint64 from, qint64 to, bool allDay = false, QStringList guests = {})
{
    return CalendarCandidate { title, at(from), at(to), allDay, std::move(guests) };
}

} // namespace

class MeetingEndLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each poll: seconds, and 0 (quiet), 1 (zoom) or 2 (teams).
    void sessions_data()
    {
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<QList<int>>("apps");
        // An index into the polls, not a time: the poll at which update() hands out the ended
        // call.
        QTest::addColumn<int>("endsAtPoll"); // -1: no ended call
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("appCount");
        QTest::addColumn<bool>("idleAtEnd");

        // The last active poll is at 20 s, so the one at 50 s completes 30 s of quiet and closes
        // the session. A call of 20 s is too short to report, yet the tracker still returns to
        // idle.
        QTest::newRow("short call closes silently") << QList<int> { 0, 10, 20, 30, 40, 50 } << QList<int> { 1, 1, 1, 0, 0, 0 }
                                                    << -1 << 0 << 0 << true;
        // Here the polls stop at 40 s, only 20 s after the last activity, so the session is still
        // open.
        QTest::newRow("quiet under 30 s keeps it open") << QList<int> { 0, 10, 20, 30, 40 } << QList<int> { 1, 1, 1, 0, 0 }
                                                        << -1 << 0 << 0 << false;
        QList<int> secs;
        QList<int> apps;
        for (int s = 0; s <= 180; s += 10) {
            secs << s;
            apps << 1;
        }
        // The last activity is at 180 s, so the quiet reaches 30 s at 210, the final poll. The
        // call counts as 180 s long, which is just enough to be reported.
        secs << 190 << 200 << 210;
        apps << 0 << 0 << 0;
        QTest::newRow("exactly three minutes") << secs << apps << int(secs.size() - 1) << 180 << 1 << true;
        // The other application appears at 130 s, before any quiet poll has seen 30 s pass, so the
        // call goes on and collects both. The poll at 240 s comes 40 s after the last activity and
        // ends it at once, with a length of 200 s.
        QTest::newRow("pause joins two apps") << QList<int> { 0, 100, 110, 120, 130, 200, 240 }
                                              << QList<int> { 1, 1, 0, 0, 2, 2, 0 } << 6 << 200 << 2 << true;
        QTest::newRow("idle stays idle") << QList<int> { 0, 50, 500 } << QList<int> { 0, 0, 0 } << -1 << 0 << 0 << true;
    }
    void sessions()
    {
        QFETCH(QList<int>, seconds);
        QFETCH(QList<int>, apps);
        QFETCH(int, endsAtPoll);
        QFETCH(int, length);
        QFETCH(int, appCount);
        QFETCH(bool, idleAtEnd);
        SessionTracker tracker;
        std::optional<EndedCall> ended;
        int endedAt = -1;
        for (int i = 0; i < seconds.size(); ++i) {
            QSet<QString> active;
            if (apps.at(i) == 1)
                active.insert(u"us.zoom.xos"_s);
            if (apps.at(i) == 2)
                active.insert(u"com.microsoft.teams"_s);
            // A row may end one call at most; a second one fails here and does not overwrite the
            // first.
            if (auto call = tracker.update(active, at(seconds.at(i)))) {
                QVERIFY(!ended);
                ended = call;
                endedAt = i;
            }
        }
        QCOMPARE(endedAt, endsAtPoll);
        QCOMPARE(tracker.isIdle(), idleAtEnd);
        if (ended) {
            // The end is the last active poll, not the later one that noticed the quiet, so the
            // waiting time is not part of the length.
            QCOMPARE(ended->start.secsTo(ended->end), qint64(length));
            QCOMPARE(ended->apps.size(), qsizetype(appCount));
        }
        // Idle must mean equal to a new tracker, so that no start time or application is carried
        // into the next call.
        if (idleAtEnd)
            QCOMPARE(tracker, SessionTracker());
    }

    void callApps_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("expected");
        // Identifiers match in any case.
        QTest::newRow("zoom in capitals") << u"us.ZOOM.xos"_s << true;
        QTest::newRow("browser") << u"google-chrome"_s << true;
        QTest::newRow("chromium") << u"chromium"_s << true;
        QTest::newRow("edge") << u"microsoft-edge-stable"_s << true;
        QTest::newRow("epiphany") << u"org.gnome.Epiphany"_s << true;
        // Shares its prefix with the browser on the row before, which shows that the prefix alone
        // does not count.
        QTest::newRow("recorder") << u"org.gnome.soundrecorder"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void callApps()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, expected);
        QCOMPARE(isCallApp(identifier), expected);
    }

    void bestMatch_data()
    {
        QTest::addColumn<QList<CalendarCandidate>>("events");
        QTest::addColumn<QString>("expected"); // empty: none
        // This event covers the whole call and would win on overlap, but all-day entries are left
        // out.
        QTest::newRow("all day never") << QList<CalendarCandidate> { meeting(u"Day"_s, -3600, 7200, true) } << QString();
        // The meeting ends at the second the call starts. The overlap is zero, and that is no
        // match.
        QTest::newRow("touching ends") << QList<CalendarCandidate> { meeting(u"Before"_s, -1800, 0) } << QString();
        // Both overlap the call by 600 s, and on a tie the earlier entry in the list stays.
        QTest::newRow("first of equals") << QList<CalendarCandidate> { meeting(u"A"_s, 0, 600), meeting(u"B"_s, 0, 600) }
                                         << u"A"_s;
        // The call runs from 0 to 1800 s, so A shares 300 s with it and B shares 1600 s, although
        // A began first.
        QTest::newRow("largest overlap") << QList<CalendarCandidate> { meeting(u"A"_s, -600, 300), meeting(u"B"_s, 200, 4000) }
                                         << u"B"_s;
        QTest::newRow("none") << QList<CalendarCandidate> {} << QString();
    }
    void bestMatch()
    {
        QFETCH(QList<CalendarCandidate>, events);
        QFETCH(QString, expected);
        const EndedCall call { at(0), at(1800), { u"zoom"_s } };
        const std::optional<CalendarCandidate> best = MeetingEndLogic::bestMatch(call, events);
        // No match is read as an empty title, so a candidate in the rows needs a title to be told
        // apart from none.
        QCOMPARE(best ? best->title : QString(), expected);
    }

    void request_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<std::optional<CalendarCandidate>>("event");
        QTest::addColumn<QString>("promptStart");
        QTest::addColumn<QString>("displayText");
        QTest::addColumn<QString>("title");

        QTest::newRow("no event") << 2700 << std::optional<CalendarCandidate>()
                                  << u"My call just ended \u2014 it ran from 2:00\u202FPM to 2:45\u202FPM (45 min) today."_s
                                  << u"Plan follow-ups from my last call"_s << u"Your call ended"_s;
        // Six guests are named at most, so G is missing from the text. The title loses its outer
        // blanks and the line break before it is quoted.
        QTest::newRow("titled with seven guests")
            << 1800
            << std::optional(meeting(u"  Weekly sync\n"_s, 0, 1800, false,
                   { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s }))
            << u"My call \"Weekly sync\" with A, B, C, D, E, F just ended \u2014 it ran from 2:00\u202FPM to 2:30\u202FPM "
               u"(30 min) today."_s
            << u"Plan follow-ups from \"Weekly sync\""_s << u"\"Weekly sync\" ended"_s;
        // A title of blanks counts as no title, but the guests are still named. The 80 s round
        // down to 1 min.
        QTest::newRow("blank title keeps guests") << 80 << std::optional(meeting(u" \n "_s, 0, 80, false, { u"kim@x.org"_s }))
                                                  << u"My call with kim@x.org just ended \u2014 it ran from 2:00\u202FPM to "
                                                     u"2:01\u202FPM (1 min) today."_s
                                                  << u"Plan follow-ups from my last call"_s << u"Your call ended"_s;
        // The length is rounded while the clock time is cut: 150 s become 3 min, yet an end at
        // 14:02:30 shows as 2:02.
        QTest::newRow("two and a half minutes") << 150 << std::optional<CalendarCandidate>()
                                                << u"My call just ended \u2014 it ran from 2:00\u202FPM to 2:02\u202FPM (3 min)"_s
                                                << u"Plan follow-ups from my last call"_s << u"Your call ended"_s;
        // One second short of a minute and a half, so this still rounds down to 1 min.
        QTest::newRow("89 seconds") << 89 << std::optional<CalendarCandidate>()
                                    << u"My call just ended \u2014 it ran from 2:00\u202FPM to 2:01\u202FPM (1 min)"_s
                                    << u"Plan follow-ups from my last call"_s << u"Your call ended"_s;
    }
    void request()
    {
        QFETCH(int, length);
        QFETCH(std::optional<CalendarCandidate>, event);
        QFETCH(QString, promptStart);
        QFETCH(QString, displayText);
        QFETCH(QString, title);
        const EndedCall call { at(0), at(length), { u"zoom"_s } };
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const Request offer
            = MeetingEndLogic::request(call, event, QTimeZone(QByteArrayLiteral("Europe/Berlin")), english);
        const QString shortTime = english.toString(QTime(14, 0), QLocale::ShortFormat);
        // The locale's own short form (its space before PM differs between releases of the data).
        QString expectedStart = promptStart;
        // In a time such as "2:00 PM" the character at index 4 is the space before PM. It replaces
        // the narrow space written in the rows, which works because the hour has one digit.
        expectedStart.replace(u"\u202F"_s, shortTime.mid(4, 1));
        QVERIFY2(offer.prompt.startsWith(expectedStart), qPrintable(offer.prompt.left(160)));
        // Some rows stop their expected start at the minutes, so the end of that sentence is
        // checked here for all of them.
        QVERIFY(offer.prompt.contains(u"today.\n\nRead my Granola meeting notes for it:"_s));
        QVERIFY(offer.prompt.contains(u"1. Recap in 2\u20133 lines"_s));
        QVERIFY(offer.prompt.endsWith(u"\n\nThen add my own action items to my to-do list with due dates."_s));
        QCOMPARE(offer.displayText, displayText);
        QCOMPARE(offer.notificationTitle, title);
        // The body does not depend on the event or the length, so it is compared with one fixed
        // text.
        QCOMPARE(offer.notificationBody,
            u"Plan follow-ups from your Granola notes \u2014 recap, next steps, and a draft email."_s);
    }
};

QTEST_GUILESS_MAIN(MeetingEndLogicTest)
#include "meetingendlogictest.moc"
