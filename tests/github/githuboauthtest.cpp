// The device sign-in against a local fake GitHub web host, its waits taken from a manual clock.
#include "integrations/github/GitHubOAuth.h"
#include "base/Endpoints.h"
#include "base/async/Clock.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Turns an outcome's error into text that a test can compare. No error gives an empty string, an
// OAuthError gives its own sentence, and any other standard exception is marked with "other: " so
// it can't pass for a sign-in failure.
QString oauthFailure(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const GitHubOAuth::OAuthError &oauth) {
        return oauth.description();
    } catch (const std::exception &other) {
        return u"other: "_s + QString::fromUtf8(other.what());
    }
}

// The extra fields are pasted in right before the closing brace, so they must start with a comma
// or be empty. The part before them is valid in itself, which lets each row test only what it
// adds.
QByteArray deviceAnswer(const QString &extra)
{
    return (
        uR"({"user_code":"ABCD-1234","device_code":"dev-1","verification_uri":"https://github.example/login/device")"_s
        + extra + u"}"_s)
        .toUtf8();
}

// Failure texts are built from this start plus a reason: GitHub's own description when the answer
// has one, otherwise the hint in checkApp.
const QString noDeviceCode = u"GitHub didn't issue a device code. "_s;
const QString checkApp = u"Check that the OAuth app's client ID is right and Device Flow is enabled on it."_s;

} // namespace

class GitHubOAuthTest : public QObject {
    Q_OBJECT

private:
    // One server serves the whole class. It is declared before the overrides that point to it, so
    // it is destroyed after them.
    FakeHttpServer m_server;
    QTemporaryDir m_dir;
    // Held by pointer because an override can be made only once the server has started and its
    // base URL can be read.
    std::unique_ptr<Endpoints::ScopedOverride> m_web;
    std::unique_ptr<Endpoints::ScopedOverride> m_api;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // Done before any test stores a login, so that those writes go to the temporary folder and
        // not to the user's own settings.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        m_web = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubWeb, m_server.baseUrl());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, m_server.baseUrl());
    }
    // QtTest calls this before each test and each table row. Tests compare the total number of
    // requests, so anything left from an earlier row would break their counts.
    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
    }

    void configuredClientIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("configured");
        QTest::newRow("empty") << QString() << false;
        // A string of blanks counts as empty, and the last row shows that blanks around a real ID
        // do no harm.
        QTest::newRow("blank") << u" \n"_s << false;
        QTest::newRow("placeholder") << u"YOUR_CLIENT_ID"_s << false;
        QTest::newRow("real") << u" Iv1a2b3c4d5e6f7g8h9i "_s << true;
    }
    void configuredClientIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, configured);
        QCOMPARE(GitHubOAuth::isConfigured(id), configured);
    }

    // Where a failure is expected, the interval column is a filler that deviceCodes() doesn't
    // compare.
    void deviceCodes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("failure"); // empty: a code
        QTest::addColumn<double>("interval");

        QTest::newRow("full") << deviceAnswer(u",\"expires_in\":900,\"interval\":1"_s) << QString() << 1.0;
        // The interval is optional and falls back to 5 seconds.
        QTest::newRow("no interval") << deviceAnswer(u",\"expires_in\":900"_s) << QString() << 5.0;
        // A number sent as a string is not converted: "9" is treated as missing, so the wait is 5
        // and not 9.
        QTest::newRow("interval a string")
            << deviceAnswer(u",\"expires_in\":900,\"interval\":\"9\""_s) << QString() << 5.0;
        // Unlike the interval, the lifetime has no default. Without a numeric expires_in the whole
        // answer is refused.
        QTest::newRow("no expires_in") << deviceAnswer(QString()) << noDeviceCode + checkApp << 0.0;
        QTest::newRow("expires_in a string")
            << deviceAnswer(u",\"expires_in\":\"900\""_s) << noDeviceCode + checkApp << 0.0;
        QTest::newRow("error description")
            << R"({"error":"unauthorized_client","error_description":"Device flow is off."})"_ba
            << noDeviceCode + u"Device flow is off."_s << 0.0;
        // This address is meant to be opened by the user, so this row and the next two demand a
        // web address with a host. Script, hostless and file addresses all end in the same
        // failure.
        QTest::newRow("address not on the web")
            << R"({"user_code":"A","device_code":"d","verification_uri":"javascript:void","expires_in":900})"_ba
            << noDeviceCode + checkApp << 0.0;
        QTest::newRow("address without a host")
            << R"({"user_code":"A","device_code":"d","verification_uri":"https:///device","expires_in":900})"_ba
            << noDeviceCode + checkApp << 0.0;
        QTest::newRow("file address")
            << R"({"user_code":"A","device_code":"d","verification_uri":"file:///etc/passwd","expires_in":900})"_ba
            << noDeviceCode + checkApp << 0.0;
        // An answer that can't be parsed gets a sentence of its own, without the usual start from
        // noDeviceCode.
        QTest::newRow("not JSON") << "<html>busy</html>"_ba << u"GitHub returned an unexpected response."_s << 0.0;
    }
    void deviceCodes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, failure);
        QFETCH(double, interval);

        // Every row is answered with status 400, even those that expect a code. This shows that
        // the body decides the result and not the status.
        m_server.on("POST", u"/login/device/code"_s).reply(FakeHttpResponse::json(answer, 400));
        ManualClock clock;
        // The blanks around the client ID must be gone from the body checked below. settle() gives
        // an outcome that holds either the code or the exception, so a failure can be compared
        // instead of ending the test.
        const auto code = QCoro::waitFor(settle(GitHubOAuth::requestDeviceCode(u" client-1 "_s, clock)));
        const RecordedRequest sent = m_server.lastRequest();
        QCOMPARE(sent.body, "client_id=client-1&scope=repo"_ba);
        QCOMPARE(sent.header("content-type"), "application/x-www-form-urlencoded"_ba);
        QCOMPARE(sent.header("accept"), "application/json"_ba);
        QCOMPARE(sent.header("user-agent"), "Quorvel"_ba);
        // Runs for successes too, where the missing error becomes an empty text and matches the
        // empty failure column. Only after that is the code itself read.
        QCOMPARE(oauthFailure(code.error()), failure);
        if (failure.isEmpty()) {
            QCOMPARE(code->userCode, u"ABCD-1234"_s);
            QCOMPARE(code->deviceCode, u"dev-1"_s);
            QCOMPARE(code->verificationURL, QUrl(u"https://github.example/login/device"_s));
            QCOMPARE(code->interval, interval);
            // The expiry is counted from the injected clock. Nothing advances that clock here, so
            // the difference is exactly the 900 seconds from the answer.
            QCOMPARE(clock.wallNow().secsTo(code->expiresAt), 900);
        }
    }

    void hugeLifetimesAreClamped()
    {
        // 1e300 is far outside the range of a 64-bit integer, and converting such a double is
        // undefined in C++. The lifetime has to be limited first, and the expiry must still be a
        // valid date.
        m_server.on("POST", u"/login/device/code"_s)
            .reply(FakeHttpResponse::json(deviceAnswer(u",\"expires_in\":1e300"_s)));
        ManualClock clock;
        const auto code = QCoro::waitFor(settle(GitHubOAuth::requestDeviceCode(u"c"_s, clock)));
        QVERIFY(code.has_value());
        QVERIFY(code->expiresAt.isValid());
        QCOMPARE(clock.wallNow().secsTo(code->expiresAt), qint64(GitHubOAuth::maximumCodeLifetimeSeconds));
    }

    // Each row is a script: the answers are served in order, and each entry in waits is the sleep
    // expected before the matching poll. The two lists therefore have the same length.
    void polling_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<int>("expiresIn");
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<QList<int>>("waits"); // seconds before each poll
        QTest::addColumn<QString>("result"); // the token, or "error: " + the sentence

        const QByteArray pending = R"({"error":"authorization_pending"})";
        const QByteArray token = R"({"access_token":"gho_abc","token_type":"bearer"})";
        const QString expired = u"error: The code expired before it was entered on GitHub. Try connecting again."_s;
        // An interval of 1 is raised to 5 seconds, so both waits are 5.
        QTest::newRow("pending, then the token")
            << 1.0 << 900 << QList<QByteArray> { pending, token } << QList<int> { 5, 5 } << u"gho_abc"_s;
        // The interval sent with slow_down replaces the old one and stays in force: the wait after
        // the following pending answer is 10 as well.
        QTest::newRow("slow_down with an interval")
            << 5.0 << 900 << QList<QByteArray> { R"({"error":"slow_down","interval":10})", pending, token }
            << QList<int> { 5, 10, 10 } << u"gho_abc"_s;
        // Without an interval each slow_down adds 5 seconds to the current wait: 6, then 11, then
        // 16.
        QTest::newRow("slow_down without an interval")
            << 6.0 << 900 << QList<QByteArray> { R"({"error":"slow_down"})", R"({"error":"slow_down"})", token }
            << QList<int> { 6, 11, 16 } << u"gho_abc"_s;
        // The requested wait is cut to 900 seconds. The code lives for 3600 here so that it is
        // still valid when the second poll comes, 905 seconds after the start.
        QTest::newRow("slow_down asking too much")
            << 5.0 << 3600 << QList<QByteArray> { R"({"error":"slow_down","interval":1e12})", token }
            << QList<int> { 5, 900 } << u"gho_abc"_s;
        // A negative interval must not shorten the wait, which stays at 5.
        QTest::newRow("slow_down asking a negative wait")
            << 5.0 << 900 << QList<QByteArray> { R"({"error":"slow_down","interval":-3})", token }
            << QList<int> { 5, 5 } << u"gho_abc"_s;
        // Expiry is checked before a wait and not after it. At 5 seconds the code still has 3
        // left, so a second wait starts and its poll is sent at 10. Only then does the loop end,
        // after two requests.
        QTest::newRow("expired by the clock")
            << 5.0 << 8 << QList<QByteArray> { pending, pending } << QList<int> { 5, 5 } << expired;
        QTest::newRow("expired by GitHub")
            << 5.0 << 900 << QList<QByteArray> { R"({"error":"expired_token"})" } << QList<int> { 5 } << expired;
        QTest::newRow("denied") << 5.0 << 900 << QList<QByteArray> { R"({"error":"access_denied"})" }
                                << QList<int> { 5 }
                                << u"error: GitHub authorization was declined \u2014 nothing was connected."_s;
        // A token is accepted even when the same answer carries an error.
        QTest::newRow("token beside an error")
            << 5.0 << 900 << QList<QByteArray> { R"({"error":"slow_down","access_token":"t2"})" } << QList<int> { 5 }
            << u"t2"_s;
        QTest::newRow("other error with a description")
            << 5.0 << 900
            << QList<QByteArray> { R"({"error":"incorrect_client_credentials","error_description":"Bad client."})" }
            << QList<int> { 5 } << u"error: Bad client."_s;
        QTest::newRow("neither token nor error")
            << 5.0 << 900 << QList<QByteArray> { R"({"ok":true})" } << QList<int> { 5 }
            << u"error: GitHub returned an unexpected response while waiting for approval."_s;
        QTest::newRow("an HTML page") << 5.0 << 900 << QList<QByteArray> { "<html>" } << QList<int> { 5 }
                                      << u"error: GitHub returned an unexpected response."_s;
    }
    void polling()
    {
        QFETCH(double, interval);
        QFETCH(int, expiresIn);
        QFETCH(QList<QByteArray>, answers);
        QFETCH(QList<int>, waits);
        QFETCH(QString, result);

        QList<QByteArray> queue = answers;
        // The queue is captured by reference, so the route may be used only while this function
        // runs; init() clears it before the next row. A poll beyond the script would get an empty
        // object.
        m_server.on("POST", u"/login/oauth/access_token"_s).reply([&queue](const RecordedRequest &) {
            return FakeHttpResponse::json(queue.isEmpty() ? QByteArray("{}") : queue.takeFirst());
        });
        ManualClock clock;
        const GitHubOAuth::DeviceCode code { u"U"_s, QUrl(u"https://github.example/d"_s), u"dev-9"_s, interval,
            clock.wallNow().addSecs(expiresIn) };
        // The poll runs in the background while the loop below plays the part of time. It moves on
        // only when the clock is advanced and the event loop gets to run.
        auto poll = settle(GitHubOAuth::pollForToken(code, u"client-1"_s, clock));
        for (const int wait : std::as_const(waits)) {
            // Wait until the poll is really asleep. Before that there may be no deadline to read,
            // and advancing the clock early would shift the expected waits.
            QTRY_COMPARE(clock.pendingSleepers(), 1);
            QCOMPARE(*clock.nextDeadline() - clock.now(), std::chrono::nanoseconds(std::chrono::seconds(wait)));
            // Counted before the clock moves, because advancing it is what sets off the request.
            // Waiting for one more keeps each step of the script tied to one poll.
            const qsizetype before = m_server.requests().size();
            clock.advance(std::chrono::seconds(wait));
            QVERIFY(m_server.waitForRequests(before + 1));
        }
        const auto outcome = QCoro::waitFor(std::move(poll));
        QCOMPARE(outcome.has_value() ? *outcome : u"error: "_s + oauthFailure(outcome.error()), result);
        // The number of requests must equal the number of waits, so a further poll after the final
        // answer would be noticed.
        QCOMPARE(m_server.requests().size(), waits.size());
        QCOMPARE(m_server.lastRequest().body,
            "client_id=client-1&device_code=dev-9&grant_type=urn:ietf:params:oauth:grant-type:device_code"_ba);
    }

    void anExpiredCodeSendsNothing()
    {
        ManualClock clock;
        // The code expires at this very moment, which already counts as expired. Nothing advances
        // the clock, so a poll that slept before checking would hang here.
        const GitHubOAuth::DeviceCode code { u"U"_s, QUrl(u"https://g/d"_s), u"d"_s, 5, clock.wallNow() };
        const auto outcome = QCoro::waitFor(settle(GitHubOAuth::pollForToken(code, u"c"_s, clock)));
        QCOMPARE(oauthFailure(outcome.error()),
            u"The code expired before it was entered on GitHub. Try connecting again."_s);
        QCOMPARE(m_server.requests().size(), 0);
    }

    void cancellingStopsThePoll()
    {
        ManualClock clock;
        const GitHubOAuth::DeviceCode code { u"U"_s, QUrl(u"https://g/d"_s), u"d"_s, 5, clock.wallNow().addSecs(900) };
        std::stop_source stop;
        auto poll = settle(GitHubOAuth::pollForToken(code, u"c"_s, clock, stop.get_token()));
        // The stop is requested only once the poll is asleep, so the test covers the interruption
        // of a wait and not a start that was already cancelled.
        QTRY_COMPARE(clock.pendingSleepers(), 1);
        stop.request_stop();
        const auto outcome = QCoro::waitFor(std::move(poll));
        QVERIFY(outcome.hasError());
        // Cancelling arrives as an exception other than OAuthError, so a caller can tell it from a
        // failed sign-in. No request was sent, since the first wait never ended.
        QVERIFY(oauthFailure(outcome.error()).startsWith(u"other: "_s));
        QCOMPARE(m_server.requests().size(), 0);
    }

    void refreshingTheLoginKeepsTheStoredOneOnFailure()
    {
        // Puts a known login in place, so that the failures below have something to lose.
        GitHubOAuth::keepLogin(Settings::shared(), u"old-login"_s);
        // Each route answers a single request, so the three steps of this test can queue different
        // answers for the same address.
        m_server.on("GET", u"/user"_s).once().reply(FakeHttpResponse::json(R"({"message":"Bad credentials"})", 401));
        QCOMPARE(QCoro::waitFor(GitHubOAuth::refreshLogin(u"gho_bad"_s)), std::optional<QString>());
        QCOMPARE(GitHubOAuth::storedLogin(), std::optional(u"old-login"_s));
        const RecordedRequest sent = m_server.lastRequest();
        QCOMPARE(sent.header("authorization"), "Bearer gho_bad"_ba);
        QCOMPARE(sent.header("accept"), "application/vnd.github+json"_ba);
        QCOMPARE(sent.header("x-github-api-version"), "2022-11-28"_ba);

        // A successful answer with an empty login is treated like a failure: nothing is returned
        // and the old login stays.
        m_server.on("GET", u"/user"_s).once().reply(FakeHttpResponse::json(R"({"login":""})"));
        QCOMPARE(QCoro::waitFor(GitHubOAuth::refreshLogin(u"t"_s)), std::optional<QString>());
        QCOMPARE(GitHubOAuth::storedLogin(), std::optional(u"old-login"_s));

        m_server.on("GET", u"/user"_s).once().reply(FakeHttpResponse::json(R"({"login":"octo"})"));
        QCOMPARE(QCoro::waitFor(GitHubOAuth::refreshLogin(u"t"_s)), std::optional(u"octo"_s));
        QCOMPARE(GitHubOAuth::storedLogin(), std::optional(u"octo"_s));

        // Storing a blank login directly clears the stored one. That differs from a failed
        // refresh, which leaves it alone.
        GitHubOAuth::keepLogin(Settings::shared(), u"   "_s);
        QCOMPARE(GitHubOAuth::storedLogin(), std::optional<QString>());
    }
};

QTEST_GUILESS_MAIN(GitHubOAuthTest)
#include "githuboauthtest.moc"
