// The signed-in session against a fake account backend and a real keyring: storing token
// answers, handing out tokens near expiry, refresh failures, shared refreshes, sign-out.
// test-timeout: 180
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using KeyringTesting::PrivateKeyring;

class AuthSessionTest : public QObject {
    Q_OBJECT

private:
    PrivateKeyring m_keyring;
    AccountTestFixture m_account;

    FakeHttpServer &server() { return m_account.backend->server(); }
    int refreshCount() const { return m_account.backend->count(u"/auth/v1/token"_s, u"refresh_token"_s); }

    // Scripts the next refresh answer: "ok", "down", "stall" or a status with a body.
    void scriptRefresh(const QString &how, int status, const QByteArray &body)
    {
        if (how == u"down"_s)
            server().stop();
        else if (how == u"stall"_s)
            server().on("POST", u"/auth/v1/token"_s).once().reply(FakeHttpResponse::empty(200).withHeaderDelay(1h));
        else if (how == u"status"_s)
            server().on("POST", u"/auth/v1/token"_s).once().reply(FakeHttpResponse::json(body, status));
    }

    // Awaits a task that may need the manual clock moved past the request time limit.
    template <typename T> T finish(QCoro::Task<T> &task, const QString &how)
    {
        if (how == u"stall"_s) {
            if (!server().waitForRequests(1))
                qFatal("the refresh never reached the server");
            m_account.clock->advance(AccountTestFixture::requestTimeout + 1s);
        }
        return QCoro::waitFor(task);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init() { QVERIFY(m_account.start()); }

    void cleanup()
    {
        if (m_keyring.isLocked(m_keyring.defaultCollection()))
            QVERIFY(m_keyring.unlockDefaultCollection());
        m_account.stop();
    }

    void storeSession_data()
    {
        QTest::addColumn<QByteArray>("json"); // "%T" stands for an access token with sub "sub-1"
        QTest::addColumn<QString>("fallbackName"); // empty: none
        QTest::addColumn<qint64>("expiresAfter"); // seconds after now; -1: the absolute instant below
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("storedName"); // "<none>": none

        QTest::newRow("neither expiry: one hour")
            << QByteArray(R"({"access_token":"%T","refresh_token":"r"})") << QString() << qint64(3600)
            << u"typed@example.com"_s << u"sub-1"_s << u"<none>"_s;
        QTest::newRow("expires_in") << QByteArray(R"({"access_token":"%T","expires_in":120})") << QString()
                                    << qint64(120) << u"typed@example.com"_s << u"sub-1"_s << u"<none>"_s;
        QTest::newRow("expires_at wins over expires_in")
            << QByteArray(R"({"access_token":"%T","expires_in":120,"expires_at":1735725600.5})") << QString()
            << qint64(-1) << u"typed@example.com"_s << u"sub-1"_s << u"<none>"_s;
        QTest::newRow("user fields win over fallbacks")
            << QByteArray(R"({"access_token":"%T","user":{"id":"u-9","email":"real@example.com",)"
                          R"("user_metadata":{"full_name":"Ada L"}}})")
            << u"Typed"_s << qint64(3600) << u"real@example.com"_s << u"u-9"_s << u"Ada L"_s;
        QTest::newRow("fallback name") << QByteArray(R"({"access_token":"%T","user":{"id":"u-9"}})") << u"Typed"_s
                                       << qint64(3600) << u"typed@example.com"_s << u"u-9"_s << u"Typed"_s;
        QTest::newRow("empty name is stored as none")
            << QByteArray(R"({"access_token":"%T","user":{"user_metadata":{"full_name":""}}})") << u"Typed"_s
            << qint64(3600) << u"typed@example.com"_s << u"sub-1"_s << u"<none>"_s;
        QTest::newRow("no readable sub") << QByteArray(R"({"access_token":"opaque"})") << QString() << qint64(3600)
                                         << u"typed@example.com"_s << QString() << u"<none>"_s;
    }

    void storeSession()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fallbackName);
        QFETCH(qint64, expiresAfter);
        QFETCH(QString, email);
        QFETCH(QString, userId);
        QFETCH(QString, storedName);

        json.replace("%T", FakeAccountBackend::makeAccessToken(u"sub-1"_s).toUtf8());
        const QDateTime now = m_account.clock->wallNow();
        QVERIFY(m_account.auth->storeSession(TokenResponse::decode(json), u"typed@example.com"_s,
            fallbackName.isEmpty() ? std::nullopt : std::optional<QString>(fallbackName)));

        const auto session = AccountTestFixture::stored();
        QVERIFY(session);
        const QDateTime expected = expiresAfter >= 0 ? now.addSecs(expiresAfter)
                                                     : QDateTime::fromMSecsSinceEpoch(1735725600500, Qt::UTC);
        QCOMPARE(session->expiresAt.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(session->email, email);
        QCOMPARE(session->userId, userId);
        QCOMPARE(session->displayName.value_or(u"<none>"_s), storedName);
        QVERIFY(m_account.auth->isAuthenticated());
        QCOMPARE(m_account.auth->email(), email);
        QCOMPARE(m_account.auth->displayName(), storedName == u"<none>"_s ? QString() : storedName);
    }

    void tokenNearExpiry_data()
    {
        QTest::addColumn<qint64>("secondsAhead");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("61 s ahead is used") << qint64(61) << false;
        QTest::newRow("60 s ahead is refreshed") << qint64(60) << true;
        QTest::newRow("expired is refreshed") << qint64(-300) << true;
    }

    void tokenNearExpiry()
    {
        QFETCH(qint64, secondsAhead);
        QFETCH(bool, refreshed);
        m_account.signIn(secondsAhead);
        const QString before = AccountTestFixture::stored()->accessToken;

        const std::optional<QString> token = QCoro::waitFor(m_account.auth->validAccessToken());
        QVERIFY(token);
        QCOMPARE(refreshCount(), refreshed ? 1 : 0);
        QCOMPARE(*token == before, !refreshed);
        QCOMPARE(*token, AccountTestFixture::stored()->accessToken);
        QVERIFY(m_account.auth->isAuthenticated());
    }

    // Only the token endpoint's refusal ends the session; anything passing keeps it for the next try.
    void refreshFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");

        const QByteArray invalidGrant = R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})";
        QTest::newRow("network down") << u"down"_s << 0 << QByteArray() << true;
        QTest::newRow("timed out") << u"stall"_s << 0 << QByteArray() << true;
        QTest::newRow("500") << u"status"_s << 500 << QByteArray(R"({"message":"boom"})") << true;
        QTest::newRow("503 HTML") << u"status"_s << 503 << QByteArray("<html>down</html>") << true;
        QTest::newRow("rate limited") << u"status"_s << 429 << QByteArray(R"({"message":"slow down"})") << true;
        QTest::newRow("2xx unreadable") << u"status"_s << 200 << QByteArray("not json") << true;
        QTest::newRow("400 invalid_grant") << u"status"_s << 400 << invalidGrant << false;
        QTest::newRow("401") << u"status"_s << 401 << QByteArray(R"({"message":"Invalid JWT"})") << false;
    }

    void refreshFailure()
    {
        QFETCH(QString, how);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);

        m_account.signIn(30);
        const auto before = AccountTestFixture::stored();
        QVERIFY(KeychainStore::save("team-key", KeychainStore::organizationKeyItem(u"openai"_s)));
        QSignalSpy signedOut(m_account.auth.get(), &AuthManager::signedOut);
        scriptRefresh(how, status, body);

        auto task = m_account.auth->validAccessToken();
        const std::optional<QString> token = finish(task, how);

        QCOMPARE(AccountTestFixture::stored() == before, kept);
        QCOMPARE(m_account.auth->isAuthenticated(), kept);
        // The kept token has not expired yet, so it still serves this request.
        QCOMPARE(token, kept ? std::optional<QString>(before->accessToken) : std::nullopt);
        QCOMPARE(m_account.auth->email(), u"ada@example.com"_s);
        QCOMPARE(signedOut.count(), kept ? 0 : 1);
        QCOMPARE(KeychainStore::readString(KeychainStore::organizationKeyItem(u"openai"_s)).has_value(), kept);

        // A forced refresh after the same failure gives no token but keeps a kept session too.
        if (kept) {
            if (how == u"down"_s)
                QVERIFY(server().start(quint16(m_account.backend->baseUrl().port())));
            scriptRefresh(how, status, body);
            auto forced = m_account.auth->refreshedAccessToken();
            QCOMPARE(finish(forced, how), std::nullopt);
            QCOMPARE(AccountTestFixture::stored(), before);
            QVERIFY(m_account.auth->isAuthenticated());
        }
    }

    void keptSessionRefreshesAtTheNextRequest()
    {
        m_account.signIn(30);
        scriptRefresh(u"status"_s, 502, "bad gateway");
        QVERIFY(QCoro::waitFor(m_account.auth->validAccessToken()));
        const std::optional<QString> token = QCoro::waitFor(m_account.auth->validAccessToken());
        QCOMPARE(refreshCount(), 2);
        QVERIFY(token);
        QCOMPARE(*token, AccountTestFixture::stored()->accessToken);
        QVERIFY(AccountTestFixture::stored()->expiresAt > m_account.clock->wallNow().addSecs(3000));
    }

    void expiredTokenIsNotHandedOutWhenTheRefreshFails()
    {
        m_account.signIn(-5);
        scriptRefresh(u"status"_s, 500, "{}");
        QCOMPARE(QCoro::waitFor(m_account.auth->validAccessToken()), std::nullopt);
        QVERIFY(AccountTestFixture::stored());
        QVERIFY(m_account.auth->isAuthenticated());
    }

    void concurrentRefreshesShareOneRequest()
    {
        m_account.signIn(10);
        server()
            .on("POST", u"/auth/v1/token"_s)
            .once()
            .reply([this](const RecordedRequest &) {
                return FakeHttpResponse::json(m_account.backend->issueSession(m_account.backend->user(u"ada@example.com"_s)->id))
                    .withHeaderDelay(50ms);
            });
        auto first = m_account.auth->validAccessToken();
        auto second = m_account.auth->validAccessToken();
        auto forced = m_account.auth->refreshedAccessToken();
        const auto a = QCoro::waitFor(first);
        const auto b = QCoro::waitFor(second);
        const auto c = QCoro::waitFor(forced);
        QCOMPARE(refreshCount(), 1);
        QVERIFY(a);
        QCOMPARE(b, a);
        QCOMPARE(c, a);
        QCOMPARE(*a, AccountTestFixture::stored()->accessToken);
    }

    void sessionTheKeyringRefusesIsNotSignedIn()
    {
        QVERIFY(m_keyring.lockDefaultCollection());
        m_account.signIn(3600);
        QVERIFY(!m_account.auth->isAuthenticated());
        QCOMPARE(m_account.auth->email(), QString());
        QVERIFY(m_keyring.unlockDefaultCollection());
        QVERIFY(!AccountTestFixture::stored());

        // Through the password sign-in: the window says why.
        m_account.backend->addUser(u"bo@example.com"_s, u"secret1"_s);
        QVERIFY(m_keyring.lockDefaultCollection());
        QCoro::waitFor(m_account.auth->submitCredentials(u"token"_s, { { u"grant_type"_s, u"password"_s } },
            u"bo@example.com"_s, u"secret1"_s, std::nullopt));
        QVERIFY(!m_account.auth->isAuthenticated());
        QCOMPARE(m_account.auth->errorMessage(), u"Couldn't save your sign-in to the keyring. Unlock it and try again."_s);
        QVERIFY(!m_account.auth->isLoading());
    }

    void signOut()
    {
        m_account.signIn(3600);
        const QString accessToken = AccountTestFixture::stored()->accessToken;
        KeychainStore::syncOrganizationKeys({ { u"anthropic"_s, u"team-a"_s }, { u"openai"_s, u"team-o"_s } });
        QVERIFY(KeychainStore::save("own", KeychainStore::openAIAPIKeyItem));
        QSignalSpy signedOut(m_account.auth.get(), &AuthManager::signedOut);

        m_account.auth->signOut(u"Bye."_s);
        QVERIFY(!m_account.auth->isAuthenticated());
        QVERIFY(!AccountTestFixture::stored());
        QCOMPARE(m_account.auth->email(), QString());
        QCOMPARE(m_account.auth->displayName(), QString());
        QCOMPARE(m_account.auth->errorMessage(), u"Bye."_s);
        QCOMPARE(signedOut.count(), 1);
        for (const QString &provider : KeychainStore::teamProviderNames())
            QVERIFY(!KeychainStore::readData(KeychainStore::organizationKeyItem(provider)));
        QCOMPARE(KeychainStore::readString(KeychainStore::openAIAPIKeyItem), std::optional<QString>(u"own"_s));
        QTRY_COMPARE(m_account.backend->loggedOutTokens, QStringList { accessToken });
        const RecordedRequest logout = server().requests().last();
        QCOMPARE(logout.header("apikey"), FakeAccountBackend::publishableKey().toUtf8());

        m_account.auth->signOut();
        QCOMPARE(m_account.auth->errorMessage(), QString());
        QCOMPARE(m_account.backend->count(u"/auth/v1/logout"_s), 1); // nothing to revoke the second time
    }

    void restoreSession_data()
    {
        QTest::addColumn<qint64>("secondsAhead"); // 0: no stored session
        QTest::addColumn<QString>("refresh"); // "ok", "down" or "reject"
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("nothing stored") << qint64(0) << u"ok"_s << false << 0;
        QTest::newRow("61 s ahead") << qint64(61) << u"ok"_s << true << 0;
        QTest::newRow("near expiry, refreshed") << qint64(20) << u"ok"_s << true << 1;
        QTest::newRow("near expiry, offline") << qint64(20) << u"down"_s << true << 1;
        QTest::newRow("near expiry, rejected") << qint64(20) << u"reject"_s << false << 1;
    }

    void restoreSession()
    {
        QFETCH(qint64, secondsAhead);
        QFETCH(QString, refresh);
        QFETCH(bool, signedIn);
        QFETCH(int, refreshes);
        if (secondsAhead != 0)
            m_account.signIn(secondsAhead);
        // A fresh launch: a new manager over the stored session.
        AuthManager::Services services;
        services.clock = m_account.clock.get();
        services.publishableKey = FakeAccountBackend::publishableKey();
        m_account.auth = std::make_unique<AuthManager>(std::move(services));
        if (refresh == u"down"_s)
            server().on("POST", u"/auth/v1/token"_s).once().reply(FakeHttpResponse::empty(200).withDropAfterBytes(0));
        if (refresh == u"reject"_s)
            server().on("POST", u"/auth/v1/token"_s).once().reply(FakeHttpResponse::json(R"({"error":"invalid_grant"})", 400));

        QSignalSpy changed(m_account.auth.get(), &AuthManager::isAuthenticatedChanged);
        m_account.auth->restoreSession();
        if (secondsAhead == 0) {
            QVERIFY(!m_account.auth->isAuthenticated());
            QCOMPARE(server().requests().size(), 0);
            return;
        }
        QCOMPARE(m_account.auth->email(), u"ada@example.com"_s);
        QCOMPARE(m_account.auth->displayName(), u"Ada"_s);
        if (refreshes > 0)
            QTRY_COMPARE(refreshCount(), refreshes);
        QTRY_COMPARE(AccountTestFixture::stored().has_value(), signedIn);
        QTRY_COMPARE(m_account.auth->isAuthenticated(), signedIn);
        // A signed-in launch runs the profile steps: upsert, then read.
        if (signedIn && refresh != u"down"_s)
            QTRY_COMPARE(m_account.backend->count(u"/rest/v1/profiles"_s), 2);
    }
};

QTEST_GUILESS_MAIN(AuthSessionTest)
#include "authsessiontest.moc"
