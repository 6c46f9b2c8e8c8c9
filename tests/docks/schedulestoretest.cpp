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
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GoogleToolLogic::Attendee;
using GoogleToolLogic::CalendarEvent;

namespace ScheduleStoreFixture {

const QString eventsPath = u"/calendar/v3/calendars/primary/events"_s;
const QTimeZone zone("Europe/Berlin");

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

QByteArray listJson(const QList<QByteArray> &events)
{
    QByteArray items;
    for (const QByteArray &e : events)
        items += (items.isEmpty() ? "" : ",") + e;
    return "{\"items\":[" + items + "]}";
}

} // namespace ScheduleStoreFixture

using namespace ScheduleStoreFixture;

class ScheduleStoreTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::googleCalendar };
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<EventBus> m_bus;
    std::unique_ptr<ScheduleStore> m_store;

    FakeHttpServer &server() { return *m_net.server; }

    int listRequests() const
    {
        int count = 0;
        for (const RecordedRequest &r : m_net.server->requests())
            count += r.method == "GET" && r.path == eventsPath;
        return count;
    }
    void storeAccount()
    {
        const KeychainStore::GoogleAccount account { u"token"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addSecs(3600),
            u"ada@example.com"_s, u"openid email"_s };
        QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::googleAccountItem)));
    }
    bool settle()
    {
        return QTest::qWaitFor([this] { return !m_store->isLoading(); }, 5000);
    }
    template <typename T> T await(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }
    void init()
    {
        QVERIFY(m_net.startServer());
        storeAccount();
        m_clock = std::make_unique<ManualClock>(std::chrono::nanoseconds {}, QDateTime(QDate(2026, 7, 1), QTime(10, 0), zone));
        m_bus = std::make_unique<EventBus>();
        m_store = std::make_unique<ScheduleStore>(
            ScheduleStore::Services { m_clock.get(), m_bus.get(), {}, [] { return zone; } });
    }
    void cleanup()
    {
        m_store.reset();
        m_bus.reset();
        m_clock.reset();
        m_net.stopServer();
    }

    void revealLoadsOnceFreshAndPollsWhileVisible()
    {
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(
            listJson({ eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:30:00+02:00"_s) })));
        m_store->setVisible(true);
        QVERIFY(settle());
        QCOMPARE(listRequests(), 1);
        QCOMPARE(m_store->events().size(), 1);
        QCOMPARE(m_store->dayTitle(), u"Today"_s);
        QVERIFY(m_store->dayLine().endsWith(u"  ·  1h 30m booked"_s));
        const RecordedRequest list = server().requests().front();
        QCOMPARE(list.query.queryItemValue(u"timeMin"_s, QUrl::FullyDecoded), u"2026-07-01T00:00:00+02:00"_s);
        QCOMPARE(list.query.queryItemValue(u"timeMax"_s, QUrl::FullyDecoded), u"2026-07-02T00:00:00+02:00"_s);
        QCOMPARE(list.query.queryItemValue(u"singleEvents"_s), u"true"_s);

        // Hidden and shown again 30 s later: a reveal tick, no request; 61 s later a load.
        m_store->setVisible(false);
        QVERIFY(!m_store->isPolling());
        m_clock->advance(std::chrono::seconds(30));
        m_store->setVisible(true);
        QCOMPARE(m_store->revealTick(), 2);
        QCOMPARE(listRequests(), 1);
        m_store->setVisible(true); // already visible: nothing
        QCOMPARE(m_store->revealTick(), 2);
        m_store->setVisible(false);
        m_clock->advance(std::chrono::seconds(31));
        m_store->setVisible(true);
        QVERIFY(settle());
        QCOMPARE(listRequests(), 2);

        // Polls every 120 s while visible, none while hidden.
        m_clock->advance(std::chrono::seconds(120));
        QVERIFY(QTest::qWaitFor([this] { return listRequests() == 3; }, 5000));
        QVERIFY(settle());
        m_store->setVisible(false);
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
        ScheduleStore store({ m_clock.get(), m_bus.get(), [] { return false; }, [] { return zone; } });
        store.setVisible(true);
        QVERIFY(store.events().isEmpty());
        QVERIFY(!store.errorMessage());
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
        QVERIFY(server().waitForStalled());
        m_store->moveDay(1);
        QVERIFY(QTest::qWaitFor([this] { return m_store->refreshTick() == 1; }, 5000));
        QCOMPARE(m_store->events().front().id, u"tomorrow"_s);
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
        m_store->moveDay(2);
        QVERIFY(server().waitForStalled());
        QVERIFY(m_store->isLoading());
        m_store->reset();
        server().releaseStalled();
        QVERIFY(settle());
        QVERIFY(!m_store->errorMessage());
        QVERIFY(!m_store->isPolling());
        QCOMPARE(m_store->day(), QDateTime(QDate(2026, 7, 1), QTime(0, 0), zone));
    }

    void failedLoadKeepsEvents()
    {
        server().on("GET", eventsPath)
            .reply(FakeHttpResponse::json(listJson({ eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s) })))
            .reply(FakeHttpResponse::json("{}", 403))
            .reply(FakeHttpResponse::json("{\"items\":[]}"));
        m_store->reload(true);
        QVERIFY(settle());
        m_store->reload(true);
        QVERIFY(settle());
        QCOMPARE(m_store->events().size(), 1);
        QVERIFY(m_store->errorMessage());
        m_store->reload(true);
        QVERIFY(settle());
        QVERIFY(!m_store->errorMessage());
        QVERIFY(m_store->events().isEmpty());
    }

    void writes()
    {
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
        server().on("PATCH", eventsPath + u"/a"_s).reply(FakeHttpResponse::json(accepted)).reply(FakeHttpResponse::json("not json"));
        QCOMPARE(await(m_store->respond(m_store->events().front(), Attendee::Reply::accepted)), std::nullopt);
        const RecordedRequest patch = server().lastRequest();
        QCOMPARE(patch.query.queryItemValue(u"sendUpdates"_s), u"all"_s);
        QCOMPARE(patch.json().object().value(u"attendees"_s).toArray().size(), 2);
        QCOMPARE(m_store->events().front().attendees.front().reply, Attendee::Reply::accepted);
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
        server().on("DELETE", eventsPath + u"/a"_s).reply(FakeHttpResponse::json("{}", 500));
        const int loads = listRequests();
        const int tick = m_store->refreshTick();
        QCOMPARE(await(m_store->deleteEvent(u"b"_s)), std::nullopt);
        QCOMPARE(m_store->events().size(), 1);
        QCOMPARE(m_store->refreshTick(), tick);
        QVERIFY(await(m_store->deleteEvent(u"a"_s)).has_value());
        QCOMPARE(m_store->events().size(), 1);
        QCOMPARE(listRequests(), loads);
    }

    void modelGuardCountsWritesInFlight()
    {
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(listJson({
            eventJson(u"a"_s, u"2026-07-01T09:00:00+02:00"_s, u"2026-07-01T10:00:00+02:00"_s),
            eventJson(u"b"_s, u"2026-07-01T11:00:00+02:00"_s, u"2026-07-01T12:00:00+02:00"_s) })));
        m_store->reload(true);
        QVERIFY(settle());
        ScheduleDockModel model(*m_store, m_clock.get());
        server().on("DELETE", eventsPath + u"/a"_s).reply(FakeHttpResponse::json("", 204));
        server().on("DELETE", eventsPath + u"/b"_s).reply(FakeHttpResponse::json("{}").withStallAfterChunks(0));
        model.toggleSelection(u"b"_s);
        model.deleteSelected();
        QVERIFY(server().waitForStalled());
        model.toggleSelection(u"a"_s);
        model.deleteSelected();
        QCOMPARE(model.writesInFlight(), 2);
        QVERIFY(QTest::qWaitFor([&] { return m_store->events().size() == 1; }, 5000));
        // The first completion leaves the guard up while the other write still runs.
        QVERIFY(model.writing());
        server().releaseStalled();
        QVERIFY(QTest::qWaitFor([&] { return !model.writing(); }, 5000));
        QVERIFY(m_store->events().isEmpty());

        // Navigation clears the selection; with no overlay open Escape hides the dock.
        model.toggleSelection(u"x"_s);
        QVERIFY(!model.escape());
        model.nextDay();
        QVERIFY(model.selectedEventID().isEmpty());
        QCOMPARE(model.dayTitle(), u"Tomorrow"_s);
        QVERIFY(settle());
    }
};

QTEST_GUILESS_MAIN(ScheduleStoreTest)
#include "schedulestoretest.moc"
