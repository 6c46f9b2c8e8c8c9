// The schedule store against a local fake Calendar with the account in a private keyring and a
// manual clock: freshness, polling only while visible, loads for a day no longer shown, reset
// during a load, the writes and their failures, and the view model's write guard and navigation.
// test-timeout: 240
#include "docks/schedule/ScheduleStore.h"
#include "docks/ui/ScheduleDockModel.h"

#include "account/KeychainStore.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "integrations/google/GoogleClient.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GoogleToolLogic::Attendee;
using GoogleToolLogic::CalendarEvent;

namespace ScheduleStoreFixture {

// The path for listing and inserting events. A patch or delete goes to this path followed by "/"
// and the event's id.
const QString eventsPath = u"/calendar/v3/calendars/primary/events"_s;
// Handed to the store as its time zone, so that day bounds and titles don't depend on the zone of
// the machine running the tests.
const QTimeZone zone("Europe/Berlin");

// Builds one event as Calendar would send it. A non-empty self adds two guests: that address, not
// yet answered, and bob as organizer. Tests pass the address that storeAccount() saves, so the
// event has the signed-in user on its list.
QByteArray eventJson(const QString &id, const QString &start, const QString &end, const QString &self = {})
{
    QJsonObject startObject;
    startObject.insert(u"dateTime"_s, start);
    QJsonObject endObject;
    endObject.insert(u"dateTime"_s, end);
    QJsonObject event;
    event.insert(u"id"_s, id);
    event.insert(u"summary"_s, QString(u"Event "_s + id));
    event.insert(u"start"_s, startObject);
    event.insert(u"end"_s, endObject);
    if (!self.isEmpty())
        event.insert(u"attendees"_s, QJsonArray { QJsonObject { { u"email"_s, QJsonValue(self) }, { u"responseStatus"_s, u"needsAction"_s } },
                                        QJsonObject { { u"email"_s, u"bob@example.com"_s }, { u"organizer"_s, true } } });
    return QJsonDocument(event).toJson(QJsonDocument::Compact);
}

// Joins events that are already serialized, with a comma before each one but the first; an empty
// list gives {"items":[]}.
QByteArray listJson(const QList<QByteArray> &events)
{
    QByteArray items;
    for (const QByteArray &e : events)
        items += (items.isEmpty() ? "" : ",") + e;
    return "{\"items\":[" + items + "]}";
}

/// A page of `count` half-hour events of 1 July, numbered from `first`, with a token to the next
/// page unless `nextToken` is empty.
QByteArray pageJson(int first, int count, const QByteArray &nextToken)
{
    QList<QByteArray> events;
    for (int i = first; i < first + count; ++i)
        events.append(eventJson(u"e%1"_s.arg(i), u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T09:30:00+02:00"_s));
    QByteArray page = listJson(events);
    // Position 1 lies just behind the opening brace that listJson writes, so the result begins
    // {"nextPageToken":"p2","items":[ and stays valid JSON.
    if (!nextToken.isEmpty())
        page.insert(1, "\"nextPageToken\":\"" + nextToken + "\",");
    return page;
}

} // namespace ScheduleStoreFixture

using namespace ScheduleStoreFixture;

// Every test gets a new server, clock, bus and store from init(), while the keyring is started
// once for the whole run. The clock stands still unless a test advances it, so freshness and
// polling can be checked to the second, whereas requests travel in real time and have to be waited
// for.
class ScheduleStoreTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the store goes before the bus and the clock it
    // holds pointers to, and the network fixture goes last.
    ClientTesting::ClientServerFixture m_net { &Endpoints::googleCalendar };
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<EventBus> m_bus;
    std::unique_ptr<ScheduleStore> m_store;

    FakeHttpServer &server() { return *m_net.server; }

    // Counts requests to the list path alone; writes use another method or path and don't disturb
    // the count. A listing that needs several pages counts once per page.
    int listRequests() const
    {
        int count = 0;
        for (const RecordedRequest &r : m_net.server->requests())
            count += r.method == "GET" && r.path == eventsPath;
        return count;
    }
    void storeAccount()
    {
        // The expiry is taken from the system clock, not from m_clock, and lies an hour ahead, so
        // the token is still valid throughout a test.
        const KeychainStore::GoogleAccount account { u"token"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addSecs(3600),
            u"ada@example.com"_s, u"openid email"_s };
        QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::googleAccountItem)));
    }
    // Runs the event loop until no load is in progress, for 5 seconds at most. It returns at once
    // when none has begun, so after a clock step or a bus event the tests first wait for the
    // request itself.
    bool settle()
    {
        return QTest::qWaitFor([this] { return !m_store->isLoading(); }, 5000);
    }
    // Lets a test slot, which is no coroutine, run the event loop until the task is done and use
    // its result directly.
    template <typename T> T await(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }

private Q_SLOTS:
    // Runs once before the tests and puts the account in a private keyring, so the user's own one
    // isn't touched.
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }
    // Runs before each test. The server and the account have to be in place before the store is
    // built, and the account is saved anew because withoutAccountNothingIsSent() deletes it.
    void init()
    {
        QVERIFY(m_net.startServer());
        storeAccount();
        // It is 10:00 on 1 July 2026 in Berlin, the day on which most events of these tests lie.
        m_clock = std::make_unique<ManualClock>(std::chrono::nanoseconds {}, QDateTime(QDate(2026, 7, 1), QTime(10, 0), zone));
        m_bus = std::make_unique<EventBus>();
        // The third service is left empty here; withoutAccountNothingIsSent() fills it with a
        // function that reports no account.
        m_store = std::make_unique<ScheduleStore>(
            ScheduleStore::Services { m_clock.get(), m_bus.get(), {}, [] { return zone; } });
    }
    // The order matters: the store was given plain pointers to the bus and the clock and has to go
    // first, and the server stops after everything that could still talk to it.
    void cleanup()
    {
        m_store.reset();
        m_bus.reset();
        m_clock.reset();
        m_net.stopServer();
    }

    // Follows one store through showing, hiding, polling and an outside change, counting requests
    // after each step; the clock steps add up, so the order can't be changed freely.
    void revealLoadsOnceFreshAndPollsWhileVisible()
    {
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(
            listJson({ eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:30:00+02:00"_s) })));
        m_store->setVisible(true);
        QVERIFY(settle());
        QCOMPARE(listRequests(), 1);
        QCOMPARE(m_store->events().size(), 1);
        QCOMPARE(m_store->dayTitle(), u"Today"_s);
        // The event from 9:00 to 10:30 makes 1h 30m. Just the end of the line is compared, as the
        // text before it isn't the subject here.
        QVERIFY(m_store->dayLine().endsWith(u"  ·  1h 30m booked"_s));
        const RecordedRequest list = server().requests().front();
        // The request covers the shown day from local midnight to local midnight. The value is
        // fully decoded before comparing because the "+" of the offset is escaped in a query.
        QCOMPARE(list.query.queryItemValue(u"timeMin"_s, QUrl::FullyDecoded), u"2026-07-01T00:00:00+02:00"_s);
        QCOMPARE(list.query.queryItemValue(u"timeMax"_s, QUrl::FullyDecoded), u"2026-07-02T00:00:00+02:00"_s);
        QCOMPARE(list.query.queryItemValue(u"singleEvents"_s), u"true"_s);

        // Hidden and shown again 30 s later: a reveal tick, no request; 61 s later a load.
        m_store->setVisible(false);
        QVERIFY(!m_store->isPolling());
        // 30 seconds after the load the events still count as fresh, so the reveal is counted but
        // nothing is sent.
        m_clock->advance(std::chrono::seconds(30));
        m_store->setVisible(true);
        QCOMPARE(m_store->revealTick(), 2);
        QCOMPARE(listRequests(), 1);
        m_store->setVisible(true); // already visible: nothing
        QCOMPARE(m_store->revealTick(), 2);
        m_store->setVisible(false);
        // The load is now 30 + 31 = 61 seconds old, and the next reveal loads again.
        m_clock->advance(std::chrono::seconds(31));
        m_store->setVisible(true);
        QVERIFY(settle());
        QCOMPARE(listRequests(), 2);

        // Polls every 120 s while visible, none while hidden.
        m_clock->advance(std::chrono::seconds(120));
        // The clock step starts the load through the event loop. Calling settle() alone could
        // return before the request has begun.
        QVERIFY(QTest::qWaitFor([this] { return listRequests() == 3; }, 5000));
        QVERIFY(settle());
        m_store->setVisible(false);
        // Ten minutes would be time for five polls. The short real wait after it gives a wrongly
        // sent request the chance to reach the server before the count is compared.
        m_clock->advance(std::chrono::seconds(600));
        QTest::qWait(50);
        QCOMPARE(listRequests(), 3);

        // Another part of the app changed the calendar: loads even while hidden.
        m_bus->post(EventNames::calendarDidChange);
        QVERIFY(QTest::qWaitFor([this] { return listRequests() == 4; }, 5000));
        QVERIFY(settle());
    }

    void withoutAccountNothingIsSent()
    {
        KeychainStore::deleteAll();
        // A second store is used because the account check is fixed when a store is built. It
        // shares the clock and the bus with m_store and is gone before cleanup() removes them.
        ScheduleStore store({ m_clock.get(), m_bus.get(), [] { return false; }, [] { return zone; } });
        store.setVisible(true);
        QVERIFY(store.events().isEmpty());
        QVERIFY(!store.errorMessage());
        // Polling runs as soon as the dock is visible, account or not; the check for an account is
        // what keeps requests from being sent.
        QVERIFY(store.isPolling());
        QTest::qWait(20);
        QCOMPARE(listRequests(), 0);
    }

    void staleDayResultIsDropped()
    {
        // The first answer (today) stalls; the user moves on; only tomorrow's result shows.
        server().on("GET", eventsPath)
            .reply(FakeHttpResponse::json(listJson({ eventJson(u"today"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s) }))
                       .withStallAfterChunks(0))
            .reply(FakeHttpResponse::json(listJson({ eventJson(u"tomorrow"_s, u"2026-07-02T09:00:00+02:00"_s, u"2026-07-02T10:00:00+02:00"_s) })));
        m_store->setVisible(true);
        // The day may change only once the first request is known to be waiting at the server;
        // otherwise there might be no older load to drop.
        QVERIFY(server().waitForStalled());
        m_store->moveDay(1);
        // The tick counts results that were taken over. It is 1 after tomorrow's answer, so
        // today's load hasn't counted.
        QVERIFY(QTest::qWaitFor([this] { return m_store->refreshTick() == 1; }, 5000));
        QCOMPARE(m_store->events().front().id, u"tomorrow"_s);
        // Today's answer arrives after tomorrow's is on show, which is the order that could
        // overwrite the newer events. The wait below gives it time to do so.
        server().releaseStalled();
        QVERIFY(settle());
        QTest::qWait(50);
        QCOMPARE(m_store->events().size(), 1);
        QCOMPARE(m_store->events().front().id, u"tomorrow"_s);
        QCOMPARE(m_store->dayTitle(), u"Tomorrow"_s);
    }

    void resetDuringLoadEndsSilently()
    {
        server().on("GET", eventsPath).reply(FakeHttpResponse::json("{\"items\":[]}").withStallAfterChunks(0));
        // Moving to another day loads at once, even though this store was never made visible.
        m_store->moveDay(2);
        QVERIFY(server().waitForStalled());
        QVERIFY(m_store->isLoading());
        // The reset comes while the answer is held back. The load it interrupts has to end without
        // an error text, since the user did nothing wrong.
        m_store->reset();
        server().releaseStalled();
        QVERIFY(settle());
        QVERIFY(!m_store->errorMessage());
        QVERIFY(!m_store->isPolling());
        // The store had moved two days ahead to 3 July; the reset takes it back to the start of
        // today.
        QCOMPARE(m_store->day(), QDateTime(QDate(2026, 7, 1), QTime(0, 0), zone));
    }

    void failedLoadKeepsEvents()
    {
        // The replies are used in order, one per load: an event, a refusal, then an empty day.
        server().on("GET", eventsPath)
            .reply(FakeHttpResponse::json(listJson({ eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s) })))
            .reply(FakeHttpResponse::json("{}", 403))
            .reply(FakeHttpResponse::json("{\"items\":[]}"));
        // The argument true loads regardless of freshness. The clock doesn't move in this test, so
        // the later loads would otherwise find fresh events and send nothing.
        m_store->reload(true);
        QVERIFY(settle());
        m_store->reload(true);
        QVERIFY(settle());
        // After the refusal the old event is still shown beside the error, so a passing failure
        // doesn't empty the dock.
        QCOMPARE(m_store->events().size(), 1);
        QVERIFY(m_store->errorMessage());
        m_store->reload(true);
        QVERIFY(settle());
        // A load that succeeds clears the error, and its empty list does replace the old events.
        QVERIFY(!m_store->errorMessage());
        QVERIFY(m_store->events().isEmpty());
    }

    void aDayCutAtTheListingsBoundSaysSo_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QString>("note");
        // The pages hold 300 events in all. Two bring 200 and the third passes 250, where the
        // listing is cut; the token "p4" is not followed.
        QTest::newRow("the event bound, more after it")
            << QList<QByteArray> { pageJson(0, 100, "p2"), pageJson(100, 100, "p3"), pageJson(200, 100, "p4") }
            << u"Showing the first 250 events; more exist."_s;
        // Here the events are few but the pages many. After the fifth request the listing stops,
        // though the token "p6" announces another page, so just 5 events are shown.
        QTest::newRow("the request bound, a page still to come")
            << QList<QByteArray> { pageJson(0, 1, "p2"), pageJson(1, 1, "p3"), pageJson(2, 1, "p4"), pageJson(3, 1, "p5"),
                   pageJson(4, 1, "p6") }
            << u"Showing the first 5 events; more exist."_s;
        // The second page has no token, so the day is complete with 120 events and needs no note.
        QTest::newRow("the last page ends the day")
            << QList<QByteArray> { pageJson(0, 100, "p2"), pageJson(100, 20, {}) } << QString();
    }

    void aDayCutAtTheListingsBoundSaysSo()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QString, note);
        // The reference matters: the replies are added one after another to the same route, and
        // the server gives them out in that order.
        auto &route = server().on("GET", eventsPath);
        for (const QByteArray &page : std::as_const(pages))
            route.reply(FakeHttpResponse::json(page));
        // Meant for the second load. It works because the first load uses up exactly the pages
        // queued before it: 3, 5 or 2 of them, depending on the row.
        route.reply(FakeHttpResponse::json(pageJson(0, 3, {})));
        ScheduleDockModel model(*m_store, m_clock.get());
        m_store->reload(true);
        QVERIFY(settle());
        QVERIFY(!m_store->errorMessage());
        // The flag and the text have to agree: a note appears just when the store says that more
        // events exist.
        QCOMPARE(m_store->hasMoreEvents(), !note.isEmpty());
        QCOMPARE(model.moreNote(), note);

        // The next load lists the whole day: the note goes.
        m_store->reload(true);
        QVERIFY(settle());
        QCOMPARE(m_store->events().size(), 3);
        QCOMPARE(model.moreNote(), QString());
    }

    void writes()
    {
        // Event a has the user among its guests and b has no guests at all, which is what the
        // refused reply further down needs.
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(listJson({
            eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s, u"ada@example.com"_s),
            eventJson(u"b"_s, u"2026-07-01T11:00:00+02:00"_s, u"2026-07-01T12:00:00+02:00"_s) })));
        m_store->reload(true);
        QVERIFY(settle());
        QCOMPARE(m_store->events().size(), 2);
        const int ticks = m_store->refreshTick();

        // A reply: the whole guest list with "sendUpdates" = "all"; the answer replaces the event.
        QByteArray accepted = eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s, u"ada@example.com"_s);
        accepted.replace("needsAction", "accepted");
        // Two replies for the two answers sent below: first a proper event, then text that is not
        // JSON.
        server().on("PATCH", eventsPath + u"/a"_s).reply(FakeHttpResponse::json(accepted)).reply(FakeHttpResponse::json("not json"));
        // A write returns nothing on success and a sentence for the user on failure.
        QCOMPARE(await(m_store->respond(m_store->events().front(), Attendee::Reply::accepted)), std::nullopt);
        const RecordedRequest patch = server().lastRequest();
        QCOMPARE(patch.query.queryItemValue(u"sendUpdates"_s), u"all"_s);
        QCOMPARE(patch.json().object().value(u"attendees"_s).toArray().size(), 2);
        QCOMPARE(m_store->events().front().attendees.front().reply, Attendee::Reply::accepted);
        // Taking over the answered event counts as one refresh, without a load.
        QCOMPARE(m_store->refreshTick(), ticks + 1);

        // A reply answered with no JSON object: the client's text, nothing changed.
        const QList<CalendarEvent> before = m_store->events();
        const auto malformed = await(m_store->respond(m_store->events().front(), Attendee::Reply::declined));
        QCOMPARE(malformed, GoogleClient::GoogleAPIError::of(GoogleClient::GoogleAPIError::Kind::malformedResponse).description());
        QCOMPARE(m_store->events(), before);

        // Not a guest: refused before anything is sent.
        const int sent = server().requests().size();
        QCOMPARE(await(m_store->respond(m_store->events().back(), Attendee::Reply::accepted)),
            std::optional(u"You're not on this event's guest list."_s));
        QCOMPARE(server().requests().size(), sent);

        // Delete: removed without a load and without a tick; a failure changes nothing.
        server().on("DELETE", eventsPath + u"/b"_s).reply(FakeHttpResponse::json("", 204));
        // The deletion of b succeeds with an empty 204 answer; that of a fails with 500 and has to
        // leave the event in place.
        server().on("DELETE", eventsPath + u"/a"_s).reply(FakeHttpResponse::json("{}", 500));
        const int loads = listRequests();
        const int tick = m_store->refreshTick();
        QCOMPARE(await(m_store->deleteEvent(u"b"_s)), std::nullopt);
        QCOMPARE(m_store->events().size(), 1);
        QCOMPARE(m_store->refreshTick(), tick);
        QVERIFY(await(m_store->deleteEvent(u"a"_s)).has_value());
        QCOMPARE(m_store->events().size(), 1);
        // Neither the deletion that worked nor the one that failed caused a new listing.
        QCOMPARE(listRequests(), loads);
    }

    // The writes that send a draft: refusals made locally, what is asked for with and without
    // guests, and what becomes of the shown day when the answer lies on it or elsewhere.
    void createAndUpdate()
    {
        using ScheduleDayLogic::Draft;
        using Kind = GoogleClient::GoogleAPIError::Kind;
        // This one reply also answers later loads, so each new listing brings back event a alone.
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(listJson({
            eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s, u"ada@example.com"_s) })));
        m_store->reload(true);
        QVERIFY(settle());
        const int loads = listRequests();

        // Refused before anything is sent.
        Draft blank = Draft::forDay(m_store->day(), m_store->now(), zone);
        const qsizetype sent = server().requests().size();
        QCOMPARE(await(m_store->create(blank)), std::optional(u"Give the event a title."_s));
        // With a title it would pass validation, but it has no event id, and without one an update
        // has no target.
        Draft noID = blank;
        noID.title = u"Lunch"_s;
        QCOMPARE(await(m_store->update(noID)), std::optional(u"That event can no longer be edited."_s));
        QCOMPARE(server().requests().size(), sent);

        // A new event without guests: no sendUpdates; it lands on the shown day in start order.
        server().on("POST", eventsPath)
            .reply(FakeHttpResponse::json(eventJson(u"c"_s, u"2026-07-01T08:00:00+02:00"_s, u"2026-07-01T08:30:00+02:00"_s)))
            .reply(FakeHttpResponse::json(eventJson(u"d"_s, u"2026-07-03T08:00:00+02:00"_s, u"2026-07-03T09:00:00+02:00"_s)));
        QCOMPARE(await(m_store->create(noID)), std::nullopt);
        RecordedRequest post = server().lastRequest();
        QVERIFY(!post.query.hasQueryItem(u"sendUpdates"_s));
        QVERIFY(!post.query.hasQueryItem(u"conferenceDataVersion"_s));
        QCOMPARE(post.json().object().value(u"summary"_s).toString(), u"Lunch"_s);
        // Event c starts at 8:00 and so comes before a at 9:00: the new event is sorted in, not
        // appended.
        QCOMPARE(m_store->events().front().id, u"c"_s);
        // With a guest and a Meet call: guests notified, conference data asked for; the answer
        // lies on another day, so the shown day is loaded again.
        Draft guests = noID;
        guests.attendees = { u"eve@example.com"_s };
        guests.addsGoogleMeet = true;
        QCOMPARE(await(m_store->create(guests)), std::nullopt);
        post = server().lastRequest();
        QCOMPARE(post.query.queryItemValue(u"sendUpdates"_s), u"all"_s);
        QCOMPARE(post.query.queryItemValue(u"conferenceDataVersion"_s), u"1"_s);
        // Exactly one more load than before both creations: the first was put into the list
        // directly, and just the second, on another day, caused a listing.
        QVERIFY(QTest::qWaitFor([&] { return listRequests() == loads + 1; }, 5000));
        QVERIFY(settle());

        // An edit whose guests differ only in case: no sendUpdates and no attendees key, so the
        // guests' replies stay as Google holds them. Adding a guest notifies.
        const CalendarEvent a = m_store->events().front();
        Draft edit = Draft::fromEvent(a, zone);
        // Both addresses match the draft's original guests apart from case, so the list counts as
        // unchanged.
        edit.attendees = { u"ADA@example.com"_s, u"BOB@example.com"_s };
        edit.title = u"Renamed"_s;
        // Six replies for the six updates below, in order: two successes, 404, 410, an array in
        // place of an object, and an event moved to 5 July. Adding or removing an update shifts
        // the rest.
        server().on("PATCH", eventsPath + u"/a"_s)
            .reply(FakeHttpResponse::json(eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s)))
            .reply(FakeHttpResponse::json(eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s)))
            .reply(FakeHttpResponse::json("{}", 404))
            .reply(FakeHttpResponse::json("{}", 410))
            .reply(FakeHttpResponse::json("[1]"))
            .reply(FakeHttpResponse::json(eventJson(u"a"_s, u"2026-07-05T09:00:00+02:00"_s, u"2026-07-05T10:00:00+02:00"_s)));
        QCOMPARE(await(m_store->update(edit)), std::nullopt);
        RecordedRequest patch = server().lastRequest();
        QVERIFY(!patch.query.hasQueryItem(u"sendUpdates"_s));
        QVERIFY(!patch.json().object().contains(u"attendees"_s));
        QCOMPARE(patch.json().object().value(u"summary"_s).toString(), u"Renamed"_s);
        edit.attendees.append(u"eve@example.com"_s);
        QCOMPARE(await(m_store->update(edit)), std::nullopt);
        patch = server().lastRequest();
        QCOMPARE(patch.query.queryItemValue(u"sendUpdates"_s), u"all"_s);
        // The full list is sent, not just the new guest: the two earlier addresses and eve.
        QCOMPARE(patch.json().object().value(u"attendees"_s).toArray().size(), 3);

        // Failures change nothing and return the client's sentence.
        const QList<CalendarEvent> before = m_store->events();
        // The answers 404 and 410 both mean that the event is no longer there and give the same
        // sentence.
        const QString gone = GoogleClient::GoogleAPIError::of(Kind::notFound).description();
        // Announces the logged error before the call that causes it. Each announcement covers one
        // message, so it is repeated for every failing update.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Calendar update failed"_s));
        QCOMPARE(await(m_store->update(edit)), std::optional(gone));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Calendar update failed"_s));
        QCOMPARE(await(m_store->update(edit)), std::optional(gone));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Calendar update failed"_s));
        // The answer [1] is valid JSON but no object, so it is reported as malformed, not taken
        // for an event.
        QCOMPARE(await(m_store->update(edit)),
            std::optional(GoogleClient::GoogleAPIError::of(Kind::malformedResponse).description()));
        QCOMPARE(m_store->events(), before);

        // Moved to another day: gone from the shown day, which loads again.
        const int loadsBefore = listRequests();
        QCOMPARE(await(m_store->update(edit)), std::nullopt);
        // Has to be checked before the new load is waited for: the listing still contains a on 1
        // July and would bring it back.
        QVERIFY(std::none_of(m_store->events().begin(), m_store->events().end(), [](const CalendarEvent &e) { return e.id == u"a"_s; }));
        QVERIFY(QTest::qWaitFor([&] { return listRequests() == loadsBefore + 1; }, 5000));
        QVERIFY(settle());
    }

    void modelOverlaysAndNavigation()
    {
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(listJson({
            eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s) })));
        m_store->reload(true);
        QVERIFY(settle());
        // The model works on the store by reference. As a local object it is gone before cleanup()
        // destroys the store.
        ScheduleDockModel model(*m_store, m_clock.get());

        // Escape closes the editor, then the picker, then lets the dock hide; it keeps a save error.
        model.toggleSelection(u"a"_s);
        model.editSelected();
        model.setPickingDate(true);
        QVERIFY(model.hasDraft() && model.isPickingDate());
        // escape() closes one layer per call and returns true when it did. The last call finds
        // nothing open and returns false, which leaves the key to the dock.
        QVERIFY(model.escape());
        QVERIFY(!model.hasDraft());
        QVERIFY(model.isPickingDate());
        QVERIFY(model.escape());
        QVERIFY(!model.isPickingDate());
        QVERIFY(!model.escape());

        // The picker: 42 cells; the shown day picked again only closes it, the selection stays.
        model.setPickingDate(true);
        QCOMPARE(model.picker().value(u"cells"_s).toList().size(), 42);
        // showsToday is false while the picker is on the current month and becomes true once it
        // has moved a month away.
        QVERIFY(!model.picker().value(u"showsToday"_s).toBool());
        model.stepPickerMonth(1);
        QVERIFY(model.picker().value(u"showsToday"_s).toBool());
        // The moment picked is 11:00 today, not midnight. Days are compared, not times, so it
        // counts as the day already shown.
        model.pickDate(m_store->now().addSecs(3600));
        QVERIFY(!model.isPickingDate());
        QCOMPARE(model.selectedEventID(), u"a"_s);

        // A day change clears the selection and a pending delete before the store moves.
        model.askToDelete();
        QCOMPARE(model.pendingDeleteID(), u"a"_s);
        // Moving forward gives the direction 1 and going back to today -1. A pending delete that
        // outlived the move would refer to an event no longer on show.
        model.stepDay(1);
        QVERIFY(model.selectedEventID().isEmpty());
        QVERIFY(model.pendingDeleteID().isEmpty());
        QCOMPARE(model.dayDirection(), 1.0);
        QCOMPARE(model.dayTitle(), u"Tomorrow"_s);
        // The load for tomorrow has to end before the next step, so the loads of the two days
        // don't overlap here.
        QVERIFY(settle());
        model.showToday();
        QCOMPARE(model.dayDirection(), -1.0);
        QCOMPARE(model.dayTitle(), u"Today"_s);
        QVERIFY(settle());
    }

    // Drags are given as points, and the results are read back as minutes. One write is held at
    // the server while a second one runs, so the guard has to count writes and not just remember
    // that one is running.
    void modelDragsWriteAndTheGuardCountsWrites()
    {
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(listJson({
            eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s),
            eventJson(u"b"_s, u"2026-07-01T11:00:00+02:00"_s, u"2026-07-01T12:00:00+02:00"_s) })));
        m_store->reload(true);
        QVERIFY(settle());
        ScheduleDockModel model(*m_store, m_clock.get());
        // One point per minute below the timeline's top at 64.
        model.setLayerHeight(64 + 1440 + 24);
        const auto y = [](double minute) { return 64 + minute; };
        // The lambda reads this variable at the time of each call, so the test can press and
        // release Shift by assigning to it.
        Qt::KeyboardModifiers held = Qt::NoModifier;
        model.setModifierSource([&] { return held; });
        // What a press takes hold of: a bar's body or bottom strip, a row, or empty timeline.
        const auto kindAt = [&](double x, double minute) { return model.hitTest(x, y(minute)).value(u"kind"_s).toString(); };
        // Event a covers the minutes 540 to 600. At 545 its body is hit, and at 598, two minutes
        // from its end, the strip that resizes. The x of 62 lies on the bars and 150 on the rows
        // beside them.
        QCOMPARE(kindAt(62, 545), u"move"_s);
        QCOMPARE(kindAt(62, 598), u"resize"_s);
        QCOMPARE(kindAt(150, 540), u"move"_s);
        QCOMPARE(model.hitTest(150, y(540)).value(u"id"_s).toString(), u"a"_s);
        QCOMPARE(kindAt(62, 300), u"create"_s);

        // A press that moves 3 points or less toggles the selection and writes nothing.
        const qsizetype sent = server().requests().size();
        // The pointer moves from 545 to 548, exactly 3 points, which still counts as a click.
        model.eventDragChanged(u"a"_s, u"move"_s, y(545), y(548));
        model.eventDragEnded(u"a"_s, u"move"_s);
        QCOMPARE(model.selectedEventID(), u"a"_s);
        QCOMPARE(server().requests().size(), sent);

        // With Shift held, a move snaps to 5 minutes; the event stays at its new place while the
        // write runs.
        server().on("PATCH", eventsPath + u"/a"_s).reply(FakeHttpResponse::json(
            eventJson(u"a"_s, u"2026-07-01T10:05:00+02:00"_s, u"2026-07-01T11:05:00+02:00"_s)).withStallAfterChunks(0));
        server().on("PATCH", eventsPath + u"/b"_s).reply(FakeHttpResponse::json(
            eventJson(u"b"_s, u"2026-07-01T11:00:00+02:00"_s, u"2026-07-01T13:00:00+02:00"_s)));
        held = Qt::ShiftModifier;
        model.eventDragChanged(u"a"_s, u"move"_s, y(550), y(560));
        // The pointer has moved 63 points, so the start goes from 540 to 603 and, in steps of 5,
        // to 605, or 10:05. Without Shift the quarter-hour grid would have given 600.
        model.eventDragChanged(u"a"_s, u"move"_s, y(550), y(613));
        QVERIFY(model.dragPreview().value(u"visible"_s).toBool());
        model.eventDragEnded(u"a"_s, u"move"_s);
        QVERIFY(server().waitForStalled());
        // The server hasn't answered yet, so the store can't know the new time. minutesOf places
        // the event from the write in progress; otherwise the bar would jump back to 9:00 for a
        // moment.
        QCOMPARE(model.minutesOf(m_store->events().front()), std::make_pair(605.0, 60.0));
        QVERIFY(model.isWorking());
        const QJsonObject moved = server().requests().back().json().object();
        QCOMPARE(moved.value(u"start"_s).toObject().value(u"dateTime"_s).toString(), u"2026-07-01T10:05:00+02:00"_s);
        QCOMPARE(moved.value(u"end"_s).toObject().value(u"dateTime"_s).toString(), u"2026-07-01T11:05:00+02:00"_s);

        // A resize commits without waiting: two writes in flight. Its completion leaves the guard
        // up while the move still runs, so the panel's writes stay refused.
        held = Qt::NoModifier;
        // The end moves from 720 by 59 minutes to 779, and the nearest quarter hour is 780, or
        // 13:00. The start stays at 11:00.
        model.eventDragChanged(u"b"_s, u"resize"_s, y(720), y(779));
        model.eventDragEnded(u"b"_s, u"resize"_s);
        QCOMPARE(model.writesInFlight(), 2);
        // The resize is answered at once while the move is still held, so the count falls to 1 and
        // not to 0.
        QVERIFY(QTest::qWaitFor([&] { return model.writesInFlight() == 1; }, 5000));
        QVERIFY(model.isWorking());
        // Event b's own write is finished, yet deleting or answering it is refused, since the
        // guard covers the whole model and not a single event.
        model.toggleSelection(u"b"_s);
        model.deleteSelected();
        model.respondToSelected(u"accepted"_s);
        QTest::qWait(20);
        const QList<RecordedRequest> afterRefusals = server().requests();
        QVERIFY(std::none_of(afterRefusals.cbegin(), afterRefusals.cend(),
            [](const RecordedRequest &r) { return r.method == "DELETE"; }));
        server().releaseStalled();
        QVERIFY(QTest::qWaitFor([&] { return !model.isWorking(); }, 5000));
        // Once the store has the answer, the temporary position is dropped. If it stayed, it would
        // hide later changes to the event.
        QVERIFY(!model.pendingWrite());
        QVERIFY(model.actionError().isEmpty());

        // A click on empty timeline opens a one-hour draft at the nearest quarter hour; a drag up
        // blocks out the range it covered.
        model.createDragChanged(y(608), y(608));
        model.createDragEnded(y(608));
        QVERIFY(model.hasDraft());
        QCOMPARE(model.draft()->start, QDateTime(QDate(2026, 7, 1), QTime(10, 15), zone));
        QCOMPARE(model.draft()->durationMinutes, 60);
        // The first call marks the press at 660 and the second moves up to 600, which gives 10:00
        // to 11:00. The new draft replaces the one left open by the click.
        model.createDragChanged(y(660), y(660));
        model.createDragChanged(y(660), y(600));
        model.createDragEnded(y(600));
        QCOMPARE(model.draft()->start, QDateTime(QDate(2026, 7, 1), QTime(10, 0), zone));
        QCOMPARE(model.draft()->durationMinutes, 60);
    }

    void modelEditorAndHeightLoop()
    {
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(listJson({
            eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s),
            eventJson(u"b"_s, u"2026-07-01T09:30:00+02:00"_s, u"2026-07-01T10:30:00+02:00"_s) })));
        m_store->reload(true);
        QVERIFY(settle());
        ScheduleDockModel model(*m_store, m_clock.get());

        // A blank title stays quiet until the first save attempt.
        model.beginDraft(600, 60);
        QVERIFY(model.editor().value(u"notice"_s).toString().isEmpty());
        const qsizetype sent = server().requests().size();
        // The return value speaks of the guest text, not of the save: with an empty field it is
        // true even though the missing title stops the draft from being sent.
        QVERIFY(model.submit(QString()));
        QCOMPARE(model.editor().value(u"notice"_s).toString(), u"Give the event a title."_s);
        QVERIFY(model.editor().value(u"titleRuleCoral"_s).toBool());
        // After the first attempt the notice follows the title directly and goes away without
        // another save.
        model.setDraftTitle(u"Lunch"_s);
        QVERIFY(model.editor().value(u"notice"_s).toString().isEmpty());

        // Guests: a comma commits what stands before it; a bad word stays in the field.
        QCOMPARE(model.splitGuestEntry(u"eve@example.com, fr"_s), u" fr"_s);
        QCOMPARE(model.draft()->attendees, QStringList { u"eve@example.com"_s });
        QCOMPARE(model.editor().value(u"inviteNote"_s).toString(), u"Google emails the invite when you add this."_s);
        // The separator would commit "nope", but it is no address, so the text comes back whole
        // for the user to correct.
        QCOMPARE(model.splitGuestEntry(u"nope;"_s), u"nope;"_s);
        QCOMPARE(model.editor().value(u"guestProblem"_s).toString(), u"\"nope\" doesn't look like an email address."_s);
        // Unfinished text in the guest field holds up the save, as the guest would otherwise be
        // lost without notice. The count below also covers the blank title from before.
        QVERIFY(!model.submit(u" fr"_s));
        QCOMPARE(server().requests().size(), sent);

        // A failed save keeps the editor and shows the text; Escape then keeps it for the notice.
        server().on("POST", eventsPath).reply(FakeHttpResponse::json("{}", 403))
            .reply(FakeHttpResponse::json(eventJson(u"c"_s, u"2026-07-01T10:00:00+02:00"_s, u"2026-07-01T11:00:00+02:00"_s)));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"Calendar create failed"_s));
        // The text left in the field is added as a guest before saving, so the draft has two
        // guests afterwards and keeps them although the server refuses.
        QVERIFY(model.submit(u"grace@example.com"_s));
        QVERIFY(QTest::qWaitFor([&] { return !model.isWorking(); }, 5000));
        QVERIFY(model.hasDraft());
        QCOMPARE(model.draft()->attendees.size(), 2);
        const QString refused = GoogleClient::GoogleAPIError::of(GoogleClient::GoogleAPIError::Kind::forbidden).description();
        QCOMPARE(model.editor().value(u"notice"_s).toString(), refused);
        // The guest is already in the draft, so the second attempt passes no text. It succeeds and
        // closes the editor.
        QVERIFY(model.submit(QString()));
        QVERIFY(QTest::qWaitFor([&] { return !model.isWorking(); }, 5000));
        QVERIFY(!model.hasDraft());
        // Event c lies on the shown day and was added to a and b from the answer itself.
        QCOMPARE(m_store->events().size(), 3);

        // The panel's measured height moves the rows below the selected one; changes under a
        // point and non-positive heights are ignored.
        model.toggleSelection(u"a"_s);
        // Finds a row's top by its id, or -1 if there is no such row. Two missing rows would give
        // a difference of 0, which fits none of the checks below.
        const auto topOf = [&](const QString &id) {
            for (const ScheduleRow &row : model.layoutRows())
                if (row.id == id)
                    return row.top;
            return -1.0;
        };
        // Nothing has been measured yet, so the estimate of 41 for a bare panel is used, plus 18
        // between the tops for the rest.
        QCOMPARE(topOf(u"b"_s) - topOf(u"a"_s), 41.0 + 18);
        model.detailHeightChanged(120);
        // The measured height takes the place of the estimate: 120 + 18 = 138.
        QCOMPARE(topOf(u"b"_s) - topOf(u"a"_s), 138.0);
        // The change of 0.5 is below one point, and 0 is no height at all; the 120 has to survive
        // both.
        model.detailHeightChanged(120.5);
        model.detailHeightChanged(0);
        QCOMPARE(model.measuredDetailHeight(), std::optional(120.0));
        // Deselecting drops the measurement, so another event's panel begins with its own estimate
        // and not with this height.
        model.toggleSelection(u"a"_s);
        QVERIFY(!model.measuredDetailHeight());
    }

    void linksOpenOnlyForWebAndMail()
    {
        // eventJson offers no links, so its output is parsed again and the link fields are added
        // to the object.
        QJsonObject event = QJsonDocument::fromJson(
            eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s)).object();
        // The conference field holds a script and the calendar link a local file, neither of which
        // may be opened. The meeting link in the location is the one usable address of this event.
        event.insert(u"hangoutLink"_s, u"javascript:alert(1)"_s);
        event.insert(u"location"_s, u"Room 4 · https://acme.zoom.us/j/42"_s);
        event.insert(u"htmlLink"_s, u"file:///etc/passwd"_s);
        QJsonObject safe = QJsonDocument::fromJson(
            eventJson(u"b"_s, u"2026-07-01T11:00:00+02:00"_s, u"2026-07-01T12:00:00+02:00"_s)).object();
        safe.insert(u"htmlLink"_s, u"https://calendar.google.com/event?eid=b"_s);
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(
            listJson({ QJsonDocument(event).toJson(QJsonDocument::Compact), QJsonDocument(safe).toJson(QJsonDocument::Compact) })));
        m_store->reload(true);
        QVERIFY(settle());
        ScheduleDockModel model(*m_store, m_clock.get());
        QList<QUrl> opened;
        // Replaces the real opening of links by a list, so no browser is started and the addresses
        // can be compared.
        model.setLinkOpener([&](const QUrl &url) { opened.append(url); });
        model.toggleSelection(u"a"_s);
        // The model already reports that there is no calendar page to open, so the panel needn't
        // offer it.
        QVERIFY(!model.selected().value(u"canOpen"_s).toBool());
        model.joinSelected();
        // Called in spite of canOpen being false: the refusal has to hold in the call as well, not
        // just in what the panel shows.
        model.openSelectedInCalendar();
        model.toggleSelection(u"b"_s);
        model.openSelectedInCalendar();
        // The complete list in order: a's meeting from the location, then b's calendar page. A
        // third entry would mean that the file link had been opened.
        QCOMPARE(opened, (QList<QUrl> { QUrl(u"https://acme.zoom.us/j/42"_s), QUrl(u"https://calendar.google.com/event?eid=b"_s) }));
    }
};

// As in the draft tests, a QCoreApplication without a display is enough; its event loop is what
// the network requests and the waits run on.
QTEST_GUILESS_MAIN(ScheduleStoreTest)
#include "schedulestoretest.moc"
