/*
 * Checks how the updater's status moves through events on its bridge, through a check the user
 * asks for and without any feed, along with the titles made from a status and the feed addresses
 * accepted. Bridge events are called directly and act at once, with no network. A user's check
 * reads a feed from a local HTTP server and ends only after the answer has come through the event
 * loop, so those tests wait before they compare. Each run of a test gets a new server, which keeps
 * request counts separate.
 */
#include "app/UpdaterManager.h"
#include "app/UpdateFeed.h"
#include "support/FakeHttpServer.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Lets the function type be stored in a QVariant, which test data columns need. The macro has to
// stand outside any namespace and before the first use; the alias Event names the same type and is
// covered by it.
Q_DECLARE_METATYPE(std::function<void(UpdaterBridge &)>)

namespace {

using Event = std::function<void(UpdaterBridge &)>;
// The two versions differ, so the text shown joins them as "1.4 (212)".
const UpdateItem item { u"1.4"_s, u"212"_s };

} // namespace

class UpdaterManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
    }
    void cleanup() { m_server.reset(); }

    void bridgeEvents_data()
    {
        QTest::addColumn<UpdateStatus>("before");
        QTest::addColumn<Event>("event");
        QTest::addColumn<UpdateStatus>("after");
        const Event found = [](UpdaterBridge &b) { b.didFindValidUpdate(item); };
        const Event notFound = [](UpdaterBridge &b) { b.didNotFindUpdate(); };
        const Event aborted = [](UpdaterBridge &b) { b.didAbortWithError(); };
        // The first argument tells whether the updater shows the update itself; with true the
        // status stays as it was. The last one separates an update still to be downloaded, 0 here,
        // from a downloaded one, 2, which leads to ready instead of available.
        const Event showNotDownloaded = [](UpdaterBridge &b) { b.willHandleShowingUpdate(false, item, 0); };
        const Event showDownloaded = [](UpdaterBridge &b) { b.willHandleShowingUpdate(false, item, 2); };
        const Event shownByUpdater = [](UpdaterBridge &b) { b.willHandleShowingUpdate(true, item, 2); };
        const Event finish = [](UpdaterBridge &b) { b.willFinishUpdateSession(); };
        const auto available = UpdateStatus::available(u"1.4 (212)"_s);
        const auto ready = UpdateStatus::readyToInstall(u"1.4 (212)"_s);

        QTest::newRow("found while checking") << UpdateStatus::checking() << found << available;
        // A newly found update takes over even from one that is ready to install, so the status
        // steps back to available.
        QTest::newRow("found replaces ready") << ready << found << available;
        // Finding nothing and aborting reset the status only while it is checking. An update
        // already waiting survives both, as the rows after this one show.
        QTest::newRow("nothing found ends checking") << UpdateStatus::checking() << notFound << UpdateStatus::idle();
        QTest::newRow("nothing found keeps available") << available << notFound << available;
        QTest::newRow("abort ends checking") << UpdateStatus::checking() << aborted << UpdateStatus::idle();
        QTest::newRow("abort keeps ready") << ready << aborted << ready;
        QTest::newRow("left to the app, not downloaded") << UpdateStatus::idle() << showNotDownloaded << available;
        QTest::newRow("left to the app, downloaded") << available << showDownloaded << ready;
        QTest::newRow("shown by the updater itself") << UpdateStatus::idle() << shownByUpdater << UpdateStatus::idle();
        // The end of a session clears the status whatever it was, even an update that was ready.
        QTest::newRow("session ends") << ready << finish << UpdateStatus::idle();
    }
    void bridgeEvents()
    {
        QFETCH(UpdateStatus, before);
        QFETCH(Event, event);
        QFETCH(UpdateStatus, after);
        UpdaterManager manager(QUrl(), u"1.0"_s);
        manager.setStatus(before);
        event(manager.bridge());
        QCOMPARE(manager.status(), after);
    }

    void bridgeOutlivesManager()
    {
        auto manager = std::make_unique<UpdaterManager>(QUrl(), u"1.0"_s);
        // A copy is kept because the reference would dangle once the manager is gone. The copy's
        // `manager` becomes null with the manager's destruction, which is how an event arriving
        // later knows that there is nothing to update.
        UpdaterBridge bridge = manager->bridge();
        manager.reset();
        bridge.didFindValidUpdate(item); // does nothing, does not crash
        QVERIFY(!bridge.manager);
    }

    void menuTitles_data()
    {
        QTest::addColumn<UpdateStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hasUpdate");
        QTest::newRow("ready") << UpdateStatus::readyToInstall(updateVersionText(item))
                               << u"Install Update 1.4 (212) & Relaunch"_s << true;
        // Equal versions are named once: "2.0", not "2.0 (2.0)".
        QTest::newRow("available, equal versions")
            << UpdateStatus::available(updateVersionText({ u"2.0"_s, u"2.0"_s })) << u"Update to 2.0\u2026"_s << true;
        QTest::newRow("idle") << UpdateStatus::idle() << QString() << false;
        QTest::newRow("checking") << UpdateStatus::checking() << QString() << false;
    }
    void menuTitles()
    {
        QFETCH(UpdateStatus, status);
        QFETCH(QString, title);
        QFETCH(bool, hasUpdate);
        QCOMPARE(status.menuTitle(), title);
        QCOMPARE(status.hasUpdate(), hasUpdate);
    }

    void feedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("empty: updates unavailable") << QString() << false;
        QTest::newRow("https") << u"https://updates.example.com/feed.json"_s << true;
        // Plain http is refused for other hosts and accepted for the loopback address in the next
        // row, which is also what lets the tests use their local server.
        QTest::newRow("plain http elsewhere") << u"http://updates.example.com/feed.json"_s << false;
        QTest::newRow("plain http to loopback") << u"http://127.0.0.1:8123/feed.json"_s << true;
        QTest::newRow("file") << u"file:///tmp/feed.json"_s << false;
    }
    void feedAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QCOMPARE(UpdateFeed::isUsableAddress(QUrl(address)), usable);
    }

    void userCheck_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<UpdateStatus>("result");
        // The running version in these rows is 1.3. The feed's "version" is what gets compared;
        // "displayVersion" only leads the text, giving "1.4 (1.4.2)".
        QTest::newRow("newer version") << R"({"version":"1.4.2","displayVersion":"1.4"})"_ba << 200
                                       << UpdateStatus::available(u"1.4 (1.4.2)"_s);
        QTest::newRow("newer, no display version")
            << R"({"version":"2.0"})"_ba << 200 << UpdateStatus::available(u"2.0"_s);
        // "1.3.0" counts as equal to the running "1.3", so a trailing zero doesn't make an update.
        QTest::newRow("same version") << R"({"version":"1.3.0"})"_ba << 200 << UpdateStatus::idle();
        QTest::newRow("older version") << R"({"version":"1.2.9"})"_ba << 200 << UpdateStatus::idle();
        QTest::newRow("not a version") << R"({"version":"soon"})"_ba << 200 << UpdateStatus::idle();
        QTest::newRow("not JSON") << "<rss/>"_ba << 200 << UpdateStatus::idle();
        // 9.0 would be newer than 1.3, so ending at idle shows that the body of a failed answer
        // isn't used.
        QTest::newRow("server error") << R"({"version":"9.0"})"_ba << 500 << UpdateStatus::idle();
    }
    void userCheck()
    {
        QFETCH(QByteArray, feed);
        QFETCH(int, httpStatus);
        QFETCH(UpdateStatus, result);
        m_server->on("GET", u"/feed.json"_s).reply(FakeHttpResponse::json(feed, httpStatus));
        UpdaterManager manager(m_server->url(u"/feed.json"_s), u"1.3"_s);
        QTRY_VERIFY(manager.canCheckForUpdates());
        QSignalSpy changes(&manager, &UpdaterManager::statusChanged);

        manager.checkForUpdates();
        QCOMPARE(manager.status(), UpdateStatus::checking());
        QTRY_COMPARE(manager.status(), result);
        // One change to checking and one to the result. Rows that end at idle have two as well,
        // since they pass through checking.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(m_server->requests().size(), 1);
        QTRY_VERIFY(manager.canCheckForUpdates());
    }

    void checkWhileAvailableAsksAgain()
    {
        m_server->on("GET", u"/feed.json"_s).reply(FakeHttpResponse::json(R"({"version":"1.4"})"_ba));
        UpdaterManager manager(m_server->url(u"/feed.json"_s), u"1.3"_s);
        // Set before the spy exists, so this change isn't counted.
        manager.setStatus(UpdateStatus::available(u"1.4"_s));
        QSignalSpy changes(&manager, &UpdaterManager::statusChanged);
        manager.checkForUpdates();
        // The status doesn't turn to checking here, which would take the waiting update out of the
        // menu during the check.
        QCOMPARE(manager.status(), UpdateStatus::available(u"1.4"_s));
        QVERIFY(m_server->waitForRequests(1));
        // The request's arrival at the server doesn't mean that the answer was handled; being able
        // to check again does, and only then is the status worth comparing.
        QTRY_VERIFY(manager.canCheckForUpdates());
        QCOMPARE(manager.status(), UpdateStatus::available(u"1.4"_s));
        // Finding the same version again is no change and isn't announced.
        QCOMPARE(changes.size(), 0);
    }

    void withoutFeedUpdatesAreUnavailable()
    {
        UpdaterManager manager(QUrl(), u"1.3"_s);
        QSignalSpy changes(&manager, &UpdaterManager::statusChanged);
        manager.checkForUpdates();
        QCOMPARE(manager.status(), UpdateStatus::idle()); // checking, then at once idle
        // Both changes are announced within the call, without the event loop, as there is no
        // answer to wait for.
        QCOMPARE(changes.size(), 2);
        QVERIFY(!manager.canCheckForUpdates());
        QCOMPARE(m_server->requests().size(), 0);
    }

private:
    std::unique_ptr<FakeHttpServer> m_server;
};

QTEST_MAIN(UpdaterManagerTest)
#include "updatermanagertest.moc"
