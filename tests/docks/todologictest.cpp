// The to-do text rules as tables: due phrases in Europe/Berlin (with its 23- and 25-hour days),
// labels in English and German, capture phrasing, questions, limits, titles, links and the stored
// JSON form of a note.
#include "docks/todos/TodoItem.h"
#include "docks/todos/TodoLogic.h"

#include "base/json/OrderedJson.h"
#include "base/text/TextHelpers.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// A fixed zone, so the expected values do not depend on the machine's own. It is built before main
// runs, and initTestCase checks that the system knows it.
const QTimeZone berlin("Europe/Berlin");

// The text must be a valid ISO 8601 date. A typing error in a table stops at the assert in debug
// builds. The offset written in the text fixes the instant, whatever the local zone.
QDateTime at(const QString &iso)
{
    const std::optional<QDateTime> read = parseISO8601Date(iso);
    Q_ASSERT(read);
    return *read;
}

} // namespace

// Every case passes its own time, and the zone or locale where one matters, so results do not
// change with the day or the machine. Most slots come in pairs: a _data slot fills the table and
// its partner checks one row per run.
class TodoLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(berlin.isValid()); }

    void duePhrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("expected"); // the note text; empty: no due phrase
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("hasTime");

        const QString wednesdayNoon = u"2026-06-10T12:00:00+02:00"_s;
        QTest::newRow("a day word, sentence-cased") << u"call mom tomorrow"_s << wednesdayNoon << u"Call mom"_s
                                                    << u"2026-06-11T00:00:00+02:00"_s << false;
        QTest::newRow("no phrase") << u"call mom"_s << wednesdayNoon << QString() << QString() << false;
        QTest::newRow("weekday ahead with a time") << u"Dentist appointment on friday at 3pm"_s << wednesdayNoon
                                                   << u"Dentist appointment"_s << u"2026-06-12T15:00:00+02:00"_s << true;
        // It is Friday 16:00, so 15:00 today is over and the due moves a full week, from the 12th
        // to the 19th. The next row asks at 10:00 and stays on the 12th.
        QTest::newRow("the named weekday is today, its time passed")
            << u"Dentist appointment on friday at 3pm"_s << u"2026-06-12T16:00:00+02:00"_s << u"Dentist appointment"_s
            << u"2026-06-19T15:00:00+02:00"_s << true;
        QTest::newRow("the named weekday is today, its time ahead")
            << u"dentist fri at 3pm"_s << u"2026-06-12T10:00:00+02:00"_s << u"Dentist"_s
            << u"2026-06-12T15:00:00+02:00"_s << true;
        // Without a time, naming today's weekday means the one a week later, never today.
        QTest::newRow("the named weekday is today, no time") << u"dentist friday"_s << u"2026-06-12T08:00:00+02:00"_s
                                                             << u"Dentist"_s << u"2026-06-19T00:00:00+02:00"_s << false;
        // "Next" adds no week: from Wednesday the 10th it is the Friday two days on, the same day
        // that plain "friday" gives.
        QTest::newRow("next is the same weekday") << u"review next Friday"_s << wednesdayNoon << u"Review"_s
                                                  << u"2026-06-12T00:00:00+02:00"_s << false;
        QTest::newRow("a connector before the day") << u"Submit report by friday"_s << wednesdayNoon
                                                    << u"Submit report"_s << u"2026-06-12T00:00:00+02:00"_s << false;
        QTest::newRow("day then time, both orders") << u"pay rent at 9am tomorrow"_s << wednesdayNoon
                                                    << u"Pay rent"_s << u"2026-06-11T09:00:00+02:00"_s << true;
        // With a day but no am or pm, hours 1 to 6 are read as afternoon, so 3 becomes 15:00. The
        // two rows after it fix the edges: 7 stays 07:00 and 0:30 stays just after midnight.
        QTest::newRow("a day moves 1-6 to the afternoon") << u"Pay rent tomorrow at 3"_s << wednesdayNoon
                                                          << u"Pay rent"_s << u"2026-06-11T15:00:00+02:00"_s << true;
        QTest::newRow("a day keeps 7 in the morning") << u"pay rent tomorrow at 7"_s << wednesdayNoon << u"Pay rent"_s
                                                      << u"2026-06-11T07:00:00+02:00"_s << true;
        QTest::newRow("a day keeps 0:30") << u"pay rent tomorrow at 0:30"_s << wednesdayNoon << u"Pay rent"_s
                                          << u"2026-06-11T00:30:00+02:00"_s << true;
        // Tonight means 20:00 and stays on the current date even at 21:30, so the due may lie in
        // the past. It counts as having a time although none was written.
        QTest::newRow("tonight without a time, already past 20:00")
            << u"Movie tonight"_s << u"2026-06-10T21:30:00+02:00"_s << u"Movie"_s << u"2026-06-10T20:00:00+02:00"_s
            << true;
        // The 9 becomes 21:00 through the word tonight, not through a search for the nearest 9
        // o'clock.
        QTest::newRow("tonight moves the hour to the evening") << u"movie tonight at 9"_s << wednesdayNoon
                                                               << u"Movie"_s << u"2026-06-10T21:00:00+02:00"_s << true;
        QTest::newRow("noon already passed") << u"Lunch at noon"_s << u"2026-06-10T13:00:00+02:00"_s << u"Lunch"_s
                                             << u"2026-06-11T12:00:00+02:00"_s << true;
        // Midnight is the end of the current day, so it falls on the 11th. The instant is the same
        // as for a plain "tomorrow", and only hasTime tells the two apart.
        QTest::newRow("midnight is the next day's start") << u"ship it at midnight"_s << wednesdayNoon << u"Ship it"_s
                                                          << u"2026-06-11T00:00:00+02:00"_s << true;
        // The result is exactly 14 days after now and so keeps 12:00, yet hasTime is false. A date
        // without a time is therefore not always stored at midnight.
        QTest::newRow("weeks are exact and without a time") << u"Renew the domain in 2 weeks"_s << wednesdayNoon
                                                            << u"Renew the domain"_s << u"2026-06-24T12:00:00+02:00"_s
                                                            << false;
        QTest::newRow("minutes carry a time") << u"check oven in 10 min"_s << wednesdayNoon << u"Check oven"_s
                                              << u"2026-06-10T12:10:00+02:00"_s << true;
        // Only one phrase is taken. The offset at the end gives 14:00 today, and "tomorrow" stays
        // in the note as ordinary text.
        QTest::newRow("the relative offset wins over a day word")
            << u"call mom tomorrow in 2 hours"_s << wednesdayNoon << u"Call mom tomorrow"_s
            << u"2026-06-10T14:00:00+02:00"_s << true;
        // An impossible time is no phrase at all: nothing is clamped or carried over, and the
        // whole text stays a note without a due. The same goes for hour 25, and for a trailing
        // number with no "at" before it.
        QTest::newRow("minutes past 59") << u"Meet at 10:75pm"_s << wednesdayNoon << QString() << QString() << false;
        QTest::newRow("hour past 24") << u"meet at 25"_s << wednesdayNoon << QString() << QString() << false;
        QTest::newRow("a bare trailing number") << u"buy milk 2"_s << wednesdayNoon << QString() << QString() << false;
        // The meridiem fixes the time at 09:30. At noon that is over, so the due goes to the next
        // morning and not to 21:30 the same day.
        QTest::newRow("dotted meridiem, passed today") << u"Standup at 9:30 a.m."_s << wednesdayNoon << u"Standup"_s
                                                       << u"2026-06-11T09:30:00+02:00"_s << true;
        QTest::newRow("capitals") << u"standup AT 9:30 PM"_s << wednesdayNoon << u"Standup"_s
                                  << u"2026-06-10T21:30:00+02:00"_s << true;
        // A phrase must leave some note text in front of it. If nothing remains, or only a comma,
        // there is no due.
        QTest::newRow("a phrase alone") << u"tomorrow"_s << wednesdayNoon << QString() << QString() << false;
        QTest::newRow("a time alone") << u"at 5"_s << wednesdayNoon << QString() << QString() << false;
        QTest::newRow("nothing before the comma") << u", tomorrow"_s << wednesdayNoon << QString() << QString() << false;
        // Taking both "tomorrow" and "at 5" would leave no text, so only the time is taken and
        // "Tomorrow" becomes the note. With no day, the 5 is then 17:00 today.
        QTest::newRow("tomorrow read as the text") << u"tomorrow at 5"_s << wednesdayNoon << u"Tomorrow"_s
                                                   << u"2026-06-10T17:00:00+02:00"_s << true;
        // The phrase is looked for at the end of the first line. Later lines come back unchanged,
        // with their indentation.
        QTest::newRow("later lines stay") << u"call mom friday\n  bring the photos"_s << wednesdayNoon
                                          << u"Call mom\n  bring the photos"_s << u"2026-06-12T00:00:00+02:00"_s
                                          << false;
        // Sentence case is skipped when the first word already has a capital in it, or "iPhone"
        // would turn into "IPhone".
        QTest::newRow("a capital in the first word") << u"iPhone repair tomorrow"_s << wednesdayNoon
                                                     << u"iPhone repair"_s << u"2026-06-11T00:00:00+02:00"_s << false;
        // A bare hour with no day can mean morning or evening. At 10:00 the 09:00 reading is over,
        // so 21:00 is next. At 23:30, in the next row, both 11:00 and 23:00 are over and the due
        // moves to the following morning.
        QTest::newRow("nearest: 9 at 10:00 is the evening")
            << u"call at 9"_s << u"2026-06-10T10:00:00+02:00"_s << u"Call"_s << u"2026-06-10T21:00:00+02:00"_s << true;
        QTest::newRow("nearest: 11 at 23:30 is tomorrow morning")
            << u"call at 11"_s << u"2026-06-10T23:30:00+02:00"_s << u"Call"_s << u"2026-06-11T11:00:00+02:00"_s
            << true;
        // At 03:00 the next 5 o'clock would be 05:00, two hours ahead, but the expected due is
        // 17:00: a small hour is not read as early morning here either.
        QTest::newRow("nearest: 5 at 03:00 is the afternoon")
            << u"call at 5"_s << u"2026-06-10T03:00:00+02:00"_s << u"Call"_s << u"2026-06-10T17:00:00+02:00"_s << true;
        QTest::newRow("a fixed time passed today is tomorrow") << u"call mom at 5pm"_s << u"2026-06-10T18:00:00+02:00"_s
                                                               << u"Call mom"_s << u"2026-06-11T17:00:00+02:00"_s << true;
        // The word today pins the date, so a time already over is kept. In the row before, no day
        // was named and the same situation moved the due to tomorrow.
        QTest::newRow("today with a passed time stands") << u"call today at 9am"_s << u"2026-06-10T10:00:00+02:00"_s
                                                         << u"Call"_s << u"2026-06-10T09:00:00+02:00"_s << true;
        // On 29 March 2026 Berlin's clocks jump from 02:00 to 03:00, so 02:30 does not exist. The
        // result is the first moment after the gap, 03:00, and not 03:30.
        QTest::newRow("a time the clock skips moves past the gap")
            << u"water plants tomorrow at 2:30am"_s << u"2026-03-28T12:00:00+01:00"_s << u"Water plants"_s
            << u"2026-03-29T03:00:00+02:00"_s << true;
        // On 25 October 2026 the hour from 02:00 to 03:00 happens twice. The +02:00 offset marks
        // the first pass, still in summer time.
        QTest::newRow("a repeated time takes its first occurrence")
            << u"run the backup tomorrow at 2:30am"_s << u"2026-10-24T12:00:00+02:00"_s << u"Run the backup"_s
            << u"2026-10-25T02:30:00+02:00"_s << true;
        QTest::newRow("the short day still starts at midnight")
            << u"rest on sunday"_s << u"2026-03-28T12:00:00+01:00"_s << u"Rest"_s << u"2026-03-29T00:00:00+01:00"_s
            << false;
        // One day is exactly 24 hours and not the same clock time: 12:00 at +01:00 plus 24 hours
        // reads 13:00 at +02:00, because the short day has only 23 hours.
        QTest::newRow("a day's offset over the short day is exact")
            << u"renew in 1 day"_s << u"2026-03-28T12:00:00+01:00"_s << u"Renew"_s << u"2026-03-29T13:00:00+02:00"_s
            << false;
        // The bare 3 goes to the afternoon as on any other day. By then the clocks have gone back,
        // so 15:00 carries the winter offset +01:00.
        QTest::newRow("the hour after the long day's repeat")
            << u"call mom tomorrow at 3"_s << u"2026-10-24T12:00:00+02:00"_s << u"Call mom"_s
            << u"2026-10-25T15:00:00+01:00"_s << true;
        QTest::newRow("white space and format characters only")
            << u" \u200B\t\r\n"_s << wednesdayNoon << QString() << QString() << false;
    }
    void duePhrases()
    {
        QFETCH(QString, text);
        QFETCH(QString, now);
        QFETCH(QString, expected);
        QFETCH(QString, due);
        QFETCH(bool, hasTime);
        const std::optional<TodoLogic::When> when = TodoLogic::parse(text, at(now), berlin);
        // An empty expected text means that nothing may be parsed. The message tests the optional
        // itself, so it can be built without reading an empty value.
        if (expected.isEmpty()) {
            QVERIFY2(!when, qPrintable(when ? when->text + u" "_s + when->dueAt.toString(Qt::ISODate) : QString()));
            return;
        }
        QVERIFY(when);
        QCOMPARE(when->text, expected);
        // Both sides are turned into UTC, so the instant counts and not the zone object attached
        // to it, and a failure prints both in the same zone.
        QCOMPARE(when->dueAt.toUTC(), at(due).toUTC());
        QCOMPARE(when->hasTime, hasTime);
    }

    void wallTimesAcrossClockChanges_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an ordinary hour") << u"Europe/Berlin"_s << QDate(2026, 6, 10) << QTime(9, 0)
                                          << u"2026-06-10T09:00:00+02:00"_s;
        // Any time inside the gap gives the gap's end: 02:00 and 03:00 on this date are the same
        // instant.
        QTest::newRow("the gap's first minute") << u"Europe/Berlin"_s << QDate(2026, 3, 29) << QTime(2, 0)
                                                << u"2026-03-29T03:00:00+02:00"_s;
        QTest::newRow("just after the gap") << u"Europe/Berlin"_s << QDate(2026, 3, 29) << QTime(3, 0)
                                            << u"2026-03-29T03:00:00+02:00"_s;
        QTest::newRow("the repeat's first hour") << u"Europe/Berlin"_s << QDate(2026, 10, 25) << QTime(2, 59)
                                                 << u"2026-10-25T02:59:00+02:00"_s;
        // Here the clocks skip from 00:00 to 01:00, so the day has no midnight at all. The day's
        // first moment is 01:00 at -03:00, which is also what a start-of-day value has to fall
        // back on.
        QTest::newRow("a zone whose gap is at midnight") << u"America/Santiago"_s << QDate(2026, 9, 6) << QTime(0, 15)
                                                         << u"2026-09-06T01:00:00-03:00"_s;
    }
    void wallTimesAcrossClockChanges()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        const std::optional<QDateTime> wall = TodoLogic::wallTime(date, time, QTimeZone(zone.toLatin1()));
        QVERIFY(wall);
        QCOMPARE(wall->toUTC(), at(expected).toUTC());
    }

    void dueLabels_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("label");
        // Noon on Monday 8 June 2026.
        QTest::newRow("en: today with a time is the time alone")
            << u"en_US"_s << u"2026-06-08T15:00:00+02:00"_s << true << u"3:00\u202FPM"_s;
        QTest::newRow("en: today") << u"en_US"_s << u"2026-06-08T00:00:00+02:00"_s << false << u"Today"_s;
        QTest::newRow("en: tomorrow") << u"en_US"_s << u"2026-06-09T00:00:00+02:00"_s << false << u"Tomorrow"_s;
        QTest::newRow("en: yesterday with a time") << u"en_US"_s << u"2026-06-07T09:00:00+02:00"_s << true
                                                   << u"Yesterday 9:00\u202FAM"_s;
        QTest::newRow("en: a weekday this week") << u"en_US"_s << u"2026-06-11T00:00:00+02:00"_s << false << u"Thu"_s;
        // The 15th is a Monday like the day of the test, so "Mon" would be unclear and the label
        // becomes a date. Weekday names also look ahead only: two days ago is already "Jun 6".
        QTest::newRow("en: a week ahead") << u"en_US"_s << u"2026-06-15T00:00:00+02:00"_s << false << u"Jun 15"_s;
        QTest::newRow("en: two days ago") << u"en_US"_s << u"2026-06-06T00:00:00+02:00"_s << false << u"Jun 6"_s;
        // 23:30 in UTC on the 14th is 01:30 on the 15th in Berlin. Both the date and the time of
        // the label must come from the zone passed in.
        QTest::newRow("en: a date in the zone, not in UTC")
            << u"en_US"_s << u"2026-06-14T23:30:00Z"_s << true << u"Jun 15 1:30\u202FAM"_s;
        QTest::newRow("de: today with a time") << u"de_DE"_s << u"2026-06-08T15:00:00+02:00"_s << true << u"15:00"_s;
        QTest::newRow("de: a weekday") << u"de_DE"_s << u"2026-06-11T00:00:00+02:00"_s << false << u"Do"_s;
        QTest::newRow("de: a week ahead with a time") << u"de_DE"_s << u"2026-06-15T09:30:00+02:00"_s << true
                                                      << u"15. Juni 09:30"_s;
    }
    void dueLabels()
    {
        QFETCH(QString, locale);
        QFETCH(QString, due);
        QFETCH(bool, hasTime);
        QFETCH(QString, label);
        // Now, zone and locale are all passed in, so the label does not follow the clock or the
        // language of the machine.
        QCOMPARE(TodoLogic::dueLabel(at(due), hasTime, at(u"2026-06-08T12:00:00+02:00"_s), berlin, QLocale(locale)),
            label);
    }

    void captureText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("task");
        // Three things go in one pass: the courtesy, the request and the closing full stop. The
        // day word stays, because captureText leaves due phrases alone and the remaining text is
        // sentence-cased.
        QTest::newRow("courtesy, request, full stop") << u"please remind me to call mom tomorrow."_s
                                                      << u"Call mom tomorrow"_s;
        QTest::newRow("two courtesy openings and a list opening") << u"hey can you add to my todo list buy stamps"_s
                                                                  << u"Buy stamps"_s;
        QTest::newRow("a list ending") << u"buy stamps to my to-do list."_s << u"Buy stamps"_s;
        // With nothing to remove the message comes back as typed, with its small first letter.
        // Sentence case is applied only after some phrasing was taken away.
        QTest::newRow("no phrasing: unchanged, no sentence case") << u"buy stamps"_s << u"buy stamps"_s;
        // An opening is removed only if text remains after it, so a message never becomes empty.
        QTest::newRow("an opening alone stays") << u"please"_s << u"please"_s;
        QTest::newRow("remind me alone stays") << u"remind me"_s << u"remind me"_s;
        // Removing all of "remind me to" would leave nothing, so the shorter "remind me" is what
        // goes. The "to" that is left becomes the task.
        QTest::newRow("openings are tried as written") << u"remind me to"_s << u"To"_s;
        // The part removed is "Remind me that i", pronoun included. "Need to" stays in the task.
        QTest::newRow("only the first matching opening") << u"Remind me that i need to renew the passport"_s
                                                         << u"Need to renew the passport"_s;
        // Three dots are kept as they are, while a single full stop at the end is dropped, as the
        // next row shows.
        QTest::newRow("an ellipsis stays") << u"remind me to check the results..."_s << u"Check the results..."_s;
        QTest::newRow("one full stop goes") << u"remind me to call mom."_s << u"Call mom"_s;
        QTest::newRow("the typographic apostrophe") << u"Don\u2019t forget to water the ferns"_s
                                                    << u"Water the ferns"_s;
        // Line endings become \n and the run of three breaks shrinks to two, that is one empty
        // line. Sentence case touches the first line only.
        QTest::newRow("later lines stay") << u"note to self: ship it\r\n\r\n\r\nafter lunch"_s
                                          << u"Ship it\n\nafter lunch"_s;
        QTest::newRow("a capital inside the first word stays") << u"remind me to eBay the lamp"_s
                                                               << u"eBay the lamp"_s;
    }
    void captureText()
    {
        QFETCH(QString, message);
        QFETCH(QString, task);
        QCOMPARE(TodoLogic::captureText(message), task);
    }

    // The whole path from message to note: the phrasing goes, then the due is read. The full stop
    // after the 3 must not hide the time, and the 3 becomes 15:00 because a day is named.
    void capturePathReadsTheDue()
    {
        const TodoLogic::Captured captured = TodoLogic::capture(
            u"please remind me to call mom tomorrow at 3."_s, at(u"2026-06-10T12:00:00+02:00"_s), berlin);
        QCOMPARE(captured.text, u"Call mom"_s);
        QVERIFY(captured.dueAt);
        QCOMPARE(captured.dueAt->toUTC(), at(u"2026-06-11T15:00:00+02:00"_s).toUTC());
        QVERIFY(captured.hasTime);
        // The real clock can be used here because a text without a due phrase gives the same
        // result at any moment.
        const TodoLogic::Captured plain = TodoLogic::capture(u"buy stamps"_s, QDateTime::currentDateTimeUtc(), berlin);
        QCOMPARE(plain, (TodoLogic::Captured { u"buy stamps"_s, std::nullopt, false }));
    }

    void questions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("question");
        QTest::newRow("a question word") << u"what is on my list"_s << true;
        // The first word ends at the apostrophe, so "what's" is judged as "what". Punctuation in
        // front of the word, such as an opening quote, is skipped.
        QTest::newRow("an apostrophe splits the word") << u"what's on my list"_s << true;
        QTest::newRow("punctuation first") << u"\u201CShow me\u201D"_s << true;
        QTest::newRow("any") << u"any plans today"_s << true;
        // A question mark is enough by itself, although the same words without it are a task.
        QTest::newRow("a question mark") << u"buy milk?"_s << true;
        QTest::newRow("a task") << u"buy milk"_s << false;
        // The whole first word has to match. Comparing only its beginning would turn tasks into
        // questions.
        QTest::newRow("a word that begins like one") << u"listen to the demo"_s << false;
        QTest::newRow("empty") << u"  "_s << false;
    }
    void questions()
    {
        QFETCH(QString, text);
        QFETCH(bool, question);
        QCOMPARE(TodoLogic::isQuestion(text), question);
    }

    void validationAndHints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("hint");
        // Builds n one-letter words with single spaces between them, so words(200) is 200 words in
        // 399 characters.
        const auto words = [](int n) { return QStringList(n, u"w"_s).join(u' '); };
        QTest::newRow("empty") << u" \n "_s << 0 << true << u"Write something first."_s << QString();
        // The added letters join the last word, so the count stays at 200. That is still accepted:
        // the limit itself is allowed and only the 201st word is refused.
        QTest::newRow("exactly the limits") << words(200) + QString(999, u'x') << 0 << true << QString()
                                            << u"200 / 200 words"_s;
        QTest::newRow("one word too many") << words(201) << 0 << true
                                           << u"Keep a note under 200 words \u2014 this one is 201."_s
                                           << u"201 / 200 words"_s;
        // The word counter appears from 160 on, which is four fifths of the limit, well before a
        // note is refused.
        QTest::newRow("159 words, no counter") << words(159) << 0 << true << QString() << QString();
        QTest::newRow("160 words") << words(160) << 0 << true << QString() << u"160 / 200 words"_s;
        QTest::newRow("one character too many") << QString(1401, u'x') << 0 << true
                                                << u"That note is too long. Keep it under 1,400 characters."_s
                                                << u"1,401 / 1,400 characters"_s;
        // All the combining marks attach to the last e, so 2,800 UTF-16 units make 1,400 visible
        // characters and the note passes. No hint is shown at exactly 1,400 either, whereas 1,401
        // in the row above brings one.
        QTest::newRow("characters are graphemes") << QString(1400, u'e') + QString(1400, QChar(0x0301)) << 0 << true
                                                  << QString() << QString();
        QTest::newRow("a full list refuses a new note") << u"buy milk"_s << 100 << true
                                                        << u"You've got 100 notes \u2014 the most Quorvel keeps here. "
                                                           "Delete one to make room."_s
                                                        << QString();
        // The limit of 100 notes applies only to new ones. Otherwise nobody with a full list could
        // change a note.
        QTest::newRow("a full list takes an edit") << u"buy milk"_s << 100 << false << QString() << QString();
    }
    void validationAndHints()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(bool, isNew);
        QFETCH(QString, refusal);
        QFETCH(QString, hint);
        // The expected texts group digits as in 1,400, so the default locale is fixed to en_US for
        // the run. The guard puts the old one back even when a failed QCOMPARE leaves the function
        // early.
        const QLocale previous;
        QLocale::setDefault(QLocale(u"en_US"_s));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        // A missing refusal or hint is compared as an empty string, which is how the table writes
        // "none".
        QCOMPARE(TodoLogic::validate(text, count, isNew).value_or(QString()), refusal);
        QCOMPARE(TodoLogic::lengthHint(text).value_or(QString()), hint);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("title");
        QTest::newRow("the first line") << u"Call mom\nabout Sunday"_s << 120 << u"Call mom"_s;
        // The cut after 120 characters leaves 119 letters and one space. The space is dropped
        // before the ellipsis is added, so no gap shows in front of it.
        QTest::newRow("cut with trailing spaces dropped")
            << QString(119, u'a') + u"  bcdefghij"_s << 120 << QString(119, u'a') + u"\u2026"_s;
        QTest::newRow("exactly the maximum") << QString(60, u'a') << 60 << QString(60, u'a');
        // The e and its combining accent are one character, the 60th, and stay together. The
        // ellipsis comes on top of the maximum, so a cut title can be one character longer than
        // it.
        QTest::newRow("a cut never splits a character")
            << QString(59, u'a') + u"e\u0301xyz"_s << 60 << QString(59, u'a') + u"e\u0301\u2026"_s;
        QTest::newRow("empty") << QString() << 60 << QString();
    }
    void titles()
    {
        QFETCH(QString, text);
        QFETCH(int, maximum);
        QFETCH(QString, title);
        QCOMPARE(TodoLogic::title(text, maximum), title);
    }

    void sourceLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept"); // empty: none
        QTest::newRow("https") << u" https://github.com/o/r/pull/7 "_s << u"https://github.com/o/r/pull/7"_s;
        // Schemes are compared without regard to case and come back in lower case. Surrounding
        // spaces are removed first, as in the row above.
        QTest::newRow("a capital scheme") << u"HTTPS://example.com/a"_s << u"https://example.com/a"_s;
        QTest::newRow("obsidian") << u"obsidian://open?vault=v&file=n"_s << u"obsidian://open?vault=v&file=n"_s;
        QTest::newRow("slack") << u"slack://channel?id=C1"_s << u"slack://channel?id=C1"_s;
        // A well-formed address is not enough: its scheme must be one that is accepted. File and
        // mail addresses give no link, just like plain text.
        QTest::newRow("a file") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("mail") << u"mailto:a@example.com"_s << QString();
        QTest::newRow("empty") << u"  "_s << QString();
        QTest::newRow("not an address") << u"see the thread"_s << QString();
    }
    void sourceLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(TodoLogic::sourceURL(text).value_or(QString()), kept);
    }

    void normalization_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("line endings") << u"a\r\nb\rc"_s << u"a\nb\nc"_s;
        // The bell, the zero-width space and the soft hyphen are removed without leaving a space,
        // so the letters close up. The tab is a control character too, but is kept.
        QTest::newRow("control and format characters") << u"a\u0007b\u200Bc\u00ADd\te"_s << u"abcd\te"_s;
        // U+E0001 takes two UTF-16 units, so the text has to be checked by code point. Looking at
        // single units would see only surrogates and keep them.
        QTest::newRow("a format character beyond the first plane") << u"a\U000E0001b"_s << u"ab"_s;
        // Five line breaks become two, which leaves at most one empty line between paragraphs.
        QTest::newRow("empty lines") << u"a\n\n\n\n\nb"_s << u"a\n\nb"_s;
        QTest::newRow("trimmed") << u" \n a \n "_s << u"a"_s;
    }
    void normalization()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(TodoLogic::normalizedText(text), normalized);
    }

    void storedForm()
    {
        TodoItem item;
        item.id = QUuid(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"_s);
        item.text = u"Call mom"_s;
        // 978307200 is the start of 2001 in UTC, the zero point of the stored dates. That is why
        // createdAt is written as 100, and the due one hour later as 3700.
        item.createdAt = QDateTime::fromSecsSinceEpoch(978307200 + 100, Qt::UTC);
        // The half second must survive as 100.5, so stored times are not cut to whole seconds.
        item.updatedAt = item.createdAt.addMSecs(500);
        item.dueAt = item.createdAt.addSecs(3600);
        item.dueHasTime = true;
        // The bytes are compared as a whole, so key order and spacing are part of the format. The
        // id is written in upper case, and the optional fields not set here, completedAt and
        // sourceURL, are left out and not written as null.
        QCOMPARE(TodoItemCoding::encode({ item }),
            QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","text":"Call mom","isDone":false,)"
                       R"("colorIndex":0,"createdAt":100,"updatedAt":100.5,"dueAt":3700,"dueHasTime":true}])"));
        // The second argument is the time used for missing dates. An invalid one is passed on
        // purpose: this note has its dates, so the fallback must not show up in the result.
        const TodoItemCoding::Decoded back = TodoItemCoding::decode(TodoItemCoding::encode({ item }), {});
        QVERIFY(!back.damaged);
        QCOMPARE(back.items, QList<TodoItem> { item });

        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        // A note with only a text is complete enough to load. Missing fields take defaults, both
        // timestamps become the given now, a null due counts as no due, and none of this marks the
        // data as damaged.
        const TodoItemCoding::Decoded sparse = TodoItemCoding::decode(R"([{"text":"only text","dueAt":null}])", now);
        QVERIFY(!sparse.damaged);
        QCOMPARE(sparse.items.size(), 1);
        const TodoItem &read = sparse.items.first();
        // The input has no id, so one must be made up during decoding. Its value cannot be known
        // here, only that it is not null.
        QVERIFY(!read.id.isNull());
        QCOMPARE(read.text, u"only text"_s);
        QCOMPARE(read.isDone, false);
        QCOMPARE(read.colorIndex, 0);
        QCOMPARE(read.createdAt, now);
        QCOMPARE(read.updatedAt, now);
        QVERIFY(!read.dueAt && !read.completedAt && !read.sourceURL);
    }
};

// Needs only a core application, since these rules open no window and can run without a display.
QTEST_GUILESS_MAIN(TodoLogicTest)
#include "todologictest.moc"
