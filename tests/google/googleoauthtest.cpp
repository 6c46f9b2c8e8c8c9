// The Google sign-in end to end: a browser stand-in that answers the consent page by calling the
// loopback redirect, a local fake token endpoint, and the refresh and revoke requests.
#include "integrations/google/GoogleOAuth.h"

#include "base/Endpoints.h"
#include "base/async/Outcome.h"
#include "base/net/LoopbackRedirectServer.h"
#include "models/Transport.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <QCoroTask>

#include <functional>

using namespace Qt::StringLiterals;
using KeychainStore::GoogleAccount;

// Drives GoogleOAuth::signIn, refresh and revoke, plus its configuration and scope checks, against
// one FakeHttpServer. initTestCase points both Google endpoints at that server and routes http
// links opened through QDesktopServices to ConsentBrowser, whose answer function decides what the
// loopback redirect carries. A test sets the /token or /revoke route, sometimes the answer too,
// then blocks in QCoro::waitFor and checks both the outcome and the request the server recorded.
// Server and browser are shared by the tests, so init has to reset them each time.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

/// Stands in for the browser: records the consent address and, like Google after the user's
/// choice, calls the redirect address with the query the test picks.
class ConsentBrowser : public QObject {
    Q_OBJECT

public:
    // Must be set before a sign-in starts: open calls it without a check, and an empty
    // std::function throws. init sets it back to granted.
    std::function<QUrlQuery(const QUrlQuery &consent)> answer;
    // Kept in order of opening, so index 0 is a test's first sign-in and index 1 its second.
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by name through the meta-object system, so it has to stay a slot
    // called open that takes a QUrl. It only queues the request; the redirect goes out once the
    // event loop runs, which the test's waitFor provides.
    void open(const QUrl &url)
    {
        opened.append(url);
        const QUrlQuery consent(url);
        // FullyDecoded undoes any percent-encoding in the value, such as %3A or %2F, which would
        // keep it from parsing as an absolute address.
        QUrl redirect(consent.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        redirect.setQuery(answer(consent));
        QNetworkReply *reply = m_network.get(QNetworkRequest(redirect));
        // QNetworkAccessManager leaves its replies to the caller. deleteLater is used because a
        // reply must not be deleted directly while it is emitting finished.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

private:
    QNetworkAccessManager m_network;
};

// Turns a failed outcome into the text the tests compare. Rethrowing is how the type inside an
// exception_ptr is reached, and the two specific handlers stand before std::exception so that
// their description is used. The "other: " prefix keeps an unexpected exception from matching an
// expected text. A null pointer gives an empty string.
QString oauthFailure(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const GoogleOAuth::OAuthError &oauth) {
        return oauth.description();
    } catch (const LoopbackRedirectServer::LoopbackError &loopback) {
        return loopback.description();
    } catch (const std::exception &other) {
        return u"other: "_s + QString::fromUtf8(other.what());
    }
}

// Builds a token in the three-piece JWT shape, for tests of how the payload is read. Header and
// payload are base64url without padding: {"sub":"1"} is 11 bytes and becomes the 15 characters
// eyJzdWIiOiIxIn0, with one equals sign dropped. The third piece is plain text and signs nothing.
QString idToken(const QByteArray &payload)
{
    const auto part = [](const QByteArray &bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"none"})") + u'.' + part(payload) + u".sig"_s;
}

// The default answer. It hands the state back unchanged, which the sign-in insists on, and its
// code holds a slash and a space so that the exchange shows how both are encoded.
QUrlQuery granted(const QUrlQuery &consent)
{
    QUrlQuery query;
    query.addQueryItem(u"code"_s, u"4/code one"_s);
    query.addQueryItem(u"state"_s, consent.queryItemValue(u"state"_s));
    return query;
}

// Compared as one string, so a change in the order or spacing of the scopes fails the tests as
// well.
const QString fullScopes = u"openid email https://www.googleapis.com/auth/calendar.events "
                           "https://www.googleapis.com/auth/gmail.send"_s;

} // namespace

class GoogleOAuthTest : public QObject {
    Q_OBJECT

private:
    FakeHttpServer m_server;
    ConsentBrowser m_browser;
    // Created only once the server runs, because the override needs its address. Both overrides
    // are declared after m_server and so are destroyed before it.
    std::unique_ptr<Endpoints::ScopedOverride> m_accounts;
    std::unique_ptr<Endpoints::ScopedOverride> m_oauth;

    // waitFor runs the event loop, which the browser's request, the redirect listener and the fake
    // server all need to make progress. settle turns a thrown error into an Outcome, so a test can
    // examine the failure instead of being ended by it.
    Outcome<GoogleAccount> runSignIn()
    {
        return QCoro::waitFor(settle(GoogleOAuth::signIn()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_accounts = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::googleAccounts, m_server.baseUrl());
        m_oauth = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::googleOAuth, m_server.baseUrl());
        // Catches the http scheme only. It works because the accounts override gives the consent
        // page an http address; an https one would go to the real desktop browser.
        QDesktopServices::setUrlHandler(u"http"_s, &m_browser, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"http"_s);
    }
    // QtTest runs this before each test function and each data row. Emptying the recorded requests
    // and addresses is what lets a test count them from zero.
    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
        m_browser.opened.clear();
        m_browser.answer = granted;
    }

    // Follows one sign-in from the consent address to the account, then compares that address with
    // the token request, since the redirect address and the PKCE pair have to agree between the
    // two.
    void signInExchangesTheCode()
    {
        const QString token = idToken(R"({"email":"ada@example.com","sub":"1"})");
        m_server.on("POST", u"/token"_s)
            .reply(FakeHttpResponse::json(u"{\"access_token\":\"at-1\",\"refresh_token\":\"rt-1\",\"expires_in\":3599,"
                                          "\"id_token\":\"%1\"}"_s.arg(token).toUtf8()));
        // Taken before the call so that the expiry can be bounded from both sides: no earlier than
        // this moment plus 3599 seconds, no later than the moment of the check plus 3599, however
        // long the sign-in takes.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const auto account = runSignIn();
        QVERIFY2(account, qPrintable(oauthFailure(account.error())));
        QCOMPARE(account->accessToken, u"at-1"_s);
        QCOMPARE(account->refreshToken, u"rt-1"_s);
        QCOMPARE(account->email, u"ada@example.com"_s);
        // No "scope" in the reply: the four asked for.
        QCOMPARE(account->grantedScopes, std::optional<QString>(fullScopes));
        QVERIFY(account->expiresAt >= before.addSecs(3599));
        QVERIFY(account->expiresAt <= QDateTime::currentDateTimeUtc().addSecs(3599));

        // The consent address: its nine parameters in order, with a fresh PKCE pair and state.
        QCOMPARE(m_browser.opened.size(), 1);
        const QUrl consent = m_browser.opened.front();
        QCOMPARE(consent.path(), u"/o/oauth2/v2/auth"_s);
        const QUrlQuery query(consent);
        QStringList names;
        // queryItems keeps the order of the address and any repeats, so the comparison catches a
        // moved or doubled parameter too.
        for (const auto &item : query.queryItems())
            names.append(item.first);
        QCOMPARE(names,
            QStringList({ u"client_id"_s, u"redirect_uri"_s, u"response_type"_s, u"scope"_s, u"code_challenge"_s,
                u"code_challenge_method"_s, u"state"_s, u"access_type"_s, u"prompt"_s }));
        QCOMPARE(query.queryItemValue(u"scope"_s, QUrl::FullyDecoded), fullScopes);
        QVERIFY(consent.toString(QUrl::FullyEncoded).contains(u"scope=openid%20email%20"_s));
        const QString state = query.queryItemValue(u"state"_s);
        const QString challenge = query.queryItemValue(u"code_challenge"_s);
        // 43 characters are what 32 bytes give in base64url without padding: ten groups of three
        // bytes make 40 characters and the last two bytes make 3. A SHA-256 hash has 32 bytes,
        // hence the same length for the challenge.
        QCOMPARE(state.size(), 43);
        QCOMPARE(challenge.size(), 43);
        const QString redirect = query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded);
        QVERIFY(redirect.startsWith(u"http://127.0.0.1:"_s) && redirect.endsWith(u"/oauth/callback"_s));

        // The exchange: fields sorted by name, values encoded, the verifier matching the challenge.
        const RecordedRequest exchange = m_server.lastRequest();
        QCOMPARE(exchange.header("content-type"), "application/x-www-form-urlencoded"_ba);
        // The body is split before anything is decoded, so an encoded ampersand or equals sign
        // inside a value cannot break a field in two.
        const QList<QByteArray> fields = exchange.body.split('&');
        QStringList fieldNames;
        QMap<QString, QString> values;
        for (const QByteArray &field : fields) {
            const QString name = QString::fromUtf8(field.left(field.indexOf('=')));
            fieldNames.append(name);
            values.insert(name, QUrl::fromPercentEncoding(field.mid(field.indexOf('=') + 1)));
        }
        QCOMPARE(fieldNames,
            QStringList({ u"client_id"_s, u"client_secret"_s, u"code"_s, u"code_verifier"_s, u"grant_type"_s,
                u"redirect_uri"_s }));
        QVERIFY(exchange.body.contains("code=4%2Fcode%20one"));
        QVERIFY(exchange.body.contains("redirect_uri=http%3A%2F%2F127.0.0.1%3A"));
        // OAuth requires the exchange to repeat the redirect address exactly, port included.
        QCOMPARE(values.value(u"redirect_uri"_s), redirect);
        const QString verifier = values.value(u"code_verifier"_s);
        // 64 bytes in base64url without padding: 21 groups of three make 84 characters and the
        // last byte makes 2. PKCE allows 43 to 128.
        QCOMPARE(verifier.size(), 86);
        QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]+$"_s).match(verifier + state).hasMatch());
        // The S256 method hashes the verifier's ASCII text, not the bytes the verifier was encoded
        // from.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
            challenge);

        // A second sign-in binds another listener and makes another state.
        const auto again = runSignIn();
        QVERIFY(again);
        QVERIFY(QUrlQuery(m_browser.opened.at(1)).queryItemValue(u"state"_s) != state);
    }

    void redirectsAreJudged_data()
    {
        // An empty error means that the parameter is left out of the redirect.
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("rightState");
        QTest::addColumn<bool>("withCode");
        QTest::addColumn<QString>("failure");

        // The error is judged before the state: this row sends a forged state and still expects
        // the declined text, not the mismatch text.
        QTest::newRow("declined, even with a wrong state")
            << u"access_denied"_s << false << false << u"Google authorization was declined — nothing was connected."_s;
        QTest::newRow("other error") << u"server_error"_s << true << false << u"Google sign-in failed (server_error)."_s;
        // Carries a code, so the state alone can be the reason for the refusal.
        QTest::newRow("wrong state") << QString() << false << true
                                     << u"The response didn't match this sign-in attempt, so it was discarded. Try connecting again."_s;
        QTest::newRow("no code") << QString() << true << false
                                 << u"Google's response was missing the authorization code."_s;
    }
    void redirectsAreJudged()
    {
        QFETCH(QString, error);
        QFETCH(bool, rightState);
        QFETCH(bool, withCode);
        QFETCH(QString, failure);
        // Captures by copy, because the function stays in m_browser after this test function has
        // returned, until init replaces it.
        m_browser.answer = [=](const QUrlQuery &consent) {
            QUrlQuery query;
            if (!error.isEmpty())
                query.addQueryItem(u"error"_s, error);
            query.addQueryItem(u"state"_s, rightState ? consent.queryItemValue(u"state"_s) : u"forged"_s);
            if (withCode)
                query.addQueryItem(u"code"_s, u"c"_s);
            return query;
        };
        const auto account = runSignIn();
        QVERIFY(!account);
        QCOMPARE(oauthFailure(account.error()), failure);
        // A redirect that fails a check must end the sign-in before the code is exchanged.
        QCOMPARE(m_server.requests().size(), 0);
    }

    void exchangeReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("failure"); // empty: signed in
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("scopes");

        // Without the braces, so that a row can append fields before closing the object.
        const QByteArray tokens = R"("access_token":"a","refresh_token":"r","expires_in":60)";
        QTest::newRow("scope given") << "{" + tokens + R"(,"scope":"openid email"})" << 200 << QString()
                                     << u"Google account"_s << u"openid email"_s;
        // An ID token that does not have three pieces is passed over rather than failing the
        // sign-in; the account then gets the fallback text as its email.
        QTest::newRow("ID token of two pieces") << "{" + tokens + R"(,"id_token":"a.b"})" << 200 << QString()
                                                << u"Google account"_s << fullScopes;
        QTest::newRow("ID token without email")
            << "{" + tokens + ",\"id_token\":\"" + idToken(R"({"sub":"1"})").toLatin1() + "\"}" << 200 << QString()
            << u"Google account"_s << fullScopes;
        // With both fields present the description is shown; the next row shows the code used when
        // it stands alone.
        QTest::newRow("invalid_grant with description")
            << R"({"error":"invalid_grant","error_description":"Bad Request"})"_ba << 400 << u"Bad Request"_s
            << QString() << QString();
        QTest::newRow("error code only") << R"({"error":"invalid_client"})"_ba << 401 << u"invalid_client"_s
                                         << QString() << QString();
        // Status 200 is not enough, as a sign-in needs a refresh token. A refresh accepts a reply
        // without one.
        QTest::newRow("no refresh token") << R"({"access_token":"a","expires_in":60})"_ba << 200
                                          << u"Google didn't return the expected tokens."_s << QString() << QString();
        // The lifetime has to be a JSON number. The text "60" is not converted and is refused like
        // a missing token.
        QTest::newRow("lifetime as text") << R"({"access_token":"a","refresh_token":"r","expires_in":"60"})"_ba
                                          << 200 << u"Google didn't return the expected tokens."_s << QString()
                                          << QString();
        QTest::newRow("HTML error page") << "<html>oops</html>"_ba << 502
                                         << u"Google returned an unexpected response."_s << QString() << QString();
    }
    void exchangeReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, failure);
        QFETCH(QString, email);
        QFETCH(QString, scopes);
        m_server.on("POST", u"/token"_s).reply(FakeHttpResponse::json(reply, status));
        const auto account = runSignIn();
        if (!failure.isEmpty()) {
            QVERIFY(!account);
            QCOMPARE(oauthFailure(account.error()), failure);
            return;
        }
        QVERIFY2(account, qPrintable(oauthFailure(account.error())));
        QCOMPARE(account->email, email);
        QCOMPARE(account->grantedScopes, std::optional<QString>(scopes));
    }

    void refreshReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("refreshToken");
        QTest::addColumn<QString>("scopes");

        // A refresh reply may leave out both fields. The stored values then have to carry over, or
        // the next refresh would have no token to send.
        QTest::newRow("keeps the refresh token and scopes")
            << R"({"access_token":"new","expires_in":3600})"_ba << QString() << u"old-refresh"_s << u"openid"_s;
        QTest::newRow("takes a new refresh token and scope")
            << R"({"access_token":"new","expires_in":3600,"refresh_token":"rt2","scope":"email"})"_ba << QString()
            << u"rt2"_s << u"email"_s;
        // In a refresh, invalid_grant replaces the server's description with this advice; in the
        // code exchange the description itself is shown.
        QTest::newRow("invalid_grant is revoked")
            << R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})"_ba
            << u"Google access was revoked. Reconnect Google in Settings → Integrations."_s << QString() << QString();
        QTest::newRow("other code") << R"({"error":"invalid_client"})"_ba << u"invalid_client"_s << QString()
                                    << QString();
        QTest::newRow("nothing usable") << R"({})"_ba << u"Google didn't return a refreshed token."_s << QString()
                                        << QString();
    }
    void refreshReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, failure);
        QFETCH(QString, refreshToken);
        QFETCH(QString, scopes);
        // The status follows from the row: 200 when no failure is expected, otherwise 400.
        m_server.on("POST", u"/token"_s).reply(FakeHttpResponse::json(reply, failure.isEmpty() ? 200 : 400));
        const GoogleAccount stored { u"old"_s, u"old-refresh"_s, QDateTime::currentDateTimeUtc(), u"ada@example.com"_s,
            u"openid"_s };
        const auto refreshed = QCoro::waitFor(settle(GoogleOAuth::refresh(stored)));
        // Checked before the rows part ways, so the failing ones cover the request too. The id and
        // secret are the build's own, so a build with other values does not match.
        QCOMPARE(m_server.lastRequest().body,
            "client_id=YOUR_GOOGLE_CLIENT_ID&client_secret=YOUR_GOOGLE_CLIENT_SECRET&grant_type=refresh_token"
            "&refresh_token=old-refresh"_ba);
        if (!failure.isEmpty()) {
            QVERIFY(!refreshed);
            QCOMPARE(oauthFailure(refreshed.error()), failure);
            return;
        }
        QVERIFY(refreshed);
        QCOMPARE(refreshed->accessToken, u"new"_s);
        QCOMPARE(refreshed->refreshToken, refreshToken);
        // None of the replies carries an address, so this one comes from the stored account.
        QCOMPARE(refreshed->email, u"ada@example.com"_s);
        QCOMPARE(refreshed->grantedScopes, std::optional<QString>(scopes));
    }

    void revokeSendsTheTokenInTheBody()
    {
        m_server.on("POST", u"/revoke"_s).reply(FakeHttpResponse::json("{}"));
        QCoro::waitFor(GoogleOAuth::revoke(u"1//refresh+token"_s));
        const RecordedRequest request = m_server.lastRequest();
        QVERIFY(request.query.isEmpty());
        // The token belongs in the body, as query strings tend to end up in logs. Slashes and the
        // plus are encoded, since a form decoder reads a bare plus as a space.
        QCOMPARE(request.body, "token=1%2F%2Frefresh%2Btoken"_ba);

        // Without a server it still returns normally.
        const Endpoints::ScopedOverride closed(&Endpoints::googleOAuth, QUrl(u"http://127.0.0.1:9"_s));
        // There is no settle here, so revoke has to absorb the connection error itself; otherwise
        // waitFor would throw it and the test would fail.
        QCoro::waitFor(GoogleOAuth::revoke(u"t"_s));
    }

    void configuration_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("configured");
        // White space around either value does not stop it from counting as set, while the blank
        // secret below counts as empty.
        QTest::newRow("both set") << u" 12345678901-abc.apps.example "_s << u"SECRET-abc\n"_s << true;
        QTest::newRow("empty id") << QString() << u"s"_s << false;
        QTest::newRow("blank secret") << u"id"_s << u" \n\t"_s << false;
        // The leading space shows that the value is trimmed before it is compared.
        QTest::newRow("placeholder id") << u" YOUR_GOOGLE_CLIENT_ID"_s << u"s"_s << false;
        QTest::newRow("placeholder secret") << u"id"_s << u"YOUR_GOOGLE_CLIENT_SECRET"_s << false;
    }
    void configuration()
    {
        QFETCH(QString, id);
        QFETCH(QString, secret);
        QFETCH(bool, configured);
        QCOMPARE(GoogleOAuth::isConfigured(id, secret), configured);
    }
    void buildDefaultsAreUnconfigured()
    {
        QVERIFY(!GoogleOAuth::isConfigured());
    }

    void mailSendScope_data()
    {
        QTest::addColumn<std::optional<QString>>("scopes");
        // Three answers: true when the send scope is missing, false when it is there, empty when
        // the granted scopes are not known.
        QTest::addColumn<std::optional<bool>>("lacks");
        QTest::newRow("calendar only") << std::optional<QString>(
            u"openid email https://www.googleapis.com/auth/calendar.events"_s) << std::optional<bool>(true);
        QTest::newRow("send between repeated spaces")
            << std::optional<QString>(u"openid   https://www.googleapis.com/auth/gmail.send  email"_s)
            << std::optional<bool>(false);
        QTest::newRow("no scopes") << std::optional<QString>() << std::optional<bool>();
    }
    void mailSendScope()
    {
        QFETCH(std::optional<QString>, scopes);
        QFETCH(std::optional<bool>, lacks);
        const GoogleAccount account { u"a"_s, u"r"_s, QDateTime::currentDateTimeUtc(), u"e"_s, scopes };
        QCOMPARE(GoogleOAuth::lacksMailSendScope(account), lacks);
        // No account at all gives the same empty answer as an account without recorded scopes.
        QCOMPARE(GoogleOAuth::lacksMailSendScope(std::nullopt), std::optional<bool>());
    }
};

QTEST_MAIN(GoogleOAuthTest)
#include "googleoauthtest.moc"
