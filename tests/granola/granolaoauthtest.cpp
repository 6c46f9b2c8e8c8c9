// Granola's sign-in against a local fake: discovery, client registration, PKCE with the browser
// sent back to the loopback redirect by a real HTTP request, the code exchange, and the renewal.
#include "integrations/granola/GranolaOAuth.h"

#include "account/SupabaseOAuth.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "base/net/LoopbackRedirectServer.h"
#include "support/ClientServerFixture.h"
#include "granola/FakeGranola.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using GranolaOAuth::OAuthError;

namespace {

// Turns a stored exception into its message, so a test can compare the failure text with a plain
// string. A null pointer gives an empty string. An exception_ptr can't be inspected directly,
// hence the rethrow, and anything not derived from std::exception passes through uncaught.
QString oauthFailure(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    }
}

} // namespace

// Each sign-in test runs the real client code against handlers on one fake HTTP server. The
// handlers read the member fields at request time, so a test shapes a reply by changing a field,
// or by registering another handler, before it calls signIn. The consent handler leaves the
// authorize query in m_consent, where the token handler and the assertions pick it up afterwards.
// All of this runs on Qt's event loop, which QCoro::waitFor keeps turning while the coroutine is
// pending.
class GranolaOAuthTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::granola };
    // Points Endpoints::granola at the fake. It can only be built once the server is running,
    // because it needs the server's address, and cleanup drops it before the server stops.
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    // Plays the browser. Qt 6 follows redirects by default, so one GET to the consent page goes on
    // to the loopback address named in its Location header.
    QNetworkAccessManager m_browser;
    // Time is set by hand, so an expiry can be compared exactly instead of within a tolerance.
    ManualClock m_clock;
    QHash<QString, QString> m_consent; // the query of the last authorize request
    /// What the authorize page sends back: "code", "denied", "both", "otherState", "noCode".
    QString m_outcome = u"code"_s;
    QJsonObject m_registration { { u"client_id"_s, u"client-1"_s } };
    QJsonObject m_tokens { { u"access_token"_s, u"access-1"_s }, { u"refresh_token"_s, u"refresh-1"_s }, { u"expires_in"_s, 3600 } };
    // Lets the discovery tests show that a refusal came before any page was opened.
    int m_browserOpened = 0;

    FakeHttpServer &server() { return *m_net.server; }

    QJsonObject resourceMetadata() const
    {
        // The issuer carries a path, and the fake serves its metadata beneath that path, at
        // /issuer/.well-known/oauth-authorization-server. The scopes are listed out of
        // alphabetical order on purpose: the sign-in test expects them sorted.
        return { { u"resource"_s, m_net.server->url(u"/mcp"_s).toString() },
            { u"authorization_servers"_s, QJsonArray { m_net.server->url(u"/issuer"_s).toString() } },
            { u"scopes_supported"_s, QJsonArray { u"offline_access"_s, u"meetings.read"_s } } };
    }
    QJsonObject serverMetadata() const
    {
        // "plain" stands before "S256", so a client that simply took the first method would fail
        // the code_challenge_method check.
        return { { u"authorization_endpoint"_s, m_net.server->url(u"/authorize"_s).toString() },
            { u"token_endpoint"_s, m_net.server->url(u"/token"_s).toString() },
            { u"registration_endpoint"_s, m_net.server->url(u"/register"_s).toString() },
            { u"code_challenge_methods_supported"_s, QJsonArray { u"plain"_s, u"S256"_s } } };
    }

    // Acts as the consent page and answers at once with a redirect. "denied" sends error and
    // state, "both" sends error, code and state, "noCode" sends state alone, and "otherState"
    // sends a code with a state the client never issued.
    FakeHttpResponse authorize(const RecordedRequest &request)
    {
        // Parameters from an earlier request must not survive, or an assertion could pass on a
        // value this request never sent.
        m_consent.clear();
        // Full decoding matters for redirect_uri, which arrives percent-encoded inside the query
        // and is used as a URL just below.
        for (const auto &[name, value] : request.query.queryItems(QUrl::FullyDecoded))
            m_consent.insert(name, value);
        QUrl back(m_consent.value(u"redirect_uri"_s));
        QUrlQuery query;
        const QString state = m_outcome == u"otherState"_s ? u"someone-else"_s : m_consent.value(u"state"_s);
        if (m_outcome == u"denied"_s || m_outcome == u"both"_s)
            query.addQueryItem(u"error"_s, m_outcome == u"denied"_s ? u"access_denied"_s : u"server_error"_s);
        // "both" gets a code here as well as the error above, which is what lets the test tell
        // which of the two the client heeds.
        if (m_outcome != u"denied"_s && m_outcome != u"noCode"_s)
            query.addQueryItem(u"code"_s, u"code-1"_s);
        query.addQueryItem(u"state"_s, state);
        back.setQuery(query);
        FakeHttpResponse response = FakeHttpResponse::empty(302);
        return response.withHeader("Location", back.toEncoded());
    }

    FakeHttpResponse token(const RecordedRequest &request) const
    {
        const QHash<QString, QString> form = GranolaTesting::formOf(request);
        // The PKCE check of a real server: hash the verifier from the form and compare it with the
        // challenge the consent page received. A client that sends a different verifier gets a 400
        // invalid_grant. Renewals carry no verifier, so the check is limited to the
        // authorization_code grant.
        if (form.value(u"grant_type"_s) == u"authorization_code"_s
            && SupabaseOAuth::codeChallenge(form.value(u"code_verifier"_s)) != m_consent.value(u"code_challenge"_s))
            return FakeHttpResponse::json(R"({"error":"invalid_grant"})", 400);
        return FakeHttpResponse::json(m_tokens);
    }

    GranolaOAuth::Environment environment()
    {
        GranolaOAuth::Environment environment;
        environment.clock = &m_clock;
        // The browser: a real request to the consent page, which redirects to the loopback listener.
        environment.openBrowser = [this](const QUrl &url) {
            ++m_browserOpened;
            // get() only starts the request and returns, so openBrowser doesn't block the sign-in
            // that called it. The reply deletes itself once finished, since nobody else keeps the
            // pointer.
            QNetworkReply *reply = m_browser.get(QNetworkRequest(url));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        };
        return environment;
    }

    // Gives the recorded requests for one exact path. Callers take value(0), which yields a
    // default-constructed request when the list is empty, so a missing request shows up as a
    // failed comparison rather than an out-of-range access.
    QList<RecordedRequest> requestsTo(const QString &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_net.server->requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }

private Q_SLOTS:
    // Runs once, before the first test, while the server is started anew by init for each test and
    // each data row.
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }
    void init()
    {
        QVERIFY(m_net.startServer());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::granola, server().url(u"/mcp"_s));
        m_outcome = u"code"_s;
        m_browserOpened = 0;
        // Tests change these replies, so both are put back to their defaults before each run.
        m_registration = { { u"client_id"_s, u"client-1"_s } };
        m_tokens = { { u"access_token"_s, u"access-1"_s }, { u"refresh_token"_s, u"refresh-1"_s }, { u"expires_in"_s, 3600 } };
        m_clock.setWallNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        // refresh takes an account but no Environment, so the clock is also installed here.
        // cleanup takes it out again, so no pointer to m_clock outlives this object.
        GranolaOAuth::setClock(&m_clock);
        // The document is built per request, with the server's current address in it.
        server().on("GET", u"/.well-known/oauth-protected-resource"_s).reply([this](const RecordedRequest &) {
            return FakeHttpResponse::json(resourceMetadata());
        });
        server().on("GET", u"/issuer/.well-known/oauth-authorization-server"_s).reply([this](const RecordedRequest &) {
            return FakeHttpResponse::json(serverMetadata());
        });
        server().on("POST", u"/register"_s).reply([this](const RecordedRequest &) {
            return FakeHttpResponse::json(m_registration, 201);
        });
        server().on("GET", u"/authorize"_s).reply([this](const RecordedRequest &request) { return authorize(request); });
        server().on("POST", u"/token"_s).reply([this](const RecordedRequest &request) { return token(request); });
    }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed test too, so the clock and the override don't leak
        // into the next one.
        GranolaOAuth::setClock(nullptr);
        m_api.reset();
        m_net.stopServer();
    }

    void signInDiscoversRegistersAndExchanges()
    {
        // The client registers with the auth method "none", yet the server may still issue a
        // secret. The secret must then be stored and sent with the exchange, as checked below.
        m_registration.insert(u"client_secret"_s, u"secret-1"_s);
        // settle turns a thrown error into a value, and waitFor runs the event loop until the
        // coroutine ends.
        const auto outcome = QCoro::waitFor(settle(GranolaOAuth::signIn(environment())));
        QVERIFY2(outcome.has_value(), qPrintable(oauthFailure(outcome.error())));
        const KeychainStore::GranolaAccount account = outcome.value();
        QCOMPARE(account.accessToken, u"access-1"_s);
        QCOMPARE(account.refreshToken, std::optional(u"refresh-1"_s));
        // The clock stands at 09:00 UTC and expires_in is 3600, so the expiry must be exactly
        // 10:00.
        QCOMPARE(account.expiresAt, std::optional(m_clock.wallNow().addSecs(3600)));
        QCOMPARE(account.clientID, u"client-1"_s);
        QCOMPARE(account.clientSecret, std::optional(u"secret-1"_s));
        QCOMPARE(account.tokenEndpoint, server().url(u"/token"_s).toString());
        QCOMPARE(account.resource, server().url(u"/mcp"_s).toString());
        // The token reply names no scope, so the account keeps the one that was requested, sorted
        // by name.
        QCOMPARE(account.scope, std::optional(u"meetings.read offline_access"_s));

        const QJsonObject registration = requestsTo(u"/register"_s).value(0).json().object();
        const QString redirect = registration.value(u"redirect_uris"_s).toArray().at(0).toString();
        QVERIFY(redirect.startsWith(u"http://127.0.0.1:"_s) && redirect.endsWith(u"/oauth/callback"_s));
        QCOMPARE(registration.value(u"token_endpoint_auth_method"_s).toString(), u"none"_s);
        QCOMPARE(registration.value(u"grant_types"_s).toArray(), (QJsonArray { u"authorization_code"_s, u"refresh_token"_s }));
        QCOMPARE(m_consent.value(u"client_id"_s), u"client-1"_s);
        // The same redirect address must appear in the registration, the authorize request and the
        // exchange.
        QCOMPARE(m_consent.value(u"redirect_uri"_s), redirect);
        QCOMPARE(m_consent.value(u"code_challenge_method"_s), u"S256"_s);
        // A SHA-256 digest is 32 bytes, which is 43 characters in base64url without padding.
        QCOMPARE(m_consent.value(u"code_challenge"_s).size(), 43);
        QCOMPARE(m_consent.value(u"state"_s).size(), 43);
        QCOMPARE(m_consent.value(u"resource"_s), account.resource);
        const QHash<QString, QString> form = GranolaTesting::formOf(requestsTo(u"/token"_s).value(0));
        QCOMPARE(form.value(u"client_secret"_s), u"secret-1"_s);
        QCOMPARE(form.value(u"code"_s), u"code-1"_s);
        // 86 characters is what 64 bytes take in unpadded base64url, within the 43 to 128 that
        // PKCE allows for a verifier.
        QCOMPARE(form.value(u"code_verifier"_s).size(), 86);
        QCOMPARE(form.value(u"redirect_uri"_s), redirect);
        QCOMPARE(form.value(u"resource"_s), account.resource);
        // The form's fields come sorted by name.
        QVERIFY(requestsTo(u"/token"_s).value(0).body.startsWith("client_id=client-1&client_secret=secret-1&code=code-1&code_verifier="));
        // The listener is gone with the attempt.
        QNetworkReply *late = m_browser.get(QNetworkRequest(QUrl(redirect)));
        // The spy is attached before the event loop runs again, so the finished signal can't be
        // missed.
        QSignalSpy finished(late, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(late->error(), QNetworkReply::ConnectionRefusedError);
        late->deleteLater();
    }

    void theRedirectIsJudged_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("denied") << u"denied"_s << u"Granola authorization was declined \u2014 nothing was connected."_s;
        QTest::newRow("error beats code") << u"both"_s << u"Granola sign-in failed (server_error)."_s;
        QTest::newRow("other state") << u"otherState"_s
                                     << u"Granola's response didn't match this sign-in attempt, so it was discarded. Try connecting again."_s;
        QTest::newRow("no code") << u"noCode"_s << u"Granola's response was missing the authorization code."_s;
    }
    void theRedirectIsJudged()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, expected);
        m_outcome = outcome;
        // With "otherState" the redirect carries a usable code, so only the state comparison can
        // reject it.
        const auto result = QCoro::waitFor(settle(GranolaOAuth::signIn(environment())));
        QCOMPARE(oauthFailure(result.error()), expected);
        // The redirect is judged before the exchange: none of these outcomes may send a code to
        // the token endpoint.
        QCOMPARE(requestsTo(u"/token"_s).size(), 0);
    }

    void discoveryRefusesWhatItCannotUse_data()
    {
        QTest::addColumn<QByteArray>("resource"); // empty: the standard document
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QString>("expected");
        const QString invalid = u"Granola returned invalid OAuth resource metadata."_s;
        const QString pkce = u"Granola sign-in did not advertise secure PKCE support."_s;
        const QString missing = u"Granola sign-in is missing an OAuth endpoint Quorvel needs."_s;
        QTest::newRow("no servers") << QByteArray(R"({"resource":"r","authorization_servers":[]})") << QByteArray() << invalid;
        QTest::newRow("no resource") << QByteArray("{\"authorization_servers\":[\"https:\\/\\/a.example\"]}") << QByteArray() << invalid;
        // An issuer reached without TLS offers no endpoint a credential may go to.
        QTest::newRow("plain issuer") << QByteArray("{\"resource\":\"r\",\"authorization_servers\":[\"http:\\/\\/auth.example\"]}")
                                      << QByteArray() << missing;
        QTest::newRow("plain only") << QByteArray() << QByteArray("plain") << pkce;
        QTest::newRow("no methods") << QByteArray() << QByteArray("none") << pkce;
        QTest::newRow("no registration") << QByteArray() << QByteArray("noRegistration") << missing;
        QTest::newRow("plain token endpoint") << QByteArray() << QByteArray("plainToken") << missing;
    }
    void discoveryRefusesWhatItCannotUse()
    {
        QFETCH(QByteArray, resource);
        QFETCH(QByteArray, server);
        QFETCH(QString, expected);
        // Registering the path again replaces the handler from init. With an empty column the
        // standard document stays in place.
        if (!resource.isEmpty())
            this->server().on("GET", u"/.well-known/oauth-protected-resource"_s).reply(FakeHttpResponse::json(resource));
        if (!server.isEmpty()) {
            // Each variant starts from the working document and spoils a single entry, so the
            // expected message can be traced to that entry.
            QJsonObject metadata = serverMetadata();
            if (server == "plain")
                metadata.insert(u"code_challenge_methods_supported"_s, QJsonArray { u"plain"_s });
            if (server == "none")
                metadata.remove(u"code_challenge_methods_supported"_s);
            if (server == "noRegistration")
                metadata.remove(u"registration_endpoint"_s);
            if (server == "plainToken")
                metadata.insert(u"token_endpoint"_s, u"http://auth.example/token"_s);
            this->server().on("GET", u"/issuer/.well-known/oauth-authorization-server"_s).reply(FakeHttpResponse::json(metadata));
        }
        const auto result = QCoro::waitFor(settle(GranolaOAuth::signIn(environment())));
        QCOMPARE(oauthFailure(result.error()), expected);
        // Discovery has to fail before it leaves any trace: no page opened and no client
        // registered.
        QCOMPARE(m_browserOpened, 0);
        QCOMPARE(requestsTo(u"/register"_s).size(), 0);
    }

    void tokenRepliesAreRead_data()
    {
        QTest::addColumn<FakeHttpResponse>("reply");
        QTest::addColumn<QString>("expected"); // empty: success
        // An array has no error field to quote, so the message falls back to "no error" even
        // though the status is 200.
        QTest::newRow("200 not an object") << FakeHttpResponse::json("[]") << u"Granola token exchange failed (no error)."_s;
        QTest::newRow("invalid_grant") << FakeHttpResponse::json(R"({"error":"invalid_grant"})", 400)
                                       << u"Granola authorization has expired. Reconnect Granola in Settings \u25B8 Integrations."_s;
        // When both are present, the description is shown in place of the error code.
        QTest::newRow("described") << FakeHttpResponse::json(R"({"error":"invalid_client","error_description":"Unknown client."})", 400)
                                   << u"Granola token exchange failed (Unknown client.)."_s;
        // A 200 reply without an access token is still a failure, and here the bare error code is
        // the whole message.
        QTest::newRow("no token") << FakeHttpResponse::json(R"({"error":"slow_down"})") << u"slow_down"_s;
    }
    void tokenRepliesAreRead()
    {
        QFETCH(FakeHttpResponse, reply);
        QFETCH(QString, expected);
        // This replaces the handler that checks PKCE, so the outcome depends on the reply alone.
        server().on("POST", u"/token"_s).reply(reply);
        const auto result = QCoro::waitFor(settle(GranolaOAuth::signIn(environment())));
        QCOMPARE(oauthFailure(result.error()), expected);
    }

    void anAccountWithoutLifetimeOrScopeKeepsTheRequest()
    {
        // expires_in is a string here, not a number. It isn't converted, so the account ends up
        // without an expiry.
        m_tokens = { { u"access_token"_s, u"access-1"_s }, { u"expires_in"_s, u"3600"_s } };
        const auto outcome = QCoro::waitFor(settle(GranolaOAuth::signIn(environment())));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome.value().expiresAt, std::nullopt);
        QCOMPARE(outcome.value().refreshToken, std::nullopt);
        QCOMPARE(outcome.value().clientSecret, std::nullopt);
        QCOMPARE(outcome.value().scope, std::optional(u"meetings.read offline_access"_s));
        QVERIFY(!GranolaTesting::formOf(requestsTo(u"/token"_s).value(0)).contains(u"client_secret"_s));
    }

    void requestedScopeIsSortedOnce_data()
    {
        QTest::addColumn<QStringList>("scopes");
        QTest::addColumn<QString>("expected");
        // offline_access is requested even when the server lists no scopes.
        QTest::newRow("none") << QStringList() << u"offline_access"_s;
        // A scope list that already holds offline_access must not get it twice.
        QTest::newRow("with offline") << QStringList { u"offline_access"_s, u"b"_s, u"a"_s } << u"a b offline_access"_s;
    }
    void requestedScopeIsSortedOnce()
    {
        QFETCH(QStringList, scopes);
        QFETCH(QString, expected);
        QCOMPARE(GranolaOAuth::requestedScope(scopes), expected);
    }

    void refreshRenewsThroughTheStoredEndpoint()
    {
        KeychainStore::GranolaAccount account;
        account.accessToken = u"old"_s;
        account.refreshToken = u"refresh-1"_s;
        account.expiresAt = m_clock.wallNow();
        account.clientID = u"client-1"_s;
        account.tokenEndpoint = server().url(u"/token"_s).toString();
        // The resource is on a different host from the token endpoint. It is only sent as a form
        // field, while the request itself goes to tokenEndpoint.
        account.resource = u"https://mcp.example/mcp"_s;
        account.scope = u"meetings.read"_s;
        // The reply holds nothing but a new access token. The old refresh token and scope must
        // carry over, while the old expiry must be dropped because it belonged to the old token.
        m_tokens = { { u"access_token"_s, u"new"_s } };
        const auto renewed = QCoro::waitFor(settle(GranolaOAuth::refresh(account)));
        QVERIFY(renewed.has_value());
        QCOMPARE(renewed.value().accessToken, u"new"_s);
        QCOMPARE(renewed.value().refreshToken, std::optional(u"refresh-1"_s));
        QCOMPARE(renewed.value().expiresAt, std::nullopt);
        QCOMPARE(renewed.value().scope, std::optional(u"meetings.read"_s));
        const QHash<QString, QString> form = GranolaTesting::formOf(server().lastRequest());
        // The whole form is compared, so an extra field fails too, such as an empty client_secret
        // for an account that has none.
        QCOMPARE(form, (QHash<QString, QString> { { u"client_id"_s, u"client-1"_s }, { u"grant_type"_s, u"refresh_token"_s },
                           { u"refresh_token"_s, u"refresh-1"_s }, { u"resource"_s, u"https://mcp.example/mcp"_s },
                           { u"scope"_s, u"meetings.read"_s } }));

        // Nothing is sent without a refresh token, or to a stored address without TLS.
        server().clearRequests();
        const QString reconnect = u"Granola authorization has expired. Reconnect Granola in Settings \u25B8 Integrations."_s;
        KeychainStore::GranolaAccount noRefresh = account;
        // The optional is set but holds an empty string, which must count as having no refresh
        // token.
        noRefresh.refreshToken = u""_s;
        QCOMPARE(oauthFailure(QCoro::waitFor(settle(GranolaOAuth::refresh(noRefresh))).error()), reconnect);
        KeychainStore::GranolaAccount plain = account;
        plain.tokenEndpoint = u"http://auth.example/token"_s;
        QCOMPARE(oauthFailure(QCoro::waitFor(settle(GranolaOAuth::refresh(plain))).error()), reconnect);
        // The list was cleared after the successful renewal, so zero means that neither refused
        // account reached the fake.
        QCOMPARE(server().requests().size(), 0);
    }
};

// Runs the tests with a QCoreApplication: the network code needs an event loop but no display.
QTEST_GUILESS_MAIN(GranolaOAuthTest)
#include "granolaoauthtest.moc"
