// The account backend's "linear-oauth" function as the client speaks to it: its address, the
// renewal of a brokered token, and the start and poll of the browser sign-in on a manual clock.
// test-timeout: 180
#include "integrations/linear/LinearOAuth.h"

#include "base/Endpoints.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include "linear/LinearFakes.h"
#include "linear/LinearTestDriving.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace LinearOAuth;

class LinearOAuthTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    std::unique_ptr<AccountTestFixture> m_account;
    std::unique_ptr<FakeLinearOAuth> m_oauth;

    ManualClock &clock() { return *m_account->clock; }
    QUrl function() const { return *functionURL(); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }
    void init()
    {
        m_account = std::make_unique<AccountTestFixture>();
        QVERIFY(m_account->start());
        m_account->signIn(36000);
        m_oauth = std::make_unique<FakeLinearOAuth>(*m_account->backend);
        setServices(m_account->auth.get(), &clock());
    }
    void cleanup()
    {
        setServices(nullptr, nullptr);
        m_oauth.reset();
        m_account->stop();
        m_account.reset();
    }

    void theFunctionAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("address"); // empty: none
        QTest::newRow("plain") << u"https://abc.example.co"_s << u"https://abc.example.co/functions/v1/linear-oauth"_s;
        QTest::newRow("slash") << u"https://abc.example.co/"_s << u"https://abc.example.co/functions/v1/linear-oauth"_s;
        QTest::newRow("placeholder") << u"https://YOUR_PROJECT_REF.example.co"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void theFunctionAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, address);
        const Endpoints::ScopedOverride backend(&Endpoints::backend, QUrl(base));
        QCOMPARE(functionURL().value_or(QUrl()).toString(), address);
        QCOMPARE(isConfigured(), !address.isEmpty());
        if (address.isEmpty()) {
            const auto refused = drive(refresh({ u"a"_s, u"r"_s, std::nullopt }), clock());
            QCOMPARE(refused.errorText(), u"Linear sign-in isn't set up in this build. Paste a personal API key instead."_s);
        }
    }

    void renewals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "token|refresh|expires" or the error

        const QString reconnect = u"Linear's authorization has expired. Reconnect Linear in Settings › Integrations."_s;
        QTest::newRow("whole") << 200 << "{\"access_token\":\"a2\",\"refresh_token\":\"r2\",\"expires_in\":60}"_ba
                               << u"a2|r2|60"_s;
        QTest::newRow("no refresh token, no lifetime") << 200 << "{\"access_token\":\"a2\"}"_ba << u"a2|r1|-"_s;
        QTest::newRow("lifetime as text") << 200 << "{\"access_token\":\"a2\",\"expires_in\":\"60\"}"_ba << u"a2|r1|-"_s;
        QTest::newRow("empty token") << 200 << "{\"access_token\":\"\"}"_ba << u"Linear refresh failed (HTTP 200)."_s;
        QTest::newRow("invalid grant") << 400 << "{\"error\":\"invalid_grant\"}"_ba << reconnect;
        QTest::newRow("401 without body") << 401 << ""_ba << reconnect;
        QTest::newRow("401 unauthorized") << 401 << "{\"error\":\"unauthorized\"}"_ba
                                          << u"Sign in to Quorvel before connecting Linear, or paste a personal API key instead."_s;
        QTest::newRow("server not set up") << 500 << "{\"error\":\"server_not_configured\"}"_ba
                                           << u"Linear sign-in isn't finished being set up on the server. Paste a personal API key instead."_s;
        QTest::newRow("other code") << 500 << "{\"error\":\"boom\"}"_ba << u"Linear refresh failed (boom)."_s;
    }
    void renewals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_oauth->refresh = FakeLinearOAuth::json(body, status);
        const QDateTime now = clock().wallNow();
        const auto result = drive(refresh({ u"a1"_s, u"r1"_s, std::nullopt }), clock(), 0ms);
        QString read = result.errorText();
        if (result.value) {
            const auto &renewed = *result.value;
            read = renewed.accessToken + u'|' + renewed.refreshToken.value_or(u"-"_s) + u'|'
                + (renewed.expiresAt ? QString::number(now.secsTo(*renewed.expiresAt)) : u"-"_s);
        }
        QCOMPARE(read, outcome);
        const RecordedRequest sent = m_account->backend->server().lastRequest();
        QCOMPARE(sent.query.queryItemValue(u"refresh"_s), u"1"_s);
        QCOMPARE(sent.header("Content-Type"), "application/json"_ba);
        QCOMPARE(sent.header("User-Agent"), "Quorvel"_ba);
    }

    void aPastedKeyIsNeverRenewed()
    {
        const auto result = drive(refresh({ u"lin_api_k"_s, std::nullopt, std::nullopt }), clock());
        QCOMPARE(result.errorText(), u"Linear's authorization has expired. Reconnect Linear in Settings › Integrations."_s);
        QCOMPARE(m_oauth->refreshes, 0);
    }

    void starts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "state|page" or the error
        QTest::newRow("started") << 200 << "{\"state\":\"s1\",\"authorize_url\":\"https://linear.app/oauth/authorize?x=1\"}"_ba
                                 << u"s1|https://linear.app/oauth/authorize?x=1"_s;
        QTest::newRow("no page") << 200 << "{\"state\":\"s1\"}"_ba << u"Linear sign-in returned an unexpected response."_s;
        QTest::newRow("relative page") << 200 << "{\"state\":\"s1\",\"authorize_url\":\"/authorize\"}"_ba
                                       << u"Linear sign-in returned an unexpected response."_s;
        QTest::newRow("unknown code") << 500 << "{\"error\":\"kaput\"}"_ba << u"Linear sign-in couldn't start (kaput)."_s;
        QTest::newRow("not JSON") << 503 << "<html>"_ba << u"Linear sign-in couldn't start (HTTP 503)."_s;
    }
    void starts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        m_oauth->start = FakeLinearOAuth::json(body, status);
        const std::optional<QString> session = drive(m_account->auth->validAccessToken(), clock()).value.value_or(std::nullopt);
        QVERIFY(session);
        const auto result = drive(startRequest(function(), *session), clock());
        QCOMPARE(result.value ? result.value->state + u'|' + result.value->authorizeURL.toString() : result.errorText(),
            outcome);
        QCOMPARE(m_account->backend->server().lastRequest().body, "{}"_ba);
    }

    void pollsUntilAnOutcome_data()
    {
        QTest::addColumn<QList<QByteArray>>("answers"); // each "status body"
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("polls");
        QTest::newRow("ready after pending") << QList<QByteArray> { "200 {\"status\":\"pending\"}",
            "200 {\"status\":\"ready\",\"payload\":{\"access_token\":\"a\",\"refresh_token\":\"r\",\"expires_in\":3600,\"organization_name\":\"Acme\"}}" }
                                             << u"a|r|Acme"_s << 2;
        QTest::newRow("declined") << QList<QByteArray> { "200 {\"status\":\"error\",\"error\":\"access_denied\"}" }
                                  << u"Linear authorization was declined — nothing was connected."_s << 1;
        QTest::newRow("error without code") << QList<QByteArray> { "200 {\"status\":\"error\"}" }
                                            << u"Linear sign-in failed (unknown_error)."_s << 1;
        QTest::newRow("ready without token") << QList<QByteArray> { "200 {\"status\":\"ready\",\"payload\":{}}" }
                                             << u"Linear's response was missing the access token."_s << 1;
        QTest::newRow("unknown status, then 401 object")
            << QList<QByteArray> { "200 {\"status\":\"thinking\"}", "401 {\"error\":\"x\"}" }
            << u"Sign in to Quorvel before connecting Linear, or paste a personal API key instead."_s << 2;
        QTest::newRow("HTML until the deadline") << QList<QByteArray> { "401 <html>" }
                                                 << u"Linear sign-in timed out before it was approved. Try connecting again."_s
                                                 << -78;
    }
    void pollsUntilAnOutcome()
    {
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QString, outcome);
        QFETCH(int, polls);
        for (const QByteArray &answer : answers) {
            const int status = answer.left(3).toInt();
            m_oauth->pollAnswers.append(FakeLinearOAuth::json(answer.mid(4), status));
        }
        const auto begun = clock().now();
        const auto result = drive(poll(function(), u"state one&two"_s), clock(), 100ms);
        QVERIFY(result.ended);
        QCOMPARE(result.value ? result.value->accessToken + u'|' + result.value->refreshToken.value_or(u"-"_s) + u'|'
                     + result.value->organizationName.value_or(u"-"_s)
                              : result.errorText(),
            outcome);
        // The deadline row: at most one poll per wait (30 two seconds apart, then 48 five apart).
        if (polls < 0)
            QVERIFY(m_oauth->polls > 10 && m_oauth->polls <= -polls);
        else
            QCOMPARE(m_oauth->polls, polls);
        const RecordedRequest sent = m_account->backend->server().lastRequest();
        QCOMPARE(sent.method, "GET"_ba);
        QCOMPARE(sent.query.queryItemValue(u"poll"_s, QUrl::FullyDecoded), u"state one&two"_s);
        QVERIFY(!sent.hasHeader("Content-Type"));
        if (polls < 0)
            QVERIFY(clock().now() - begun >= 300s);
    }
};

QTEST_GUILESS_MAIN(LinearOAuthTest)
#include "linearoauthtest.moc"
