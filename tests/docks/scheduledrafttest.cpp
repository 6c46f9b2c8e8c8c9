// The schedule dock's event drafts and the rules around them: new and edited drafts, validation
// order and sentences, guest text, the insert and patch bodies (a multi-day all-day event keeps
// its span), guest names, join links (only web links count), drag results, the instant of a
// minute on a clock-change day, the panel's estimated height and the month grid.
#include "docks/schedule/ScheduleDayLogic.h"
#include "docks/ui/ScheduleDockLayout.h"

#include <QtCore/QJsonArray>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GoogleToolLogic::Attendee;
using GoogleToolLogic::CalendarEvent;
using ScheduleDayLogic::Draft;

namespace ScheduleDraftFixture {

// Berlin is two hours ahead of UTC in July and changes its clocks on 29 March and 25 October 2026;
// the request bodies and the clock-change tests depend on those dates.
const QTimeZone berlin("Europe/Berlin");

// Month comes first and the year last, so that a call can leave out the minute and 2026: at(7, 1,
// 10) is 1 July 2026, 10:00 in Berlin.
QDateTime at(int month, int day, int hour, int minute = 0, int year = 2026)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

// Sets just a title and a start of 1 July, 10:00. The length stays at the draft's default of 60
// minutes, which is why bodies() expects an end at 11:00 without setting one.
Draft titled(const QString &title = u"Standup"_s)
{
    Draft d;
    d.title = title;
    d.start = at(7, 1, 10);
    return d;
}

// An empty name leaves displayName untouched, while a blank one such as "  " is stored. names()
// needs that difference to show that a blank name falls back to the address.
Attendee person(const QString &email, bool self = false, bool organizer = false, const QString &name = {})
{
    Attendee a;
    a.email = email;
    a.isSelf = self;
    a.isOrganizer = organizer;
    if (!name.isEmpty())
        a.displayName = name;
    return a;
}

// The end is exclusive, also for all-day events: a one-day event on 1 July ends at 2 July, 0:00.
// The fixed id "e1" is what newAndEditedDrafts() looks for in the edited draft.
CalendarEvent calendarEvent(QDateTime start, QDateTime end, bool allDay = false)
{
    CalendarEvent e;
    e.id = u"e1"_s;
    e.title = u"Review"_s;
    e.start = std::move(start);
    e.end = std::move(end);
    e.allDay = allDay;
    return e;
}

} // namespace ScheduleDraftFixture

using namespace ScheduleDraftFixture;

// QTest::addColumn and QFETCH carry values in a QVariant, so both types have to be declared to the
// meta-type system here, at global scope and before the first test that uses them.
Q_DECLARE_METATYPE(Draft)
Q_DECLARE_METATYPE(TimelineDrag)

class ScheduleDraftTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Covers the two ways a draft begins: forDay picks a start from the shown day and the current
    // time, and fromEvent copies an existing event into an editable form.
    void newAndEditedDrafts()
    {
        const QDateTime today = at(7, 1, 0);
        // The start is the next quarter hour after now. At 23:50 that is midnight, so the draft
        // starts on 2 July although 1 July was asked for.
        QCOMPARE(Draft::forDay(today, at(7, 1, 23, 50), berlin).start, at(7, 2, 0));
        QCOMPARE(Draft::forDay(today, at(7, 1, 10, 14), berlin).start, at(7, 1, 10, 15));
        // A time already on a quarter moves on to the following one: 10:15 gives 10:30, not 10:15.
        QCOMPARE(Draft::forDay(today, at(7, 1, 10, 15), berlin).start, at(7, 1, 10, 30));
        // Seconds count as well: 10:00:40 lies past 10:00 and gives 10:15.
        QCOMPARE(Draft::forDay(today, at(7, 1, 10, 0).addSecs(40), berlin).start, at(7, 1, 10, 15));
        // For a day other than today the current time is of no use, so the start is 9:00 of that
        // day, with the default length of one hour.
        const Draft other = Draft::forDay(at(7, 3, 0), at(7, 1, 10), berlin);
        QCOMPARE(other.start, at(7, 3, 9));
        QCOMPARE(other.durationMinutes, 60);
        QVERIFY(!other.eventID && !other.addsGoogleMeet && other.attendees.isEmpty());

        // A three-minute event is raised to 5 minutes, the shortest length that validation
        // accepts; otherwise opening and saving it would be refused.
        QCOMPARE(Draft::fromEvent(calendarEvent(at(7, 1, 10), at(7, 1, 10, 3)), berlin).durationMinutes, 5);
        QCOMPARE(Draft::fromEvent(calendarEvent(at(7, 1, 10), at(7, 1, 11, 30)), berlin).durationMinutes, 90);
        CalendarEvent guests = calendarEvent(at(7, 1, 10), at(7, 1, 11));
        // The second address is the first one again, apart from case and outer spaces. The repeat
        // is dropped and the first spelling stays; the user's own entry is kept in the list.
        guests.attendees = { person(u"Ada@example.com"_s, true), person(u" ada@example.com "_s), person(u"bob@example.com"_s) };
        const Draft edited = Draft::fromEvent(guests, berlin);
        QCOMPARE(edited.attendees, (QStringList { u"Ada@example.com"_s, u"bob@example.com"_s }));
        // Both lists start out equal because updateBody compares them to decide whether the guests
        // belong in the patch.
        QCOMPARE(edited.originalAttendees, edited.attendees);
        QCOMPARE(edited.eventID, std::optional(u"e1"_s));
        const Draft allDay = Draft::fromEvent(calendarEvent(at(7, 1, 0), at(7, 2, 0), true), berlin);
        // One all-day day counts as 1440 minutes, and endDate gives the exclusive midnight after
        // it.
        QCOMPARE(allDay.durationMinutes, 1440);
        QCOMPARE(ScheduleDayLogic::endDate(allDay, berlin), at(7, 2, 0));
    }

    void validation_data()
    {
        QTest::addColumn<Draft>("draft");
        QTest::addColumn<QString>("message");
        // Title, guest address and length are all wrong here, and the title's sentence has to come
        // back, which fixes the title as the first check.
        Draft everythingWrong = titled(u"  \n"_s);
        everythingWrong.attendees = { u"nope"_s };
        everythingWrong.durationMinutes = 1;
        QTest::newRow("blank title first") << everythingWrong << u"Give the event a title."_s;
        // The bad addresses have, in turn, a domain without a dot, a space inside, two @ signs and
        // a line break at the end. The length of 1 minute is wrong too, so these rows also fix
        // that addresses are checked before the length.
        for (const QString &bad : { u"ada@example"_s, u"ada @example.com"_s, u"a@b@example.com"_s, u"ada@example.com\n"_s }) {
            Draft d = titled();
            d.attendees = { u"bob@example.com"_s, bad };
            d.durationMinutes = 1;
            // The row name is trimmed, but the expected sentence quotes the address exactly as
            // entered, line break included.
            QTest::newRow(qPrintable(u"address " + bad.trimmed())) << d << u"\"%1\" doesn't look like an email address."_s.arg(bad);
        }
        // The 51 addresses are well formed and differ from each other, so the count alone is at
        // issue.
        Draft crowd = titled();
        for (int i = 0; i < 51; ++i)
            crowd.attendees.append(u"g%1@example.com"_s.arg(i));
        QTest::newRow("51 guests") << crowd << u"One event can hold 50 guests."_s;
        // The lengths 4 and 1441 lie one minute outside the accepted range of 5 to 1440.
        Draft shortOne = titled();
        shortOne.durationMinutes = 4;
        QTest::newRow("4 minutes") << shortOne << u"An event must last at least 5 minutes."_s;
        Draft longOne = titled();
        longOne.durationMinutes = 1441;
        QTest::newRow("1441 minutes")
            << longOne << u"A timed event can't run longer than 24 hours. Make it an all-day event instead."_s;
        // A length of 0 would fail for a timed event. With isAllDay set the length isn't looked
        // at, and the empty expected text stands for a valid draft.
        Draft allDay = titled();
        allDay.isAllDay = true;
        allDay.durationMinutes = 0;
        QTest::newRow("all-day ignores duration") << allDay << QString();
        // The title limit includes its bound: 200 characters pass and 201 are refused. The notes
        // below are tested at 2001 characters, one above their limit of 2000.
        QTest::newRow("201 characters") << titled(QString(201, u'x'))
                                        << u"'title' is too long (201 characters). Keep it under 200."_s;
        QTest::newRow("200 characters") << titled(QString(200, u'x')) << QString();
        Draft notes = titled();
        notes.notes = QString(2001, u'n');
        QTest::newRow("long notes") << notes << u"'description' is too long (2001 characters). Keep it under 2000."_s;
        // The date is measured from the now that validation() passes in, 1 July 2026, 9:00, so 2
        // July 2030 is beyond the three years.
        Draft far = titled();
        far.start = at(7, 2, 10, 0, 2030);
        QTest::newRow("four years ahead")
            << far << u"That date (2030-07-02) is more than 3 years from today — check the year before saving."_s;
        // The all-day variant meets the same date limit, and its late clock time of 23:30 doesn't
        // shift the day named in the sentence.
        Draft farDay = far;
        farDay.isAllDay = true;
        farDay.start = at(7, 2, 23, 30, 2030);
        QTest::newRow("all-day by its day")
            << farDay << u"That date (2030-07-02) is more than 3 years from today — check the year before saving."_s;
    }
    void validation()
    {
        QFETCH(Draft, draft);
        QFETCH(QString, message);
        // value_or turns "no message" into an empty string, so a row with an empty message column
        // expects the draft to be accepted.
        QCOMPARE(ScheduleDayLogic::validationMessage(draft, at(7, 1, 9), berlin).value_or(QString()), message);
    }

    // The rows give the guest list before, the text entered, the list after and the message. In
    // the rows that expect a message the list stays as it was.
    void guests_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("message");
        const QStringList ada { u"ada@example.com"_s };
        // Commas and semicolons separate entries, and an address may stand in angle brackets after
        // a name. Ada is already invited and the second new.one differs only in case, so one guest
        // is added; as something was added, the repeats cause no message.
        QTest::newRow("pasted list, repeats dropped")
            << ada << u"Ada Lovelace <ada@example.com>, new.one@example.com; NEW.ONE@example.com"_s
            << QStringList { u"ada@example.com"_s, u"new.one@example.com"_s } << QString();
        // When the text brings nothing but a guest already there, the user is told. The name is
        // made from the address as typed, hence "ADA" and not "Ada".
        QTest::newRow("only a duplicate") << ada << u"ADA@example.com"_s << ada << u"ADA is already invited."_s;
        QTest::newRow("bare name") << ada << u"Grace Hopper"_s << ada << u"\"Grace Hopper\" doesn't look like an email address."_s;
        // The text is taken as a whole or not at all: bob's address is valid but isn't added,
        // because "nope" beside it is not.
        QTest::newRow("one bad word spoils all") << ada << u"bob@example.com, nope"_s << ada
                                                 << u"\"nope\" doesn't look like an email address."_s;
        // A name with empty brackets holds no address to judge, so it adds nobody and gives no
        // message either.
        QTest::newRow("empty brackets") << ada << u"Grace <>"_s << ada << QString();
        // With no separator but spaces, the words containing @ are picked out and the ordinary
        // words between them are passed over.
        QTest::newRow("words with @") << QStringList {} << u"mail bob@example.com and eve@example.org"_s
                                      << QStringList { u"bob@example.com"_s, u"eve@example.org"_s } << QString();
        // With 49 guests one more reaches the limit of 50 and is accepted; with 50 the next is
        // refused and the list stays full but unchanged.
        QStringList fortyNine;
        for (int i = 0; i < 49; ++i)
            fortyNine.append(u"g%1@example.com"_s.arg(i));
        QTest::newRow("the 50th fits") << fortyNine << u"last@example.com"_s << (fortyNine + QStringList { u"last@example.com"_s })
                                       << QString();
        const QStringList fifty = fortyNine + QStringList { u"g49@example.com"_s };
        QTest::newRow("the 51st does not") << fifty << u"more@example.com"_s << fifty << u"One event can hold 50 guests."_s;
    }
    void guests()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, text);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        Draft d = titled();
        d.attendees = before;
        // addGuests changes the draft in place and returns just the message, so the list has to be
        // checked separately afterwards.
        QCOMPARE(ScheduleDayLogic::addGuests(text, d).value_or(QString()), message);
        QCOMPARE(d.attendees, after);
    }

    // One draft is carried through the insert, patch and Meet checks and changed on the way, so
    // each step builds on the fields set before it.
    void bodies()
    {
        using ScheduleDayLogic::createBody;
        using ScheduleDayLogic::updateBody;
        Draft d = titled(u"  Planning  "_s);
        d.location = u"   "_s;
        const QJsonObject insert = createBody(d, berlin);
        // QJsonObject returns its keys sorted, hence "end" before "start". Comparing the full key
        // list also shows that the blank location, the empty guest list and the unset fields are
        // left out of an insert.
        QCOMPARE(insert.keys(), (QStringList { u"end"_s, u"start"_s, u"summary"_s }));
        QCOMPARE(insert.value(u"summary"_s).toString(), u"Planning"_s);
        // The time carries the summer offset +02:00 together with the zone's name.
        QCOMPARE(insert.value(u"start"_s).toObject(),
            (QJsonObject { { u"dateTime"_s, u"2026-07-01T10:00:00+02:00"_s }, { u"timeZone"_s, u"Europe/Berlin"_s } }));
        QCOMPARE(insert.value(u"end"_s).toObject().value(u"dateTime"_s).toString(), u"2026-07-01T11:00:00+02:00"_s);

        // The patch clears an empty place; guests only re-ordered or re-cased stay out of it.
        d.eventID = u"e1"_s;
        // The two lists hold the same people in another order, case and spacing. Sending them as a
        // change would put a guest list in the patch that the user never edited.
        d.originalAttendees = { u"ada@example.com"_s, u"bob@example.com"_s };
        d.attendees = { u"BOB@example.com "_s, u"ada@example.com"_s };
        QJsonObject patch = updateBody(d, berlin);
        QCOMPARE(patch.value(u"location"_s).toString(), QString());
        QVERIFY(!patch.contains(u"attendees"_s));
        d.attendees.clear();
        patch = updateBody(d, berlin);
        QCOMPARE(patch.value(u"attendees"_s).toArray(), QJsonArray());

        // Meet: asked for only without a link already there, with a fresh 36-character id.
        d.addsGoogleMeet = true;
        const QJsonObject meet = createBody(d, berlin).value(u"conferenceData"_s).toObject();
        QCOMPARE(meet.value(u"createRequest"_s).toObject().value(u"requestId"_s).toString().size(), 36);
        QCOMPARE(meet.value(u"createRequest"_s).toObject().value(u"conferenceSolutionKey"_s).toObject().value(u"type"_s),
            u"hangoutsMeet"_s);
        // addsGoogleMeet is still set at this point; the link already present is what keeps the
        // conference request out of both bodies.
        d.conferenceURL = u"https://meet.google.com/abc-defg-hij"_s;
        QVERIFY(!createBody(d, berlin).contains(u"conferenceData"_s));
        QVERIFY(!updateBody(d, berlin).contains(u"conferenceData"_s));

        // An all-day draft on the spring-forward day: that day and the next, as dates.
        Draft day = titled();
        day.isAllDay = true;
        // The 15:00 start is dropped, as an all-day body carries dates without a time. The end
        // date is exclusive, so 30 March means that just 29 March is covered.
        day.start = at(3, 29, 15);
        const QJsonObject allDay = createBody(day, berlin);
        QCOMPARE(allDay.value(u"start"_s).toObject(), (QJsonObject { { u"date"_s, u"2026-03-29"_s } }));
        QCOMPARE(allDay.value(u"end"_s).toObject(), (QJsonObject { { u"date"_s, u"2026-03-30"_s } }));
    }

    void multiDayAllDayEventKeepsItsSpan()
    {
        // A three-day event saved without touching its dates is written with all three days.
        Draft d = Draft::fromEvent(calendarEvent(at(7, 1, 0), at(7, 4, 0), true), berlin);
        d.title = u"Offsite"_s;
        QJsonObject patch = ScheduleDayLogic::updateBody(d, berlin);
        QCOMPARE(patch.value(u"start"_s).toObject().value(u"date"_s).toString(), u"2026-07-01"_s);
        QCOMPARE(patch.value(u"end"_s).toObject().value(u"date"_s).toString(), u"2026-07-04"_s);
        // Moved to another day, it becomes that one day.
        d.start = at(7, 10, 0);
        patch = ScheduleDayLogic::updateBody(d, berlin);
        QCOMPARE(patch.value(u"start"_s).toObject().value(u"date"_s).toString(), u"2026-07-10"_s);
        QCOMPARE(patch.value(u"end"_s).toObject().value(u"date"_s).toString(), u"2026-07-11"_s);
    }

    void names()
    {
        using ScheduleDayLogic::nameFromEmail;
        // Outer spaces and the part from "+" on are cut, the dot splits the words, and each word
        // gets a capital: "jane.doe+cal" becomes "Jane Doe".
        QCOMPARE(nameFromEmail(u"  jane.doe+cal@example.com "_s), u"Jane Doe"_s);
        QCOMPARE(nameFromEmail(u"j_smith-jr@example.com"_s), u"J Smith Jr"_s);
        // Raising the first letter leaves the rest as typed, so the capital D inside the name
        // survives.
        QCOMPARE(nameFromEmail(u"McDonald@example.com"_s), u"McDonald"_s);
        // Digits or dots alone make no usable name; the whole address is returned instead.
        QCOMPARE(nameFromEmail(u"1234@example.com"_s), u"1234@example.com"_s);
        QCOMPARE(nameFromEmail(u"...@example.com"_s), u"...@example.com"_s);
        // With nothing before the @, the text after it is used, and without any @ the whole text
        // is.
        QCOMPARE(nameFromEmail(u"@ann.lee"_s), u"Ann Lee"_s);
        QCOMPARE(nameFromEmail(u"noatsign"_s), u"Noatsign"_s);

        CalendarEvent e = calendarEvent(at(7, 1, 10), at(7, 1, 11));
        // A user alone on the list has no guests: the summary is empty and hasGuests is false.
        e.attendees = { person(u"me@example.com"_s, true) };
        QVERIFY(!ScheduleDayLogic::guestSummary(e, 2));
        QVERIFY(!ScheduleDayLogic::hasGuests(e));
        Attendee room = person(u"room@resource.example.com"_s);
        // A room marked as a resource doesn't turn the event into one with guests either.
        room.isResource = true;
        e.attendees.append(room);
        QVERIFY(!ScheduleDayLogic::hasGuests(e));
        // The organizer's blank display name falls back to the address and gives "Boss". The user
        // isn't counted, so three guests remain: two are named and Bob Roe is the "1 other".
        e.attendees = { person(u"me@example.com"_s, true), person(u"boss@example.com"_s, false, true, u"  "_s),
            person(u"ann.lee@example.com"_s), person(u"x@example.com"_s, false, false, u"Bob Roe"_s) };
        QVERIFY(ScheduleDayLogic::hasGuests(e));
        QCOMPARE(ScheduleDayLogic::guestSummary(e, 2), std::optional(u"Boss, Ann Lee and 1 other"_s));
        // Four guests minus the two named leave two, which also changes the wording to "others".
        e.attendees.append(person(u"z@example.com"_s));
        QCOMPARE(ScheduleDayLogic::guestSummary(e, 2), std::optional(u"Boss, Ann Lee and 2 others"_s));
        QCOMPARE(ScheduleDayLogic::invitedByLine(e), std::optional(u"Invited by Boss"_s));
        e.attendees.removeFirst(); // the user is no guest: no invitation line
        QVERIFY(!ScheduleDayLogic::invitedByLine(e));
    }

    void joinLinks_data()
    {
        QTest::addColumn<QString>("conference");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("join");
        // A usable conference link wins even though the location holds a meeting link as well.
        QTest::newRow("conference first") << u"https://meet.google.com/abc"_s << u"https://zoom.us/j/1"_s << QString()
                                          << u"https://meet.google.com/abc"_s;
        // A conference field of spaces counts as none, and the link is found in the middle of the
        // location text.
        QTest::newRow("blank conference") << u"  "_s << u"Room 4, https://zoom.us/j/1"_s << QString() << u"https://zoom.us/j/1"_s;
        // A telephone link can't be opened as a web call, so the search goes on to the
        // description. The full stop that ends the sentence isn't taken into the link.
        QTest::newRow("telephone conference") << u"tel:+4930123"_s << QString() << u"Dial in: https://acme.zoom.us/j/9."_s
                                              << u"https://acme.zoom.us/j/9"_s;
        // Being a web link isn't enough in free text: the document's host is no meeting service,
        // so the second link is the one returned.
        QTest::newRow("document before meeting")
            << QString() << u"https://docs.example.com/d/1 then https://teams.microsoft.com/l/x"_s << QString()
            << u"https://teams.microsoft.com/l/x"_s;
        QTest::newRow("www form") << QString() << u"www.whereby.com/room"_s << QString() << u"http://www.whereby.com/room"_s;
        // The host has to be the service's domain or end in a dot followed by it. "notzoom.us"
        // ends in the right letters but lacks the dot, while "acme.zoom.us" above is accepted.
        QTest::newRow("no dot boundary") << QString() << u"https://notzoom.us/j/1"_s << QString() << QString();
        // Only web links are ever opened: other schemes never count as the call.
        QTest::newRow("app scheme") << QString() << u"zoommtg://zoom.us/join?confno=1"_s << QString() << QString();
        QTest::newRow("script conference") << u"javascript:alert(1)"_s << QString() << QString() << QString();
    }
    void joinLinks()
    {
        QFETCH(QString, conference);
        QFETCH(QString, location);
        QFETCH(QString, description);
        QFETCH(QString, join);
        CalendarEvent e = calendarEvent(at(7, 1, 10), at(7, 1, 11));
        // An empty column leaves the field unset, so that a blank text such as "  " remains a case
        // of its own.
        if (!conference.isEmpty())
            e.conferenceURL = conference;
        if (!location.isEmpty())
            e.location = location;
        if (!description.isEmpty())
            e.description = description;
        QCOMPARE(ScheduleDayLogic::joinURL(e).value_or(QUrl()).toString(), join);
    }

    void dragResults_data()
    {
        QTest::addColumn<TimelineDrag>("drag");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("length");
        using K = TimelineDrag::Kind;
        // The pointer went from 600 to 616, so the start of 605 moves to 621, and the nearest
        // quarter hour is 615. The result is snapped, not the distance; snapping the distance
        // would give 620.
        QTest::newRow("move lands on the grid") << TimelineDrag { K::move, u"e"_s, 600, 605, 60, 616, 15, true } << 615.0 << 60.0;
        // From 600 the start would move to 607, which is nearer to 600 than to 615. In the next
        // row the same drag with a step of 5 gives 605.
        QTest::newRow("move under half a step") << TimelineDrag { K::move, u"e"_s, 600, 600, 60, 607, 15, true } << 600.0 << 60.0;
        QTest::newRow("move in 5-minute steps") << TimelineDrag { K::move, u"e"_s, 600, 600, 60, 607, 5, true } << 605.0 << 60.0;
        // The whole event has to stay inside the day, so the latest start for 90 minutes is 1440 -
        // 90 = 1350.
        QTest::newRow("move stops at midnight") << TimelineDrag { K::move, u"e"_s, 600, 1300, 90, 1440, 15, true } << 1350.0 << 90.0;
        QTest::newRow("move stops at 0:00") << TimelineDrag { K::move, u"e"_s, 600, 60, 90, 0, 15, true } << 0.0 << 90.0;
        // Dragging the end above the start leaves the start where it is and stops at the shortest
        // length of 15 minutes.
        QTest::newRow("resize above the start") << TimelineDrag { K::resize, u"e"_s, 660, 600, 60, 500, 15, true } << 600.0 << 15.0;
        // The end of the day outranks the shortest length: from 1430 there are just 10 minutes
        // left to 1440.
        QTest::newRow("resize past the end") << TimelineDrag { K::resize, u"e"_s, 660, 1430, 15, 1440, 15, true } << 1430.0 << 10.0;
        // The press was at 660 and the pointer is now at 600. The earlier of the two becomes the
        // start, so dragging upwards works like dragging downwards.
        QTest::newRow("create upwards") << TimelineDrag { K::create, {}, 660, 0, 0, 600, 15, true } << 600.0 << 60.0;
        QTest::newRow("create under 15 minutes") << TimelineDrag { K::create, {}, 600, 0, 0, 605, 15, true } << 600.0 << 15.0;
        QTest::newRow("create the whole day") << TimelineDrag { K::create, {}, 0, 0, 0, 1440, 15, true } << 0.0 << 1440.0;
    }
    void dragResults()
    {
        QFETCH(TimelineDrag, drag);
        QFETCH(double, start);
        QFETCH(double, length);
        QCOMPARE(ScheduleDockLayout::dragResult(drag), std::make_pair(start, length));
    }

    void minutesOnAClockChangeDay()
    {
        const auto spring = ScheduleDayLogic::dayWindow(at(3, 29, 12), berlin);
        // Minutes are read as clock time, not as time passed. On this day the hour from 2:00 to
        // 3:00 is skipped, so 180 real minutes after midnight would already be 4:00, whereas the
        // timeline's 180 has to mean 3:00.
        QCOMPARE(ScheduleDockLayout::dateOfMinute(180, spring, berlin), at(3, 29, 3));
        // Minute 1440 is the end of the day, although this day lasts just 23 hours.
        QCOMPARE(ScheduleDockLayout::dateOfMinute(1440, spring, berlin), spring.end);
        // Fall back: 2:30 happens twice; the minute is the first of them.
        const auto autumn = ScheduleDayLogic::dayWindow(at(10, 25, 12), berlin);
        const QDateTime first = ScheduleDockLayout::dateOfMinute(150, autumn, berlin);
        QCOMPARE(first.toTimeZone(berlin).time(), QTime(2, 30));
        // 7200 seconds is the summer offset, which is in force for the first 2:30; the second one
        // has 3600.
        QCOMPARE(first.offsetFromUtc(), 7200);
        // A 9:00 default on the day after a change is still 9:00.
        QCOMPARE(Draft::forDay(at(3, 30, 0), at(3, 29, 12), berlin).start, at(3, 30, 9));
    }

    void panelHeights()
    {
        CalendarEvent e = calendarEvent(at(7, 1, 10), at(7, 1, 11));
        e.location = u" \n "_s;
        // A location of blanks and line breaks adds no height, so 41 is the height of a panel with
        // nothing extra in it.
        QCOMPARE(ScheduleDockLayout::estimatedPanelHeight(e), 41.0);
        e.location = u"Room 4"_s;
        e.description = u"Agenda"_s;
        // Location and description together add 60 to the 41.
        QCOMPARE(ScheduleDockLayout::estimatedPanelHeight(e), 101.0);
        e.attendees = { person(u"me@example.com"_s, true), person(u"bob@example.com"_s) };
        // The guest list with the user on it adds another 60.
        QCOMPARE(ScheduleDockLayout::estimatedPanelHeight(e), 161.0);
    }

    void monthGrid()
    {
        // February 2026 starts on a Sunday: in a Sunday-first locale four weeks of it and two of March.
        const QList<QDate> us = ScheduleMonthPicker::weeks(QDate(2026, 2, 10), 1);
        QCOMPARE(us.size(), 42);
        QCOMPARE(us.front(), QDate(2026, 2, 1));
        QCOMPARE(us.back(), QDate(2026, 3, 14));
        // Monday first: six days of January lead in.
        const QList<QDate> gb = ScheduleMonthPicker::weeks(QDate(2026, 2, 10), ScheduleMonthPicker::firstWeekday(QLocale(u"en_GB"_s)));
        QCOMPARE(gb.front(), QDate(2026, 1, 26));
        QCOMPARE(ScheduleMonthPicker::firstWeekday(QLocale(u"en_US"_s)), 1);
        QCOMPARE(ScheduleMonthPicker::firstWeekday(QLocale(u"de_DE"_s)), 2);
        // The letters begin with the locale's first weekday, so that they stand above the matching
        // columns of weeks().
        QCOMPARE(ScheduleMonthPicker::weekdaySymbols(QLocale(u"en_GB"_s)).join(QString()), u"MTWTFSS"_s);
        QCOMPARE(ScheduleMonthPicker::weekdaySymbols(QLocale(u"en_US"_s)).join(QString()), u"SMTWTFS"_s);
        QCOMPARE(ScheduleMonthPicker::monthStart(at(1, 15, 12), berlin), at(1, 1, 0));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ScheduleDraftTest)
#include "scheduledrafttest.moc"
