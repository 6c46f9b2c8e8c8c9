// The Linear connection record in the user defaults, and the two ways the settings connect
// Linear (the browser sign-in through the account backend, a pasted personal key), against local
// stand-ins and a real keyring that can be locked.
// test-timeout: 180
#include "integrations/linear/LinearConnection.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearOAuth.h"
#include "integrations/linear/LinearWorkspace.h"
#include "platform/PrivateKeyring.h"
#include "settings/SettingsTexts.h"
#include "support/AccountTestFixture.h"

#include "linear/LinearFakes.h"
#include "linear/LinearTestDriving.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString tokenItem = QString(KeychainStore::linearTokenItem);

QJsonObject viewerData()
{
    return QJsonDocument::fromJson(
        "{\"viewer\":{\"id\":\"u-ada\",\"name\":\"Ada\"},\"organization\":{\"name\":\"Acme\",\"urlKey\":\"acme\"}}")
        .object();
}

} // namespace

class LinearConnectionTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<LinearWorkspace> m_workspace;
    std::unique_ptr<AccountTestFixture> m_account;
    std::unique_ptr<FakeLinearOAuth> m_oauth;
    std::unique_ptr<FakeLinear> m_linear;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    QList<QUrl> m_opened;
    int m_feedRefreshes = 0;
    int m_feedResets = 0;

    ManualClock &clock() { return *m_account->clock; }

    std::unique_ptr<LinearConnection> makeConnection(bool signInOffered = true)
    {
        LinearConnection::Dependencies deps;
        deps.workspace = m_workspace.get();
        deps.openURL = [this](const QUrl &url) { m_opened.append(url); };
        deps.signInConfigured = [signInOffered] { return signInOffered; };
        return std::make_unique<LinearConnection>(std::move(deps));
    }

    void remakeWorkspace()
    {
        m_workspace = std::make_unique<LinearWorkspace>(m_settings.get());
        m_workspace->setFeedHooks({ [this](bool force) { m_feedRefreshes += force ? 1 : 0; }, [this] { ++m_feedResets; } });
    }

    bool driveIdle(LinearConnection &connection, std::chrono::milliseconds step = 50ms)
    {
        return drive([](LinearConnection *c) -> QCoro::Task<int> {
            co_await c->idle();
            co_return 0;
        }(&connection), clock(), step).ended;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init()
    {
        QFile::remove(m_dir.filePath(u"settings.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings.json"_s));
        m_feedRefreshes = 0;
        m_feedResets = 0;
        m_opened.clear();
        remakeWorkspace();
        m_account = std::make_unique<AccountTestFixture>();
        QVERIFY(m_account->start());
        m_account->signIn(36000);
        m_oauth = std::make_unique<FakeLinearOAuth>(*m_account->backend);
        m_linear = std::make_unique<FakeLinear>();
        QVERIFY(m_linear->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::linear, m_linear->server.baseUrl());
        LinearClient::setClock(&clock());
        LinearOAuth::setServices(m_account->auth.get(), &clock());
    }

    void cleanup()
    {
        QVERIFY(m_keyring.unlockDefaultCollection());
        LinearClient::setClock(nullptr);
        LinearOAuth::setServices(nullptr, nullptr);
        m_endpoint.reset();
        m_linear.reset();
        m_oauth.reset();
        m_account->stop();
        m_account.reset();
        m_workspace.reset();
        m_settings.reset();
    }

    void theRecordLivesInTheDefaults()
    {
        QVERIFY(!m_workspace->isConnected());
        m_settings->setStoredValue(SettingsKeys::linearOrganizationName, u"Acme"_s);
        remakeWorkspace();
        QVERIFY(m_workspace->isConnected());
        QCOMPARE(m_workspace->userID(), std::nullopt);

        QSignalSpy changed(m_workspace.get(), &LinearWorkspace::changed);
        m_workspace->update({ u"u1"_s, u"Ada"_s, u"your workspace"_s, QString() });
        m_workspace->update({ u"u2"_s, u"Bo"_s, u"Beta"_s, u"beta"_s });
        QCOMPARE(changed.size(), 2);
        QCOMPARE(m_feedRefreshes, 2);
        remakeWorkspace();
        QCOMPARE(m_workspace->organizationName(), std::optional(u"Beta"_s));
        QCOMPARE(m_workspace->userID(), std::optional(u"u2"_s));
        QCOMPARE(m_workspace->urlKey(), std::optional(u"beta"_s));

        KeychainStore::saveLinearAccount(u"lin_api_k"_s);
        m_workspace->disconnect();
        m_workspace->disconnect(); // not connected: still clears, without error
        QCOMPARE(m_feedResets, 2);
        QCOMPARE(KeychainStore::loadLinearAccount(), std::nullopt);
        for (const QString &key : { SettingsKeys::linearOrganizationName, SettingsKeys::linearUserName,
                 SettingsKeys::linearUserID, SettingsKeys::linearURLKey })
            QVERIFY(!m_settings->contains(key));
        remakeWorkspace();
        QVERIFY(!m_workspace->isConnected());
    }

    void aPastedKeyIsVerifiedThenKept()
    {
        m_linear->onData(u"QuorvelViewer"_s, viewerData());
        auto connection = makeConnection();
        connection->setKeyDraft(u"  lin_api_secret \n"_s);
        connection->saveLinearKey();
        QCOMPARE(connection->keyStatus(), LinearConnection::KeyStatus::validating);
        QVERIFY(driveIdle(*connection));
        QCOMPARE(connection->keyStatus(), LinearConnection::KeyStatus::valid);
        QCOMPARE(connection->keyDraft(), QString());
        QCOMPARE(m_workspace->organizationName(), std::optional(u"Acme"_s));
        QCOMPARE(m_linear->server.lastRequest().header("Authorization"), "lin_api_secret"_ba);
        const auto stored = KeychainStore::loadLinearAccount();
        QCOMPARE(stored->accessToken, u"lin_api_secret"_s);
        QCOMPARE(stored->refreshToken, std::nullopt);
    }

    // A failed connect leaves the credential that was there before it.
    void aRefusedKeyLeavesTheOldCredential()
    {
        QVERIFY(KeychainStore::save(KeychainStore::LinearAccount { u"oauth-old"_s, u"r-old"_s, std::nullopt }.toJson(), tokenItem));
        m_linear->on(u"QuorvelViewer"_s, { FakeLinear::json("{}", 401) });
        auto connection = makeConnection();
        connection->setKeyDraft(u"lin_api_wrong"_s);
        connection->saveLinearKey();
        QVERIFY(driveIdle(*connection));
        QCOMPARE(connection->keyStatus(), LinearConnection::KeyStatus::invalid);
        QCOMPARE(connection->keyFailure(),
            u"Linear rejected the credentials. Reconnect Linear in Settings › Integrations."_s);
        QCOMPARE(KeychainStore::loadLinearAccount()->accessToken, u"oauth-old"_s);
        QVERIFY(!m_workspace->isConnected());
    }

    void keysThatCannotBeSentOrSavedAreRefused()
    {
        auto connection = makeConnection();
        connection->setKeyDraft(u"lin_api_a\rb"_s);
        connection->saveLinearKey();
        QVERIFY(driveIdle(*connection));
        QCOMPARE(connection->keyStatus(), LinearConnection::KeyStatus::invalid);
        QCOMPARE(m_linear->server.requests().size(), 0);
        QCOMPARE(KeychainStore::loadLinearAccount(), std::nullopt);

        QVERIFY(m_keyring.lockDefaultCollection());
        connection->setKeyDraft(u"lin_api_fine"_s);
        connection->saveLinearKey();
        QVERIFY(driveIdle(*connection));
        QCOMPARE(connection->keyFailure(), SettingsTexts::keySaveFailure());
        QCOMPARE(m_linear->server.requests().size(), 0);

        connection->setKeyDraft(u"   "_s);
        connection->saveLinearKey();
        QCOMPARE(connection->keyStatus(), LinearConnection::KeyStatus::invalid); // nothing happened
    }

    void theBrowserSignInConnects()
    {
        m_oauth->start = FakeLinearOAuth::json("{\"state\":\"st-1\",\"authorize_url\":\"https://linear.app/oauth/authorize?s=1\"}");
        m_oauth->pollAnswers = { FakeLinearOAuth::json("{\"status\":\"pending\"}"),
            FakeLinearOAuth::json("{\"status\":\"ready\",\"payload\":{\"access_token\":\"oauth-a\",\"refresh_token\":\"oauth-r\",\"expires_in\":7200}}") };
        m_linear->onData(u"QuorvelViewer"_s, viewerData());
        auto connection = makeConnection();
        connection->connectLinear();
        QCOMPARE(connection->phase(), LinearConnection::Phase::waiting);
        QVERIFY(driveIdle(*connection));
        QCOMPARE(connection->phase(), LinearConnection::Phase::idle);
        QCOMPARE(m_opened, QList<QUrl> { QUrl(u"https://linear.app/oauth/authorize?s=1"_s) });
        QCOMPARE(m_workspace->userName(), std::optional(u"Ada"_s));
        QCOMPARE(m_linear->server.lastRequest().header("Authorization"), "Bearer oauth-a"_ba);
        const auto stored = KeychainStore::loadLinearAccount();
        QCOMPARE(stored->refreshToken, std::optional(u"oauth-r"_s));
        QVERIFY(stored->expiresAt && clock().wallNow().secsTo(*stored->expiresAt) > 7000);

        connection->setShowKeyEntry(true);
        connection->disconnectLinear();
        QVERIFY(!connection->isConnected());
        QVERIFY(!connection->showKeyEntry());
        QCOMPARE(KeychainStore::loadLinearAccount(), std::nullopt);
    }

    void aFailedSignInKeepsWhatWasThere_data()
    {
        QTest::addColumn<QByteArray>("poll");
        QTest::addColumn<int>("viewerStatus");
        QTest::addColumn<QString>("failure");
        QTest::newRow("declined") << "{\"status\":\"error\",\"error\":\"access_denied\"}"_ba << 200
                                  << u"Linear authorization was declined — nothing was connected."_s;
        QTest::newRow("viewer refused") << "{\"status\":\"ready\",\"payload\":{\"access_token\":\"lin_api_x\"}}"_ba << 401
                                        << u"Linear rejected the credentials. Reconnect Linear in Settings › Integrations."_s;
    }
    void aFailedSignInKeepsWhatWasThere()
    {
        QFETCH(QByteArray, poll);
        QFETCH(int, viewerStatus);
        QFETCH(QString, failure);
        KeychainStore::saveLinearAccount(u"lin_api_before"_s);
        m_oauth->start = FakeLinearOAuth::json("{\"state\":\"s\",\"authorize_url\":\"https://linear.app/a\"}");
        m_oauth->pollAnswers = { FakeLinearOAuth::json(poll) };
        m_linear->on(u"QuorvelViewer"_s, { FakeLinear::json("{}", viewerStatus) });
        auto connection = makeConnection();
        connection->connectLinear();
        QVERIFY(driveIdle(*connection));
        QCOMPARE(connection->phase(), LinearConnection::Phase::failed);
        QCOMPARE(connection->signInFailure(), failure);
        QCOMPARE(KeychainStore::loadLinearAccount()->accessToken, u"lin_api_before"_s);
        QVERIFY(!m_workspace->isConnected());
    }

    void cancellingTheSignInReturnsToIdle()
    {
        m_oauth->start = FakeLinearOAuth::json("{\"state\":\"s\",\"authorize_url\":\"https://linear.app/a\"}");
        auto connection = makeConnection();
        connection->connectLinear();
        QTRY_VERIFY(m_oauth->polls >= 0 && !m_opened.isEmpty());
        connection->cancelLinearConnect();
        QVERIFY(driveIdle(*connection));
        QCOMPARE(connection->phase(), LinearConnection::Phase::idle);
        QCOMPARE(connection->signInFailure(), QString());

        // Without a configured backend only the key entry is offered.
        auto keyOnly = makeConnection(false);
        QVERIFY(keyOnly->showKeyEntry());
        QVERIFY(!keyOnly->offersSignIn());
    }
};

QTEST_MAIN(LinearConnectionTest)
#include "linearconnectiontest.moc"
