// The settings' GitHub connection: device sign-in against a local fake web host with a manual
// clock, a pasted token, Disconnect and the folder settings, with the token in the test keyring.
#include "integrations/github/GitHubConnection.h"
#include "integrations/github/GitHubOAuth.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "settings/ui/SettingsView.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"
#include "support/TestSessionGuard.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// The interval of 5 is the figure the tests depend on: they advance the manual clock by 5 seconds
// to release one poll. The user code and the verification address come back in the checks on what
// was copied and opened.
const QByteArray deviceCode = "{\"user_code\":\"ABCD-1234\",\"device_code\":\"dev-1\","
                              "\"verification_uri\":\"https://github.example/login/device\",\"interval\":5,"
                              "\"expires_in\":900}";

} // namespace

// Qt Test runs all slots on one object, so members outlive a single test, as do the keyring and
// Settings::shared(). init() therefore resets them before each test, and a test keeps its
// connection in a local variable that is gone before cleanup() runs.
class GitHubConnectionTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;

private:
    // Declared before the two overrides, so it is destroyed after them.
    FakeHttpServer m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_web;
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    ManualClock m_clock;
    std::unique_ptr<GitHubWorkFeed> m_feed;
    QStringList m_copied;
    QList<QUrl> m_opened;
    QStringList m_loginsAsked;

    // Call only after init() has built m_feed. The connection receives plain pointers to the clock
    // and the feed, and callbacks that capture this, so it must not outlive the test that made it.
    std::unique_ptr<GitHubConnection> makeConnection()
    {
        GitHubConnection::Dependencies deps;
        deps.settings = &Settings::shared();
        deps.clock = &m_clock;
        deps.feed = m_feed.get();
        deps.clientId = [] { return u"client-1"_s; };
        deps.openURL = [this](const QUrl &url) { m_opened.append(url); };
        deps.copyText = [this](const QString &text) { m_copied.append(text); };
        // Answers "octo" for whatever token it gets, without a request, and records the token so a
        // test can check which one was looked up.
        deps.refreshLogin = [this](QString token) -> QCoro::Task<std::optional<QString>> {
            m_loginsAsked.append(token);
            co_return std::optional(u"octo"_s);
        };
        return std::make_unique<GitHubConnection>(deps);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A keyring of this program's own: tests beside it empty the shared test keyring.
        const QString keyringFailure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        // A failure here returns at once, and Qt Test then skips the test slots, so none of them
        // runs without the private keyring.
        QVERIFY2(keyringFailure.isEmpty(), qPrintable(keyringFailure));
        m_keyring.useForThisProcess();
        QVERIFY(m_server.start());
        // The server must already be started when its base URL is read. Both endpoints lead to the
        // same server, so sign-in and API routes share one table.
        m_web = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubWeb, m_server.baseUrl());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, m_server.baseUrl());
    }
    void init()
    {
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        GitHubOAuth::keepLogin(Settings::shared(), QString());
        Settings::shared().remove(SettingsKeys::githubExtraScanRoots.name);
        Settings::shared().remove(SettingsKeys::githubCloneDirectory.name);
        Settings::shared().remove(SettingsKeys::workDockGitHubRepo);
        m_server.clearRoutes();
        m_server.clearRequests();
        // Has to follow clearRoutes(), which would drop it. It gives each test an empty repository
        // list.
        m_server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json("[]"));
        m_feed = std::make_unique<GitHubWorkFeed>(GitHubWorkFeed::Dependencies { &Settings::shared(), &m_clock, nullptr, {} });
        m_copied.clear();
        m_opened.clear();
        m_loginsAsked.clear();
    }
    void cleanup()
    {
        // The feed's reads end before the next test replaces it.
        QTRY_VERIFY(!m_feed->isBusy());
    }
    void cleanupTestCase()
    {
        // cleanupTestCase() runs even if initTestCase() failed, so the delete depends on the
        // secrets really being private.
        if (TestSessionGuard::secretsArePrivate())
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        GitHubOAuth::keepLogin(Settings::shared(), QString());
    }

    void deviceSignInStoresTheTokenAndTheLogin()
    {
        m_server.on("POST", u"/login/device/code"_s).reply(FakeHttpResponse::json(deviceCode));
        m_server.on("POST", u"/login/oauth/access_token"_s)
            .reply(FakeHttpResponse::json("{\"access_token\":\"gho_signed\",\"token_type\":\"bearer\"}"));
        auto connection = makeConnection();
        QVERIFY(connection->offersDeviceSignIn());
        connection->connectGitHub();
        // Checked before the event loop runs again, so the server's reply cannot have moved the
        // phase on yet.
        QCOMPARE(connection->phase(), GitHubConnection::Phase::requesting);
        QTRY_COMPARE(connection->phase(), GitHubConnection::Phase::awaitingApproval);
        QCOMPARE(connection->userCode(), u"ABCD-1234"_s);
        QCOMPARE(m_copied, QStringList { u"ABCD-1234"_s });
        QCOMPARE(m_opened, QList<QUrl> { QUrl(u"https://github.example/login/device"_s) });
        // The first poll waits the interval on the clock.
        QTRY_COMPARE(m_clock.pendingSleepers(), 1);
        // Advancing is useful only once the poll is sleeping. Earlier, the time would pass with
        // nobody waiting, and the poll would then wait for another 5 seconds that never come.
        m_clock.advance(std::chrono::seconds(5));
        QTRY_VERIFY(connection->isConnected());
        QCOMPARE(connection->phase(), GitHubConnection::Phase::idle);
        QCOMPARE(KeychainStore::readString(KeychainStore::githubTokenItem), std::optional(u"gho_signed"_s));
        QVERIFY(m_feed->isConnected());
        QTRY_COMPARE(GitHubOAuth::loginOf(Settings::shared()), u"octo"_s);
    }

    void cancellingStopsThePollAndAFailureShows()
    {
        m_server.on("POST", u"/login/device/code"_s).reply(FakeHttpResponse::json(deviceCode));
        // In place from the start, so a poll that survived the cancel would reach a real route and
        // be recorded.
        m_server.on("POST", u"/login/oauth/access_token"_s)
            .reply(FakeHttpResponse::json("{\"error\":\"access_denied\"}"));
        auto connection = makeConnection();
        connection->connectGitHub();
        QTRY_COMPARE(connection->phase(), GitHubConnection::Phase::awaitingApproval);
        QTRY_COMPARE(m_clock.pendingSleepers(), 1);
        connection->cancelGitHubConnect();
        QCOMPARE(connection->phase(), GitHubConnection::Phase::idle);
        // The cancelled wait must leave the clock first; otherwise the later check for one sleeper
        // could count the old poll instead of the new one.
        QTRY_COMPARE(m_clock.pendingSleepers(), 0);
        // Ten seconds is twice the interval, enough to release a leftover poll, and the short real
        // wait gives its request time to arrive.
        m_clock.advance(std::chrono::seconds(10));
        QTest::qWait(50);
        // Must come before the second connect, whose poll does go to this address.
        for (const RecordedRequest &sent : m_server.requests())
            QVERIFY(!sent.target.startsWith("/login/oauth")); // no poll after Cancel
        QVERIFY(!connection->isConnected());

        connection->connectGitHub();
        QTRY_COMPARE(m_clock.pendingSleepers(), 1);
        m_clock.advance(std::chrono::seconds(5));
        QTRY_COMPARE(connection->phase(), GitHubConnection::Phase::failed);
        QCOMPARE(connection->failureMessage(), u"GitHub authorization was declined \u2014 nothing was connected."_s);
        QVERIFY(!KeychainStore::readString(KeychainStore::githubTokenItem));
    }

    void aPastedTokenIsTrimmedAndDisconnectRemovesIt()
    {
        auto connection = makeConnection();
        // Trimming leaves nothing of a blank draft, so saving it stores no token. The later draft,
        // "  ghp_pasted\n", becomes "ghp_pasted".
        connection->setTokenDraft(u"   "_s);
        connection->saveGitHubToken();
        QVERIFY(!connection->isConnected());
        connection->setShowTokenEntry(true);
        connection->setTokenDraft(u"  ghp_pasted\n"_s);
        connection->saveGitHubToken();
        QCOMPARE(connection->token(), u"ghp_pasted"_s);
        QCOMPARE(connection->tokenDraft(), QString());
        QVERIFY(!connection->showTokenEntry());
        QCOMPARE(KeychainStore::readString(KeychainStore::githubTokenItem), std::optional(u"ghp_pasted"_s));
        QVERIFY(m_feed->isConnected());
        // Exactly one lookup, with the trimmed token: the blank attempt caused none.
        QTRY_COMPARE(m_loginsAsked, QStringList { u"ghp_pasted"_s });
        QTRY_COMPARE(GitHubOAuth::loginOf(Settings::shared()), u"octo"_s);

        // Added before disconnecting, so that the last check can show that Disconnect removes the
        // token and login but keeps the scan folders.
        connection->addScanRoot(u"/srv/code"_s);
        connection->disconnectGitHub();
        QVERIFY(!connection->isConnected());
        QVERIFY(!KeychainStore::readString(KeychainStore::githubTokenItem));
        QCOMPARE(GitHubOAuth::loginOf(Settings::shared()), QString());
        QVERIFY(!m_feed->isConnected());
        QCOMPARE(connection->extraScanRoots(), QStringList { u"/srv/code"_s });
    }

    void theSettingsViewFollowsTheSection()
    {
        SettingsView::Services services;
        services.clock = &m_clock;
        // Returns no login, so saving a token in this test needs no lookup over the network.
        services.refreshGitHubLogin = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        SettingsView view(services);
        GitHubConnection *connection = view.githubConnection();
        QVERIFY(connection);
        QCOMPARE(view.github(), connection);
        QVERIFY(view.githubToken().isEmpty());
        connection->setTokenDraft(u"ghp_view"_s);
        connection->saveGitHubToken();
        QCOMPARE(view.githubToken(), u"ghp_view"_s);
        connection->disconnectGitHub();
        QVERIFY(view.githubToken().isEmpty());
        // The view's connection works with the shared feed, while cleanup() waits only for m_feed,
        // so this wait is needed here.
        QTRY_VERIFY(!GitHubWorkFeed::shared().isBusy());
    }

    void folderSettings()
    {
        auto connection = makeConnection();
        QCOMPARE(connection->cloneFolderDisplayPath(), u"~/Developer"_s);
        QCOMPARE(connection->scanRootsSummary(),
            u"Clone folder plus the usual places (Developer, Projects, code, Desktop\u2026)"_s);
        connection->setCloneFolder(QUrl::fromLocalFile(QDir::homePath() + u"/src/"_s).toString());
        QCOMPARE(Settings::shared().value(SettingsKeys::githubCloneDirectory), QDir::homePath() + u"/src"_s);
        QCOMPARE(connection->cloneFolderDisplayPath(), u"~/src"_s);
        connection->addScanRoot(QDir::homePath() + u"/work"_s);
        // The repeated folder is ignored, so three calls leave two entries, in the order they were
        // added.
        connection->addScanRoot(QDir::homePath() + u"/work"_s);
        connection->addScanRoot(u"/srv/code"_s);
        QCOMPARE(Settings::shared().value(SettingsKeys::githubExtraScanRoots),
            (QStringList { QDir::homePath() + u"/work"_s, u"/srv/code"_s }));
        QCOMPARE(connection->scanRootsSummary(), u"~/work, /srv/code"_s);
        connection->clearScanRoots();
        // Clearing removes the key itself instead of storing an empty list.
        QVERIFY(!Settings::shared().contains(SettingsKeys::githubExtraScanRoots));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed, even for the SettingsView
// test.
QTEST_GUILESS_MAIN(GitHubConnectionTest)
#include "githubconnectiontest.moc"
