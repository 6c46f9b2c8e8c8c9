// Calendar event reading, the date-time texts, the calendar tool input readers with their
// refusals, the request bodies and the listing the model reads.
#include "integrations/google/GoogleEventInputs.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace GoogleToolLogic;

namespace {

// The zone changes its offset over the year, -07:00 in July and -08:00 in December and January, so
// the tables can tell a real zone lookup from a fixed offset.
const QTimeZone pacific("America/Los_Angeles");
/// A fixed "now" in the middle of 2026.
const QDateTime now(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc());

// Text that is not valid JSON gives an empty object, not an error. A typing mistake in a row's
// input therefore shows up as a missing field.
QJsonObject objectOf(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Returns the refusal's message, or an empty string when the reader accepts the input, so a table
// row with an empty failure means "must be read". Exceptions of other types pass through and fail
// the test.
QString refusalOf(const std::function<void()> &read)
{
    try {
        read();
    } catch (const ToolInputError &error) {
        return error.message();
    }
    return {};
}

// One event that gathers many oddities: an empty title, a date start with a timed end, an
// organizer address with spaces and capitals, a blank video link before the usable one, a guest
// without an address and a reply word that is not known. eventsRead() checks what becomes of each.
const QByteArray fixture1 = "{\n"
    "            \"id\": \"e1\", \"summary\": \"\", \"location\": \"\", \"htmlLink\": \"https://cal.example/e1\",\n"
    "            \"start\": {\"date\": \"2026-07-17\"}, \"end\": {\"dateTime\": \"2026-07-19T00:00:00-07:00\"},\n"
    "            \"organizer\": {\"email\": \" Boss@Example.com \", \"displayName\": \"The Boss\"},\n"
    "            \"conferenceData\": {\"entryPoints\": [{\"entryPointType\": \"phone\", \"uri\": \"tel:1\"},\n"
    "                                               {\"entryPointType\": \"video\", \"uri\": \"  \"},\n"
    "                                               {\"entryPointType\": \"video\", \"uri\": \" https://meet.example/x \"}]},\n"
    "            \"attendees\": [{\"email\": \"boss@example.com\", \"responseStatus\": \"accepted\"},\n"
    "                          {\"email\": \"  \", \"self\": true},\n"
    "                          {\"email\": \"ADA@example.com\", \"responseStatus\": \"maybe\", \"optional\": true},\n"
    "                          {\"email\": \"room@example.com\", \"resource\": true, \"displayName\": \"Room 1\"}]}";

// The end falls on the next day both in UTC and in Pacific time, and the video link comes from
// hangoutLink, with no conferenceData present.
const QByteArray fixture2 = "{\"id\":\"t1\",\"summary\":\"Review\",\"location\":\"Room 4\",\n"
    "            \"hangoutLink\":\"https://meet.example/r\",\"start\":{\"dateTime\":\"2026-07-17T16:00:00Z\"},\n"
    "            \"end\":{\"dateTime\":\"2026-07-18T08:30:00Z\"},\n"
    "            \"attendees\":[{\"email\":\"ada@example.com\",\"self\":true},{\"email\":\"bob@example.com\"}]}";

} // namespace

class GoogleEventLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: none; "date:..." or the instant in UTC
        QTest::newRow("bare date, trimmed") << u" 2026-07-17\n"_s << u"date:2026-07-17"_s;
        // February 30 must be refused, not rolled over into March.
        QTest::newRow("impossible bare date") << u"2026-02-30"_s << QString();
        QTest::newRow("offset") << u"2026-07-17T12:00:00-07:00"_s << u"2026-07-17T19:00:00Z"_s;
        // The fraction is accepted, but the comparison prints whole seconds, so this row does not
        // show whether the 250 ms are kept.
        QTest::newRow("fractional Z") << u"2026-07-17T12:00:00.250Z"_s << u"2026-07-17T12:00:00Z"_s;
        // A text without an offset is read in the zone passed in: noon in July at -07:00 is 19:00
        // UTC. The December row below gives 20:00 for the same clock time, since the offset is
        // then -08:00.
        QTest::newRow("local seconds") << u"2026-07-17T12:00:00"_s << u"2026-07-17T19:00:00Z"_s;
        QTest::newRow("local minutes") << u"2026-12-17T12:00"_s << u"2026-12-17T20:00:00Z"_s;
        QTest::newRow("prose") << u"next Tuesday"_s << QString();
        // Only the letter T is accepted between date and time.
        QTest::newRow("space for T") << u"2026-07-17 12:00"_s << QString();
    }
    void eventTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto time = parseEventTime(text, pacific);
        if (expected.isEmpty()) {
            QVERIFY(!time);
            return;
        }
        QVERIFY(time);
        // The prefix "date:" is five characters long, and mid(5) leaves the bare date. Comparing
        // whole EventTime values also checks that the text was read as a day and not as midnight
        // on that day.
        if (expected.startsWith(u"date:"_s))
            QCOMPARE(*time, EventTime::allDayOn(expected.mid(5)));
        else
            QCOMPARE(time->instant.toUTC().toString(Qt::ISODate), expected);
    }

    void formattedTimes()
    {
        // The one instant is 09:30:05 in Los Angeles and 23:00:05 in Kolkata, whose half-hour
        // offset checks that minutes are written too. UTC is written as Z, not as +00:00.
        const QDateTime instant(QDate(2026, 1, 5), QTime(17, 30, 5), QTimeZone::utc());
        QCOMPARE(formatDateTime(instant, pacific), u"2026-01-05T09:30:05-08:00"_s);
        QCOMPARE(formatDateTime(instant, QTimeZone::utc()), u"2026-01-05T17:30:05Z"_s);
        QCOMPARE(formatDateTime(instant, QTimeZone("Asia/Kolkata")), u"2026-01-05T23:00:05+05:30"_s);
        // A timed value sends both the local time with its offset and the zone's name, while an
        // all-day value sends the date alone and leaves the zone out.
        QCOMPARE(EventTime::at(instant).requestJson(pacific),
            QJsonObject({ { u"dateTime"_s, u"2026-01-05T09:30:05-08:00"_s }, { u"timeZone"_s, u"America/Los_Angeles"_s } }));
        QCOMPARE(EventTime::allDayOn(u"2026-01-05"_s).requestJson(pacific), QJsonObject({ { u"date"_s, u"2026-01-05"_s } }));
    }

    void eventsRead()
    {
        // The user's address is given with a leading space and different capitals. The matching
        // guest carries no "self" flag, so the address alone has to identify the user.
        const auto event = calendarEventFromJson(objectOf(fixture1),
            pacific, u" ada@EXAMPLE.com"_s);
        QVERIFY(event);
        QCOMPARE(event->title, u"(untitled)"_s);
        // A field that is present but empty stays an empty string, while one that is absent, like
        // the description below, stays unset.
        QCOMPARE(event->location, std::optional<QString>(QString()));
        QCOMPARE(event->description, std::optional<QString>());
        // The start alone decides this: the fixture's end is a timed value, yet the event counts
        // as all-day.
        QVERIFY(event->allDay);
        // The bare start date becomes midnight in the zone passed in, not midnight UTC.
        QCOMPARE(event->start, QDateTime(QDate(2026, 7, 17), QTime(0, 0), pacific));
        // The phone entry and the blank video entry are passed over, and the spaces around the
        // chosen link are trimmed.
        QCOMPARE(event->conferenceURL, std::optional<QString>(u"https://meet.example/x"_s));
        // The guest with a blank address is dropped even though it is marked as self. The others
        // keep their order and their spelling, so ADA stays in capitals here although matching
        // ignores case.
        QCOMPARE(attendeeEmails(*event),
            QStringList({ u"boss@example.com"_s, u"ADA@example.com"_s, u"room@example.com"_s }));
        const Attendee boss = event->attendees.at(0);
        // The organizer is recognised among the guests although the two addresses differ in case
        // and spacing. The guest entry has no name of its own, so the organizer's is used.
        QVERIFY(boss.isOrganizer && !boss.isSelf);
        QCOMPARE(boss.displayName, std::optional<QString>(u"The Boss"_s));
        const Attendee ada = event->attendees.at(1);
        QVERIFY(ada.isSelf && ada.isOptional && !ada.isOrganizer);
        // The unknown word "maybe" falls back to needsAction.
        QCOMPARE(ada.reply, Attendee::Reply::needsAction);
        QCOMPARE(selfAttendee(*event)->email, u"ADA@example.com"_s);
        QCOMPARE(organizerAttendee(*event)->email, u"boss@example.com"_s);

        // The reply writes every guest back, the user's own with the new answer.
        const auto body = replyBody(*event, Attendee::Reply::accepted);
        QVERIFY(body);
        // QJsonObject keeps its keys sorted, so comparing the compact text is stable. Only Ada's
        // answer changes: the organizer stays accepted, and the room, which came with no answer,
        // is written as needsAction. Flags that are false are left out.
        QCOMPARE(QJsonDocument(*body).toJson(QJsonDocument::Compact),
            "{\"attendees\":[{\"displayName\":\"The Boss\",\"email\":\"boss@example.com\",\"responseStatus\":\"accepted\"},"
            "{\"email\":\"ADA@example.com\",\"optional\":true,\"responseStatus\":\"accepted\"},"
            "{\"displayName\":\"Room 1\",\"email\":\"room@example.com\",\"resource\":true,\"responseStatus\":\"needsAction\"}]}"_ba);
        CalendarEvent notInvited = *event;
        // Index 1 is the user's own entry. Without it there is no answer to set, so no body is
        // made.
        notInvited.attendees.removeAt(1);
        QVERIFY(!replyBody(notInvited, Attendee::Reply::declined));
    }

    void unreadableEvents_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The shared times are valid, so the rows that use them fail only because of their id or
        // status.
        const QByteArray times = "\"start\":{\"dateTime\":\"2026-07-17T09:00:00Z\"},\"end\":{\"dateTime\":\"2026-07-17T10:00:00Z\"}";
        QTest::newRow("no id") << "{" + times + "}";
        // A number is not converted to text; an id has to be a string.
        QTest::newRow("numeric id") << "{\"id\":4," + times + "}";
        QTest::newRow("cancelled") << "{\"id\":\"a\",\"status\":\"cancelled\"," + times + "}";
        // One unreadable end is enough to drop the whole event, although the start is fine.
        QTest::newRow("end unreadable") << "{\"id\":\"a\",\"start\":{\"date\":\"2026-07-17\"},\"end\":{\"date\":\"soon\"}}"_ba;
        QTest::newRow("start not an object") << "{\"id\":\"a\",\"start\":\"2026-07-17\",\"end\":{\"date\":\"2026-07-18\"}}"_ba;
    }
    void unreadableEvents()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!calendarEventFromJson(objectOf(json), pacific, std::nullopt));
    }

    void listWindows_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QDateTime>("timeMin");
        QTest::addColumn<QDateTime>("timeMax");
        // 604800 seconds are seven days of 24 hours, counted from now because time_min is absent.
        QTest::newRow("defaults: now and a week") << "{}"_ba << QString() << now << now.addSecs(604800);
        // The default end follows the start that was given, not now: midnight Pacific on July 20
        // plus a week.
        QTest::newRow("bare date start, week from it")
            << "{\"time_min\":\"2026-07-20\"}"_ba << QString() << QDateTime(QDate(2026, 7, 20), QTime(0, 0), pacific)
            << QDateTime(QDate(2026, 7, 20), QTime(0, 0), pacific).addSecs(604800);
        QTest::newRow("unreadable max") << "{\"time_max\":\"tomorrow\"}"_ba
                                        << u"Could not parse 'time_max' value \"tomorrow\"."_s << QDateTime() << QDateTime();
        // Equal bounds are refused as well, so the start has to be strictly earlier.
        QTest::newRow("empty window") << "{\"time_min\":\"2026-07-20\",\"time_max\":\"2026-07-20\"}"_ba
                                      << u"'time_min' must be before 'time_max'."_s << QDateTime() << QDateTime();
    }
    void listWindows()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, failure);
        QFETCH(QDateTime, timeMin);
        QFETCH(QDateTime, timeMax);
        ListWindow window;
        // If the reader throws, the assignment does not happen and window keeps its default
        // values, so the bounds are compared only in rows that expect success. The date columns of
        // the refusal rows are mere placeholders.
        QCOMPARE(refusalOf([&] { window = ListWindow::fromInput(objectOf(input), now, pacific); }), failure);
        if (failure.isEmpty()) {
            QCOMPARE(window.timeMin, timeMin);
            QCOMPARE(window.timeMax, timeMax);
        }
    }

    void createRefusals_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("failure");
        const QString bad = u"Could not parse 'end' value \"later\". Use ISO 8601 with a UTC offset "
                            "(2026-07-17T12:00:00-07:00) or a bare date (2026-07-17)."_s;
        QTest::newRow("no start") << "{\"title\":\"T\"}"_ba << u"Missing required field 'start'."_s;
        // A blank end counts as missing and is refused, whereas leaving the key out is allowed and
        // gives the default length seen in createBodies().
        QTest::newRow("end present but blank") << "{\"title\":\"T\",\"start\":\"2026-07-17\",\"end\":\" \"}"_ba
                                               << u"Missing required field 'end'."_s;
        QTest::newRow("end unreadable") << "{\"title\":\"T\",\"start\":\"2026-07-17\",\"end\":\"later\"}"_ba << bad;
        // An all-day end is the day after the last one, so equal dates would describe an event of
        // no days.
        QTest::newRow("same all-day date") << "{\"title\":\"T\",\"start\":\"2026-07-17\",\"end\":\"2026-07-17\"}"_ba
                                           << u"'end' must be after 'start'."_s;
        // Guests may also come as one text separated by commas. The first address is good; the
        // second has no dot in its domain, and the message names just that one.
        QTest::newRow("bad guest") << "{\"title\":\"T\",\"start\":\"2026-07-17\",\"attendees\":\"a@x.io, b@x\"}"_ba
                                   << u"Attendee \"b@x\" is not a valid email address."_s;
        QTest::newRow("no title after guests") << "{\"start\":\"2026-07-17\",\"title\":\"  \"}"_ba
                                               << u"Missing required field 'title'."_s;
        // The 301 letters take 602 bytes in UTF-8. The message says 301, which shows that the
        // limit counts characters and not bytes.
        QTest::newRow("location too long")
            << u"{\"title\":\"T\",\"start\":\"2026-07-17\",\"location\":\"%1\"}"_s.arg(QString(301, u'é')).toUtf8()
            << u"'location' is too long (301 characters). Keep it under 300."_s;
        // Measured from the fixed now of July 1, 2026, so the row does not go stale as real time
        // passes.
        QTest::newRow("four years out") << "{\"title\":\"T\",\"start\":\"2030-07-17\"}"_ba
                                        << u"That date (2030-07-17) is more than 3 years from today — check the year before saving."_s;
        // From 09:00:00 to 09:04:59 is 299 seconds, one short of the five minutes required.
        QTest::newRow("four minutes") << "{\"title\":\"T\",\"start\":\"2026-07-17T09:00:00Z\",\"end\":\"2026-07-17T09:04:59Z\"}"_ba
                                      << u"An event must last at least 5 minutes."_s;
        // From 09:00 to 10:00 on the next day is 25 hours, or 1500 minutes. The limit applies to
        // timed events only.
        QTest::newRow("25 hours")
            << "{\"title\":\"T\",\"start\":\"2026-07-17T09:00:00Z\",\"end\":\"2026-07-18T10:00:00Z\"}"_ba
            << u"That event runs 1500 minutes. A timed event can't be longer than 24 hours — use an all-day event (a bare date like 2026-07-17) for anything longer."_s;
    }
    void createRefusals()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, failure);
        QCOMPARE(refusalOf([&] { (void)EventCreateInput::fromInput(objectOf(input), pacific, now); }), failure);
    }

    void guestLimit()
    {
        QJsonArray guests;
        // One guest over the limit of 50. Removing the last one below checks that exactly 50 is
        // still accepted.
        for (int i = 0; i < 51; ++i)
            guests.append(u"g%1@example.com"_s.arg(i));
        QJsonObject input { { u"title"_s, u"T"_s }, { u"start"_s, u"2026-07-17"_s }, { u"attendees"_s, guests } };
        QCOMPARE(refusalOf([&] { (void)EventCreateInput::fromInput(input, pacific, now); }),
            u"That's 51 attendees. One event can hold 50 — invite fewer people, or send them an email instead."_s);
        guests.removeLast();
        // The object holds its own copy of the array, so the shortened list has to be put in
        // again.
        input.insert(u"attendees"_s, guests);
        QCOMPARE(refusalOf([&] { (void)EventCreateInput::fromInput(input, pacific, now); }), QString());
    }

    void createBodies()
    {
        // No end is given, so the event gets one hour: 09:00 local time becomes an end of
        // 10:00-07:00. The title's outer spaces are trimmed.
        const auto timed = EventCreateInput::fromInput(
            objectOf("{\"title\":\" Sync \",\"start\":\"2026-07-17T09:00\",\"attendees\":[\"a@x.io\"],\"add_google_meet\":true}"),
            pacific, now);
        const QJsonObject body = timed.requestBody(pacific);
        QCOMPARE(body.value(u"summary"_s).toString(), u"Sync"_s);
        QCOMPARE(body.value(u"end"_s).toObject().value(u"dateTime"_s).toString(), u"2026-07-17T10:00:00-07:00"_s);
        QCOMPARE(body.value(u"attendees"_s).toArray(), QJsonArray({ QJsonObject { { u"email"_s, u"a@x.io"_s } } }));
        const QJsonObject request = body.value(u"conferenceData"_s).toObject().value(u"createRequest"_s).toObject();
        // Only the length of the id is checked, not its value.
        QCOMPARE(request.value(u"requestId"_s).toString().size(), 36);
        QCOMPARE(request.value(u"conferenceSolutionKey"_s).toObject().value(u"type"_s).toString(), u"hangoutsMeet"_s);
        // A field that was not given is left out of the body altogether, not sent as an empty
        // string.
        QVERIFY(!body.contains(u"location"_s));

        // A one-day all-day event ends on the next date, across a month end.
        const auto allDay = EventCreateInput::fromInput(objectOf("{\"title\":\"Off\",\"start\":\"2026-07-31\"}"), pacific, now);
        // With no end given, July 31 gets August 1, because the end date is exclusive.
        QCOMPARE(allDay.end, EventTime::allDayOn(u"2026-08-01"_s));
        QVERIFY(!allDay.requestBody(pacific).contains(u"conferenceData"_s));
    }

    void updates_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QByteArray>("body");
        // A blank location means "not given" and does not clear the stored one, so only the
        // trimmed title is sent.
        QTest::newRow("title only") << "{\"event_id\":\"e1\",\"title\":\" New \",\"location\":\" \"}"_ba << QString()
                                    << "{\"summary\":\"New\"}"_ba;
        QTest::newRow("move") << "{\"event_id\":\"e1\",\"start\":\"2026-07-17\",\"end\":\"2026-07-18\"}"_ba << QString()
                              << "{\"end\":{\"date\":\"2026-07-18\"},\"start\":{\"date\":\"2026-07-17\"}}"_ba;
        // The id is fine here, but a blank title does not count as a change, so the patch would be
        // empty.
        QTest::newRow("nothing to change") << "{\"event_id\":\"e1\",\"title\":\"\"}"_ba
                                           << u"No fields to update — provide at least one of title, start, end, location, description."_s
                                           << QByteArray();
        // This input lacks the id as well. The expected message fixes the order: the times are
        // judged first.
        QTest::newRow("times checked before the id") << "{\"start\":\"2026-07-18\",\"end\":\"2026-07-17\"}"_ba
                                                     << u"'end' must be after 'start'."_s << QByteArray();
        QTest::newRow("no id") << "{\"title\":\"x\"}"_ba << u"Missing required field 'event_id'."_s << QByteArray();
    }
    void updates()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, failure);
        QFETCH(QByteArray, body);
        EventUpdatePatch patch;
        QCOMPARE(refusalOf([&] { patch = EventUpdatePatch::fromInput(objectOf(input), pacific, now); }), failure);
        // The body column is compared only for accepted input; the refusal rows leave it empty.
        if (failure.isEmpty())
            QCOMPARE(QJsonDocument(patch.requestBody(pacific)).toJson(QJsonDocument::Compact), body);
    }

    void listings()
    {
        QCOMPARE(eventListing({}, pacific), u"No events found in that period."_s);
        // No user address is passed, so the guest's "self" flag alone tells which entry is the
        // user's.
        const auto timed = calendarEventFromJson(objectOf(fixture2),
            pacific, std::nullopt);
        const auto allDay = calendarEventFromJson(
            objectOf("{\"id\":\"d1\",\"summary\":\"Trip\",\"start\":{\"date\":\"2026-07-20\"},\"end\":{\"date\":\"2026-07-23\"}}"), pacific,
            std::nullopt);
        QVERIFY(timed && allDay);
        // 16:00 UTC is shown as 9:00 and 08:30 UTC on the next day as 1:30, with no date for the
        // end. The user's entry has no answer yet, hence the RSVP note. The trip ends on the
        // exclusive date July 23 but is listed by its first day only.
        QCOMPARE(eventListing({ *timed, *allDay }, pacific),
            u"- Fri Jul 17 9:00–1:30 — Review @ Room 4 [video call: https://meet.example/r] (with ada@example.com, "
            "bob@example.com) [awaiting your RSVP] [id: t1]\n"
            "- Mon Jul 20 (all day) — Trip [id: d1]"_s);
    }
};

// Only values and JSON are handled here, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(GoogleEventLogicTest)
#include "googleeventlogictest.moc"
