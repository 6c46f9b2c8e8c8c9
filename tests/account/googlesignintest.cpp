// test-timeout: 240
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "account/SupabaseOAuth.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Outcome.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeAccountBackend.h"
#include "support/FakeAuthorizePage.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

// Declares the enum to Qt's meta-type system, through which addColumn() and QFETCH carry it in the
// redirectOutcomes() table.
Q_DECLARE_METATYPE(FakeAuthorizePage::Outcome)

namespace {

const QString noPortSentence
    = u"Couldn't open a local port for sign-in. Quit anything using ports 33517, 33518, 33519 and try again."_s;

/// @brief Plays the user's browser: opens an address with the network stack, which follows the
/// backend's redirect to the loopback listener as a browser would.
class Browser {
public:
    // Returns at once; the page arrives later through the event loop, so tests wait for lastPage
    // with QTRY_VERIFY. The address is recorded before the request goes out, so opened also counts
    // attempts that fail. The redirect policy allows http to http and refuses https to http.
    void open(const QUrl &url)
    {
        opened.append(url);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            lastPage = reply->readAll();
            // After redirects this is the final address, not the one asked for, so its port tells
            // which loopback listener answered.
            lastPageURL = reply->url();
            reply->deleteLater();
        });
    }

    QList<QUrl> opened;
    QByteArray lastPage;
    QUrl lastPageURL;

private:
    // Declared last and so destroyed first: replies still running are its children and go with it,
    // while the fields their handler writes to still exist.
    QNetworkAccessManager m_network;
};

/// The error a finished sign-in threw, as its sentence; empty when it succeeded.
QString failureOf(const Outcome<QByteArray> &outcome)
{
    if (!outcome.hasError())
        return {};
    // An exception_ptr can't be inspected directly, so it is thrown again to reach its text. An
    // exception not derived from std::exception passes through to the caller.
    try {
        std::rethrow_exception(outcome.error());
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

/// Holds the given loopback ports for the test, as another program would.
std::vector<std::unique_ptr<QTcpServer>> occupy(const QList<int> &ports)
{
    // The ports stay taken for as long as the caller keeps the returned vector. A port that can't
    // be bound is left out without an error, so the caller has to compare the sizes.
    std::vector<std::unique_ptr<QTcpServer>> holders;
    for (const int port : ports) {
        auto holder = std::make_unique<QTcpServer>();
        if (holder->listen(QHostAddress::LocalHost, quint16(port)))
            holders.push_back(std::move(holder));
    }
    return holders;
}

bool portIsFree(quint16 port)
{
    // Binds the port and lets it go again when the probe is destroyed on return. The answer holds
    // for that moment only and reserves nothing.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

/// The query item names of a raw target, in the order sent.
QStringList queryNames(const QByteArray &target)
{
    QStringList names;
    // Without a '?' indexOf() gives -1, so mid(0) takes the whole target. For
    // "/authorize?provider=google&redirect_to=x" the result is provider, redirect_to. Names are
    // left percent-encoded as sent.
    const QString query = QString::fromUtf8(target.mid(target.indexOf('?') + 1));
    for (const QString &item : query.split(u'&'))
        names.append(item.section(u'=', 0, 0));
    return names;
}

} // namespace

class GoogleSignInTest : public QObject {
    Q_OBJECT

private:
    PrivateKeyring m_keyring;
    std::unique_ptr<FakeAccountBackend> m_backend;
    std::unique_ptr<FakeAuthorizePage> m_page;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoints;
    Browser *m_browser = nullptr;
    // The identifier the backend gave the user added in init(). The page signs this user in, and
    // the stored session is compared with it.
    QString m_userId;

    // The callback holds a reference, so the browser must outlive the sign-in. The other fields
    // keep their defaults; a test may replace them before running, as the failing random source
    // does.
    SupabaseOAuth::Environment environment(Browser &browser)
    {
        SupabaseOAuth::Environment env;
        env.openInBrowser = [&browser](const QUrl &url) { browser.open(url); };
        return env;
    }

    // settle() turns a thrown error into an Outcome, so tests can compare its sentence instead of
    // catching it. waitFor() runs an event loop until the coroutine ends, which is also what lets
    // the Browser's requests make progress in the meantime.
    Outcome<QByteArray> runSignIn(SupabaseOAuth::Environment env)
    {
        return QCoro::waitFor(settle(SupabaseOAuth::signInWithGoogle(
            AccountBackend::authBase(), FakeAccountBackend::publishableKey(), std::move(env))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    // The order matters: the backend must be running before its base address is read, and the user
    // must exist before the page is given the identifier. Deleting the session keeps one stored by
    // an earlier test from being taken for this one's result.
    void init()
    {
        m_backend = std::make_unique<FakeAccountBackend>();
        QVERIFY(m_backend->start());
        m_userId = m_backend->addUser(u"ada@example.com"_s, u"secret-pw"_s, u"Ada"_s);
        m_page = std::make_unique<FakeAuthorizePage>(*m_backend, m_userId);
        m_endpoints = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::backend, m_backend->baseUrl());
        KeychainStore::deleteAuthSession();
    }

    void cleanup()
    {
        // Takes things down in the reverse order of init(): the override that points at the
        // backend, then the page that was built on it, then the backend itself.
        m_endpoints.reset();
        m_page.reset();
        m_backend.reset();
        KeychainStore::deleteAuthSession();
    }

    // Unpadded Base64 needs one character for every 6 bits, rounded up. 32 bytes are 256 bits and
    // give 43 characters, 64 bytes are 512 bits and give 86, one byte gives 2, and three bytes
    // fill 4 exactly.
    void randomStringsAreURLSafeOfTheRightLength_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("length");
        QTest::newRow("state, 32 bytes") << 32 << 43;
        QTest::newRow("verifier, 64 bytes") << 64 << 86;
        QTest::newRow("one byte") << 1 << 2;
        QTest::newRow("three bytes") << 3 << 4;
    }

    void randomStringsAreURLSafeOfTheRightLength()
    {
        QFETCH(int, bytes);
        QFETCH(int, length);
        const QRegularExpression alphabet(u"^[A-Za-z0-9_-]+$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString text = SupabaseOAuth::randomURLSafeString(bytes);
            QCOMPARE(text.size(), length);
            QVERIFY2(alphabet.match(text).hasMatch(), qPrintable(text));
            seen.insert(text);
        }
        // Only long values can be expected to differ. One byte has 256 possible values, so 50
        // draws would very likely contain a repeat, while for 32 random bytes a repeat is
        // practically impossible.
        if (bytes >= 32)
            QCOMPARE(seen.size(), 50);
    }

    void challengeIsTheUnpaddedBase64URLOfTheVerifiersSHA256()
    {
        // The worked example of the PKCE standard.
        QCOMPARE(SupabaseOAuth::codeChallenge(u"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"_s),
            u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
    }

    // Comparing the whole text fixes more than the order: it also pins the lower-case s256 and the
    // ':' and '/' that stay unescaped inside redirect_to.
    void authorizeAddressKeepsItsQueryOrder()
    {
        const QUrl url = SupabaseOAuth::authorizeURL(QUrl(u"https://project.example/auth/v1"_s),
            LoopbackRedirectServer::redirectURI(33518), u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);
        QCOMPARE(url.toString(QUrl::FullyEncoded),
            u"https://project.example/auth/v1/authorize?provider=google&redirect_to=http://127.0.0.1:33518/oauth/"
            u"callback"
            u"&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=s256"_s);
    }

    void failingRandomSourceStopsTheSignInBeforeAnythingOpens()
    {
        int calls = 0;
        // Counts through a reference, so copies of this source share one counter. Returning false
        // reports the failure, and the array is left untouched.
        const SupabaseOAuth::RandomBytesSource failing = [&calls](QByteArray &) {
            ++calls;
            return false;
        };
        try {
            (void)SupabaseOAuth::randomURLSafeString(32, failing);
            QFAIL("a failed random source gave a value");
        } catch (const SupabaseOAuth::OAuthError &error) {
            QCOMPARE(error.kind(), SupabaseOAuth::OAuthError::Kind::unexpected);
            QCOMPARE(error.description(),
                u"Sign-in couldn't start because the system's secure random source failed. Try again."_s);
        }

        Browser browser;
        SupabaseOAuth::Environment env = environment(browser);
        env.randomBytes = failing;
        const Outcome<QByteArray> outcome = runSignIn(env);
        QCOMPARE(failureOf(outcome),
            u"Sign-in couldn't start because the system's secure random source failed. Try again."_s);
        // One call comes from the direct use above and one from the sign-in, so the sign-in gives
        // up at the first failure without asking again. The checks that follow show that it
        // stopped with no page opened and no port held.
        QCOMPARE(calls, 2);
        QVERIFY(browser.opened.isEmpty());
        QCOMPARE(m_page->authorizeCount(), 0);
        QVERIFY(portIsFree(33517));
    }

    // An expected port of 0 stands for a sign-in that must fail because no port is left. The "only
    // the second taken" row shows that the search ends at the first free port and does not look at
    // the later ones.
    void triesTheThreeLoopbackPortsInOrder_data()
    {
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<int>("expectedPort");
        QTest::newRow("all free") << QList<int> {} << 33517;
        QTest::newRow("first taken") << QList<int> { 33517 } << 33518;
        QTest::newRow("first two taken") << QList<int> { 33517, 33518 } << 33519;
        QTest::newRow("only the second taken") << QList<int> { 33518 } << 33517;
        QTest::newRow("all three taken") << QList<int> { 33517, 33518, 33519 } << 0;
    }

    void triesTheThreeLoopbackPortsInOrder()
    {
        QFETCH(QList<int>, taken);
        QFETCH(int, expectedPort);
        // The three ports lie in the range the system hands out for outgoing connections, which the
        // tests running beside this one may hold for a while: the rows start once all three are free.
        QTRY_VERIFY_WITH_TIMEOUT(portIsFree(33517) && portIsFree(33518) && portIsFree(33519), 30000);
        // The holders must live to the end of the slot, or the ports would be free again during
        // the sign-in. The size check makes sure that each port of the row is really held, since
        // occupy() skips those it can't get.
        const auto holders = occupy(taken);
        QCOMPARE(int(holders.size()), int(taken.size()));

        Browser browser;
        const Outcome<QByteArray> outcome = runSignIn(environment(browser));
        if (expectedPort == 0) {
            QCOMPARE(failureOf(outcome), noPortSentence);
            QVERIFY(browser.opened.isEmpty());
            QCOMPARE(m_page->authorizeCount(), 0);
            return;
        }
        QVERIFY2(outcome.has_value(), qPrintable(failureOf(outcome)));
        QCOMPARE(browser.opened.size(), 1);
        const QString redirectTo
            = QUrlQuery(browser.opened.first()).queryItemValue(u"redirect_to"_s, QUrl::FullyDecoded);
        // The port must agree in three places: the address sent to the backend, the page the
        // browser ends on, and the listener that is closed afterwards. With 33517 taken, all three
        // are 33518.
        QCOMPARE(redirectTo, u"http://127.0.0.1:%1/oauth/callback"_s.arg(expectedPort));
        // The sign-in can finish before the browser has read its last page, so the page is waited
        // for.
        QTRY_VERIFY(!browser.lastPage.isEmpty());
        QVERIFY(browser.lastPage.contains("Quorvel is connected to Google."));
        QCOMPARE(browser.lastPageURL.port(), expectedPort);
        QVERIFY2(portIsFree(quint16(expectedPort)), "the listener is stopped after the exchange");
    }

    void signsInThroughTheBrowserAndStoresTheSession()
    {
        Browser browser;
        // The services are handed to the constructor before the manager exists, so the callbacks
        // capture this pointer by reference and read it only when called. It must be set before
        // signInWithGoogle() runs. Being declared earlier, the browser and the pointer both
        // outlive the manager.
        AuthManager *managerPointer = nullptr;
        AuthManager::Services services;
        services.publishableKey = FakeAccountBackend::publishableKey();
        services.openURL = [&browser](const QUrl &url) { browser.open(url); };
        services.signInWithGoogle = [&managerPointer](QUrl authBase, QString key, std::stop_token token) {
            SupabaseOAuth::Environment env;
            // The address goes through the manager's own openInBrowser() instead of straight to
            // the browser, so the test also covers the manager's part of the path.
            env.openInBrowser = [&managerPointer](const QUrl &url) { managerPointer->openInBrowser(url); };
            return SupabaseOAuth::signInWithGoogle(
                std::move(authBase), std::move(key), std::move(env), std::move(token));
        };
        AuthManager manager(services);
        managerPointer = &manager;

        manager.signInWithGoogle();
        // The provider name is already set when signInWithGoogle() returns, with the sign-in still
        // under way. It is cleared at the end, possibly after isAuthenticated() turns true, so
        // that check waits.
        QCOMPARE(manager.oauthProviderName(), u"google"_s);
        QTRY_VERIFY_WITH_TIMEOUT(manager.isAuthenticated(), 15'000);
        QCOMPARE(manager.email(), u"ada@example.com"_s);
        QTRY_COMPARE(manager.oauthProviderName(), QString());
        QCOMPARE(manager.errorMessage(), QString());
        const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
        QVERIFY(session);
        QCOMPARE(session->userId, m_userId);
        QVERIFY(!session->accessToken.isEmpty());
        QCOMPARE(m_page->exchangeCount(), 1);

        // The authorize request: four items in order; a fresh verifier whose challenge was sent.
        const QByteArray target = m_page->lastAuthorizeTarget();
        QCOMPARE(queryNames(target),
            (QStringList { u"provider"_s, u"redirect_to"_s, u"code_challenge"_s, u"code_challenge_method"_s }));
        const QUrlQuery query(QString::fromUtf8(target.mid(target.indexOf('?') + 1)));
        QCOMPARE(query.queryItemValue(u"provider"_s), u"google"_s);
        QCOMPARE(query.queryItemValue(u"code_challenge_method"_s), u"s256"_s);
        const QString challenge = query.queryItemValue(u"code_challenge"_s);
        QCOMPARE(challenge.size(), 43);
        QCOMPARE(m_page->lastVerifier().size(), 86);
        // Computes the challenge again from the verifier that reached the exchange. Equality
        // proves that both requests of this sign-in used the same pair; the sizes 43 and 86 match
        // a SHA-256 digest and 64 random bytes in unpadded Base64.
        QCOMPARE(SupabaseOAuth::codeChallenge(m_page->lastVerifier()), challenge);
        QTRY_VERIFY(portIsFree(33517));
    }

    // The sentence is the error the caller gets and the page is the text the browser shows. They
    // are separate columns because they can differ, as in the "provider error" row. The first row
    // carries both a refusal and a code, and the refusal decides.
    void redirectOutcomes_data()
    {
        QTest::addColumn<FakeAuthorizePage::Outcome>("outcome");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("page");
        QTest::newRow("declined, with a code")
            << FakeAuthorizePage::Outcome::declinedWithCode << u"Google sign-in was cancelled."_s
            << u"Google sign-in was cancelled."_s;
        QTest::newRow("provider error") << FakeAuthorizePage::Outcome::failed
                                        << u"Google sign-in failed (server_error)."_s
                                        << u"Google sign-in was cancelled."_s;
        QTest::newRow("no code") << FakeAuthorizePage::Outcome::withoutCode
                                 << u"Google sign-in came back without an authorization code."_s
                                 << u"Quorvel is connected to Google."_s;
    }

    void redirectOutcomes()
    {
        QFETCH(FakeAuthorizePage::Outcome, outcome);
        QFETCH(QString, sentence);
        QFETCH(QString, page);
        // Set before the sign-in starts, because the page needs it by the time the browser's
        // request arrives.
        m_page->outcome = outcome;
        Browser browser;
        const Outcome<QByteArray> result = runSignIn(environment(browser));
        QCOMPARE(failureOf(result), sentence);
        // In none of these rows may the token endpoint be asked, not even in the one where a code
        // came back.
        QCOMPARE(m_page->exchangeCount(), 0);
        QTRY_VERIFY(!browser.lastPage.isEmpty());
        QVERIFY(browser.lastPage.contains(page.toUtf8()));
        QVERIFY(portIsFree(33517));
    }

    // For an error status the sentence comes from the JSON body: error_description wins over
    // message and msg, and a msg that is not text is passed over. With no usable text the sentence
    // names the status, as in (503). For 200 and 201 the body is returned byte for byte, without
    // being checked as JSON.
    void exchangeAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("400 with msg") << 400 << QByteArray(R"({"code":400,"msg":"Flow state expired"})")
                                      << u"Flow state expired"_s << QByteArray();
        QTest::newRow("400, error_description first")
            << 400 << QByteArray(R"({"message":"m","error_description":"d","msg":"g"})") << u"d"_s << QByteArray();
        QTest::newRow("400 with a number for msg")
            << 400 << QByteArray(R"({"msg":5})") << u"Sign-in couldn't be completed (400)."_s << QByteArray();
        QTest::newRow("400, empty body") << 400 << QByteArray() << u"Sign-in couldn't be completed (400)."_s
                                         << QByteArray();
        QTest::newRow("503, array body") << 503 << QByteArray("[]") << u"Sign-in couldn't be completed (503)."_s
                                         << QByteArray();
        QTest::newRow("200, empty body") << 200 << QByteArray() << QString() << QByteArray();
        QTest::newRow("201, any bytes") << 201 << QByteArray("not json") << QString() << QByteArray("not json");
    }

    void exchangeAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        QFETCH(QByteArray, bytes);
        // Puts the row's status and body in place of the normal answer to one PKCE token request.
        // The authorize step before it runs as usual, so a real code reaches the exchange.
        m_backend->server()
            .on("POST", u"/auth/v1/token"_s)
            .withQueryItem(u"grant_type"_s, u"pkce"_s)
            .once()
            .reply(FakeHttpResponse::bytes(body, "application/json", status));
        Browser browser;
        const Outcome<QByteArray> result = runSignIn(environment(browser));
        QCOMPARE(failureOf(result), sentence);
        // The value is read only when success is expected; a failed Outcome holds an error
        // instead.
        if (sentence.isEmpty())
            QCOMPARE(*result, bytes);
        // The exchange must be the last request the backend sees, so this also shows that nothing
        // is sent after it.
        const RecordedRequest exchange = m_backend->server().lastRequest();
        QCOMPARE(exchange.path, u"/auth/v1/token"_s);
        QCOMPARE(exchange.query.toString(), u"grant_type=pkce"_s);
        QVERIFY(!exchange.hasHeader("authorization"));
        // QJsonObject::keys() is sorted, so this proves that exactly these two fields were sent
        // but says nothing about their order in the body.
        QCOMPARE(exchange.json().object().keys(), (QStringList { u"auth_code"_s, u"code_verifier"_s }));
        QVERIFY(portIsFree(33517));
    }

    void cancellingEndsTheWaitAndFreesThePort()
    {
        Browser browser;
        SupabaseOAuth::Environment env;
        env.openInBrowser = [&browser](const QUrl &url) { browser.opened.append(url); }; // the user never returns
        std::stop_source stop;
        auto running = settle(SupabaseOAuth::signInWithGoogle(
            AccountBackend::authBase(), FakeAccountBackend::publishableKey(), env, stop.get_token()));
        // Runs the event loop until the sign-in has asked for the browser. By then the listener is
        // up, so the next check finds the port held, and the stop request arrives during the wait
        // for the redirect.
        QTRY_COMPARE(browser.opened.size(), 1);
        QVERIFY(!portIsFree(33517));
        stop.request_stop();
        const Outcome<QByteArray> outcome = QCoro::waitFor(std::move(running));
        QVERIFY(outcome.hasError());
        // Cancelling must end in its own exception type, so that callers can tell it from a failed
        // sign-in.
        QVERIFY_THROWS_EXCEPTION(CancelledError, std::rethrow_exception(outcome.error()));
        QVERIFY(portIsFree(33517));
    }

    // Only the JSON value true under external counts. The text "true", a google key at the top
    // level, or a good body with status 500 all leave Google out. Status 0 stands for a backend
    // that is not running.
    void enabledProviders_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("google");
        QTest::newRow("google true") << 200 << QByteArray(R"({"external":{"google":true,"email":true}})") << true;
        QTest::newRow("google false") << 200 << QByteArray(R"({"external":{"google":false}})") << false;
        QTest::newRow("google as text") << 200 << QByteArray(R"({"external":{"google":"true"}})") << false;
        QTest::newRow("no external") << 200 << QByteArray(R"({"google":true})") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false;
        QTest::newRow("status 500") << 500 << QByteArray(R"({"external":{"google":true}})") << false;
        QTest::newRow("no server") << 0 << QByteArray() << false;
    }

    void enabledProviders()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, google);
        // The stopped server leaves the endpoint override in place, so the request goes to an
        // address where nothing answers any more.
        if (status == 0)
            m_backend->server().stop();
        else
            m_backend->server().on("GET", u"/auth/v1/settings"_s).reply(FakeHttpResponse::json(body, status));
        const QSet<SupabaseOAuth::Provider> providers = QCoro::waitFor(
            SupabaseOAuth::fetchEnabledProviders(AccountBackend::authBase(), FakeAccountBackend::publishableKey()));
        // Each failure must come back as an empty set; an exception would leave waitFor() and fail
        // the row. The size check also shows that "email":true in the first row adds no provider.
        QCOMPARE(providers.contains(SupabaseOAuth::Provider::google), google);
        QCOMPARE(providers.size(), google ? 1 : 0);
        // Skipped when the server was stopped, since no request reached it that could be looked
        // at.
        if (status != 0)
            QCOMPARE(m_backend->server().lastRequest().header("apikey"), FakeAccountBackend::publishableKey().toUtf8());
    }
};

QTEST_GUILESS_MAIN(GoogleSignInTest)
#include "googlesignintest.moc"
