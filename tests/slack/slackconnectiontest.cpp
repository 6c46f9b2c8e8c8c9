// The Slack section's controller end to end: the brokered sign-in through a fake account backend,
// the token checked against a fake Slack, a pasted token, Cancel and Disconnect, and what each
// leaves in the keyring and the connection record.
#include "integrations/slack/SlackConnection.h"

#include "base/settings/Settings.h"
#include "integrations/slack/SlackClient.h"
#include "integrations/slack/SlackOAuth.h"
#include "integrations/slack/SlackWorkspace.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Runs the real connection controller with the account backend, clock, browser and Slack server
// replaced by fakes. The path is sign-in, token, auth.test, then the shared workspace record.
// Since that record and the keyring outlast a test, cleanup() has to disconnect.
class SlackConnectionTest : public QObject {
    Q_OBJECT

private:
    // A keyring of this test's own: the session's keyring is shared with tests running beside it.
    KeyringTesting::PrivateKeyring m_keyring;
    AccountTestFixture m_account;
    FakeHttpServer m_slack;
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    QTemporaryDir m_dir;
    QList<QUrl> m_opened;

    // Starts from the app's own Slack service and swaps only the sign-in parts, so token storage
    // and checking stay real. The lambdas capture this object, so a section must not outlive it.
    std::unique_ptr<ServiceConnection> connection()
    {
        ServiceConnection::Service service = SlackConnection::service();
        service.signInAvailable = [this] { return SlackOAuth::isConfigured(environment()); };
        service.signIn = [this](std::stop_token stop) -> QCoro::Task<QString> {
            const SlackOAuth::Grant grant = co_await SlackOAuth::signIn(environment(), std::move(stop));
            co_return grant.accessToken;
        };
        auto made = std::make_unique<ServiceConnection>(std::move(service));
        // The section follows the shared workspace through this signal, so a change of identity
        // refreshes what it shows.
        QObject::connect(&SlackWorkspace::shared(), &SlackWorkspace::changed, made.get(), &ServiceConnection::refresh);
        return made;
    }
    BrokeredSignIn::Environment environment()
    {
        BrokeredSignIn::Environment environment;
        environment.account = m_account.auth.get();
        environment.clock = m_account.clock.get();
        // No browser opens. The address is recorded, and a test can count how often the user would
        // have been sent there.
        environment.openBrowser = [this](const QUrl &url) { m_opened.append(url); };
        return environment;
    }
    static bool tokenStored() { return KeychainStore::readString(QString(KeychainStore::slackTokenItem)).has_value(); }
    // Moves the sign-in past its first poll. The check on the deadline tells the poll's short
    // sleep from a request's longer time limit; advancing over the latter would time the request
    // out.
    void approveSoon()
    {
        // The first poll goes out 2 s after the browser opened.
        // Only the poll's own sleep is pending then (a request in flight adds its time limit).
        ManualClock &clock = *m_account.clock;
        QTRY_VERIFY_WITH_TIMEOUT(clock.pendingSleepers() == 1
                && *clock.nextDeadline() - clock.now() <= std::chrono::nanoseconds(std::chrono::seconds(5)),
            20000);
        clock.advance(*clock.nextDeadline() - clock.now());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The process is switched to the private keyring before a token is stored, and Settings
        // goes to a temporary file, so the user's own connection is left alone.
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        QVERIFY(m_slack.start());
    }
    void init()
    {
        QVERIFY(m_account.start());
        m_account.signIn(7200);
        m_account.backend->addBrokeredFunction(
            u"slack-oauth"_s, QJsonObject { { u"access_token"_s, u"xoxp-brokered"_s }, { u"team_name"_s, u"Acme"_s } });
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::slack, m_slack.url(u"/api/"_s));
        // The Slack server runs for the whole test case, unlike the account fixture, so routes and
        // requests of the previous test are cleared by hand.
        m_slack.clearRoutes();
        m_slack.clearRequests();
        m_opened.clear();
    }
    void cleanup()
    {
        // Disconnecting comes while the override and the account still stand, before both are
        // taken down.
        SlackWorkspace::shared().disconnect();
        m_api.reset();
        m_account.stop();
    }

    void aBrokeredSignInConnectsAndDisconnectForgets()
    {
        m_slack.on("GET", u"/api/auth.test"_s)
            .reply(FakeHttpResponse::json("{\"ok\":true,\"user_id\":\"U1\",\"user\":\"ada\",\"team\":\"Acme\"}"_ba));
        auto section = connection();
        QVERIFY(section->offersSignIn());
        section->connectService();
        QCOMPARE(section->phase(), u"awaitingBrowser"_s);
        approveSoon();
        QTRY_VERIFY_WITH_TIMEOUT(section->isConnected(), 20000);
        QCOMPARE(section->phase(), u"idle"_s);
        QCOMPARE(section->connectedName(), u"ada"_s);
        QCOMPARE(m_slack.lastRequest().header("authorization"), "Bearer xoxp-brokered"_ba);
        QCOMPARE(m_opened.size(), 1);

        section->disconnectService();
        QVERIFY(!section->isConnected());
        QVERIFY(!tokenStored());
        QCOMPARE(Settings::shared().storedValue(u"slackUserName"_s), QVariant());
    }

    // Both ways in, brokered and pasted, must leave no token behind when Slack refuses it.
    void aRefusedTokenLeavesNothing()
    {
        m_slack.on("GET", u"/api/auth.test"_s)
            .reply(FakeHttpResponse::json("{\"ok\":false,\"error\":\"invalid_auth\"}"_ba));
        auto section = connection();
        section->connectService();
        approveSoon();
        QTRY_COMPARE_WITH_TIMEOUT(section->phase(), u"failed"_s, 20000);
        QCOMPARE(
            section->failureMessage(), u"Slack rejected the token. Reconnect Slack in Settings \u203A Integrations."_s);
        QVERIFY(!tokenStored());

        section->setShowTokenEntry(true);
        // The spaces around the draft must be trimmed: the header below carries the bare token.
        section->setTokenDraft(u"  xoxp-pasted  "_s);
        section->saveToken();
        QTRY_COMPARE_WITH_TIMEOUT(section->tokenStatus(), u"invalid"_s, 20000);
        QVERIFY(!tokenStored());
        QCOMPARE(m_slack.lastRequest().header("authorization"), "Bearer xoxp-pasted"_ba);
    }

    void cancelWhileCheckingTakesTheTokenBack()
    {
        // The answer is held back 400 ms so that the cancel falls while the check is still in
        // flight.
        m_slack.on("GET", u"/api/auth.test"_s)
            .reply(FakeHttpResponse::json("{\"ok\":true,\"user_id\":\"U1\"}"_ba)
                       .withHeaderDelay(std::chrono::milliseconds(400)));
        auto section = connection();
        section->connectService();
        approveSoon();
        // Waiting for the request proves the check has begun. An earlier cancel would test the
        // sign-in and not the check.
        QVERIFY(m_slack.waitForRequests(1));
        section->cancelConnect();
        QCOMPARE(section->phase(), u"idle"_s);
        QTRY_VERIFY(!tokenStored());
        // 500 ms outlasts the 400 ms delay, so the late success has had time to arrive and must
        // not connect the section.
        QTest::qWait(500);
        QVERIFY(!section->isConnected());
    }

    void aPastedTokenConnects()
    {
        m_slack.on("GET", u"/api/auth.test"_s)
            .reply(FakeHttpResponse::json("{\"ok\":true,\"user_id\":\"U9\",\"user\":\"bob\"}"_ba));
        auto section = connection();
        section->setTokenDraft(u"xoxp-pasted"_s);
        section->saveToken();
        QTRY_VERIFY_WITH_TIMEOUT(section->isConnected(), 20000);
        QCOMPARE(section->tokenDraft(), QString());
        // The check passed: the section's badge reads "Valid" until the view is built again.
        QTRY_COMPARE(section->tokenStatus(), u"valid"_s);
        // The reply names no team, so the workspace gets the client's fallback name.
        QCOMPARE(SlackWorkspace::shared().teamName(), std::optional(u"your workspace"_s));
        QVERIFY(tokenStored());
    }
};

QTEST_MAIN(SlackConnectionTest)
#include "slackconnectiontest.moc"
