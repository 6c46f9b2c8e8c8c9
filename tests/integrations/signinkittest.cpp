// The connectors' shared sign-in kit: the brokered start and poll against a fake account backend
// on a manual clock (with Slack's and Notion's rows), and the single-flight renewal.
#include "integrations/BrokeredSignIn.h"
#include "integrations/SingleFlight.h"
#include "integrations/notion/NotionOAuth.h"
#include "integrations/slack/SlackOAuth.h"

#include "base/async/Cancellation.h"
#include "base/async/OneShot.h"
#include "base/async/Outcome.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs whole brokered sign-ins against a fake account backend, with time moved by hand, and runs
// shared renewals without any backend. A sign-in test registers a function or a canned reply,
// starts signIn on environment(), lets drive() move the clock from one poll wait to the next, and
// then takes the settled outcome. failureText() turns an outcome's error into text that can be
// compared with the message a user would read. The fixture is started and stopped around each
// test, and the list of opened pages is cleared with it. The renewal tests hold their work open
// with a OneShot, so the order in which runs overlap and finish is fixed.
QString failureText(const std::exception_ptr &error)
{
    // std::rethrow_exception needs a non-null pointer, so an outcome without an error ends here
    // and reads as empty text.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const SignInKit::OAuthError &oauth) {
        return oauth.description();
    } catch (const CancelledError &) {
        return u"cancelled"_s;
    } catch (const std::exception &other) {
        // The prefix keeps an unexpected exception from passing for an expected sign-in message.
        return u"other: "_s + QString::fromUtf8(other.what());
    }
}

// What the fake function hands over on approval. The approved sign-in expects these three values
// back as accessToken, userID and teamName.
const QJsonObject slackPayload { { u"access_token"_s, u"xoxp-1"_s }, { u"user_id"_s, u"U1"_s },
    { u"team_name"_s, u"Acme"_s } };

} // namespace

class SignInKitTest : public QObject {
    Q_OBJECT

private:
    // A keyring of this test's own: the session's keyring is shared with tests running beside it.
    KeyringTesting::PrivateKeyring m_keyring;
    AccountTestFixture m_account;
    // Addresses the sign-in asked to open, in order. Recording them instead of opening a browser
    // lets a test check that a page was opened, or that a failed start opened none.
    QList<QUrl> m_opened;

    // The account and clock stay owned by the fixture, so an environment may be used only between
    // init() and cleanup() of the same test.
    BrokeredSignIn::Environment environment()
    {
        BrokeredSignIn::Environment environment;
        environment.account = m_account.auth.get();
        environment.clock = m_account.clock.get();
        environment.openBrowser = [this](const QUrl &url) { m_opened.append(url); };
        return environment;
    }

    /// Lets the poll's sleeps run out one after another until `task` settles; the waits seen.
    template <typename T> QList<int> drive(QCoro::Task<Outcome<T>> &task, int most = 200)
    {
        QList<int> waits;
        ManualClock &clock = *m_account.clock;
        while (!task.isReady() && waits.size() < most) {
            // Between two polls only the poll's own sleep is pending (a request adds its time limit).
            const auto sleeping = [&] {
                // Both conditions matter: two sleepers mean a request is still under way, and a
                // lone deadline more than 5 s off is not a poll wait. Advancing the clock in
                // either state could run out a request's time limit.
                return task.isReady()
                    || (clock.pendingSleepers() == 1
                        && *clock.nextDeadline() - clock.now() <= std::chrono::nanoseconds(5s));
            };
            // Spins the event loop for up to 5 s of real time so that replies from the local
            // server can arrive; the manual clock stands still meanwhile.
            if (!QTest::qWaitFor(sleeping, 5000))
                break;
            // The wait above also ends when the task settles, and then there may be no deadline
            // left to dereference.
            if (task.isReady())
                break;
            const auto wait = *clock.nextDeadline() - clock.now();
            // Noted before the clock moves, because afterwards nothing of the wait is left. Whole
            // seconds are kept, so a 2 s sleep is recorded as 2.
            waits.append(int(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
            clock.advance(wait);
        }
        return waits;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Done once for the whole run. The start reports failure as text, and an empty text means
        // the keyring is up and can be put to use for this process.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }
    void init()
    {
        QVERIFY(m_account.start());
        m_account.signIn(7200);
        m_opened.clear();
    }

    void cleanup() { m_account.stop(); }

    void functionAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("address");
        // With or without a trailing slash the base must give the same address, so joining the
        // path may not double the slash.
        QTest::newRow("no slash") << u"https://abc.backend.example"_s
                                  << u"https://abc.backend.example/functions/v1/slack-oauth"_s;
        QTest::newRow("trailing slash") << u"https://abc.backend.example/"_s
                                        << u"https://abc.backend.example/functions/v1/slack-oauth"_s;
        // A base still holding the template's project name counts as no backend, just like an
        // empty one.
        QTest::newRow("placeholder") << u"https://YOUR_PROJECT_REF.backend.example"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void functionAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, address);
        // The override has to stay alive while the address is read below, so it is a named local
        // and not a temporary.
        const Endpoints::ScopedOverride backend(&Endpoints::backend, QUrl(base));
        const auto url = SlackOAuth::functionURL(environment());
        // A missing address is compared as empty text, which lets one column describe both the
        // usable and the unusable bases.
        QCOMPARE(url ? url->toString() : QString(), address);
        QCOMPARE(SlackOAuth::isConfigured(environment()), !address.isEmpty());
    }

    void aPlaceholderKeyIsNotConfigured()
    {
        AuthManager::Services services;
        services.publishableKey = QString(AccountBackend::placeholderPublishableKey);
        AuthManager unconfigured(std::move(services));
        // Only the account is swapped; the clock and browser hook stay those of the fixture. That
        // leaves the placeholder key as the reason for the refusal.
        BrokeredSignIn::Environment placeholder = environment();
        placeholder.account = &unconfigured;
        QVERIFY(!SlackOAuth::isConfigured(placeholder));
        // No drive() is needed, since the refusal comes before the first poll wait. The request
        // count below confirms that nothing was sent.
        const auto outcome = QCoro::waitFor(settle(SlackOAuth::signIn(placeholder)));
        QCOMPARE(
            failureText(outcome.error()), u"Slack sign-in isn't set up in this build. Paste a user token instead."_s);
        QCOMPARE(m_account.backend->server().requests().size(), 0);
    }

    void anApprovedSignInHandsOverThePayload()
    {
        auto &function = m_account.backend->addBrokeredFunction(u"slack-oauth"_s, slackPayload);
        // Two polls answer "pending" and the third hands over the payload.
        function.pendingPolls = 2;
        auto task = settle(SlackOAuth::signIn(environment()));
        const QList<int> waits = drive(task);
        const auto outcome = QCoro::waitFor(std::move(task));
        QVERIFY2(outcome.has_value(), qPrintable(failureText(outcome.error())));
        QCOMPARE(outcome->accessToken, u"xoxp-1"_s);
        QCOMPARE(outcome->userID, std::optional(u"U1"_s));
        QCOMPARE(outcome->teamName, std::optional(u"Acme"_s));
        // A wait comes before every poll, the first included: three polls, three waits of 2 s.
        QCOMPARE(waits, (QList<int> { 2, 2, 2 }));
        QCOMPARE(m_opened, QList<QUrl> { QUrl(function.authorizeURL) });

        const QList<RecordedRequest> sent = m_account.backend->server().requests();
        // One POST to start and three GET polls.
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.first().method, "POST"_ba);
        QCOMPARE(sent.first().body, "{}"_ba);
        QCOMPARE(sent.first().header("content-type"), "application/json"_ba);
        QCOMPARE(sent.last().method, "GET"_ba);
        // The poll names the flow that the start opened, so the backend can tell which approval is
        // being asked about.
        QCOMPARE(sent.last().target, "/functions/v1/slack-oauth?poll=flow-1"_ba);
        // A poll has no body, so it must not declare a content type.
        QVERIFY(!sent.last().hasHeader("content-type"));
        // The start and the polls alike have to carry the key, the session's bearer token and the
        // app's name.
        for (const RecordedRequest &request : sent) {
            QCOMPARE(request.header("apikey"), FakeAccountBackend::publishableKey().toUtf8());
            QVERIFY(request.header("authorization").startsWith("Bearer "));
            QCOMPARE(request.header("user-agent"), "Quorvel"_ba);
        }
    }

    void payloadReaders()
    {
        const auto slack = SlackOAuth::readPayload({ { u"access_token"_s, u"t"_s } });
        QCOMPARE(slack.userID, std::optional<QString>());
        QCOMPARE(slack.teamName, std::optional<QString>());
        // A bot name that is not text, here the number 3, falls back to the app's own name, while
        // a missing workspace name stays unset.
        const auto notion = NotionOAuth::readPayload({ { u"access_token"_s, u"n"_s }, { u"bot_name"_s, 3 } });
        QCOMPARE(notion.botName, u"Quorvel"_s);
        QCOMPARE(notion.workspaceName, std::optional<QString>());
        const auto named = NotionOAuth::readPayload(
            { { u"access_token"_s, u"n"_s }, { u"bot_name"_s, u"Bot"_s }, { u"workspace_name"_s, u"W"_s } });
        QCOMPARE(named.botName, u"Bot"_s);
        QCOMPARE(named.workspaceName, std::optional(u"W"_s));
    }

    void startFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Status 200 is not enough: without an address to open, the sign-in cannot go on.
        QTest::newRow("no authorize address")
            << 200 << R"({"state":"s"})"_ba << u"Slack sign-in returned an unexpected response."_s;
        // The address must not be plain http, even in an otherwise complete answer.
        QTest::newRow("plain http page") << 200 << R"({"state":"s","authorize_url":"http://evil.example/a"})"_ba
                                         << u"Slack sign-in returned an unexpected response."_s;
        // The status is judged before the error code. This body is the same as in the next row,
        // yet 401 asks the user to sign in while 500 reports the server's setup.
        QTest::newRow("401 before the code")
            << 401 << R"({"error":"server_not_configured"})"_ba
            << u"Sign in to Quorvel before connecting Slack, or paste a user token instead."_s;
        QTest::newRow("server not set up")
            << 500 << R"({"error":"server_not_configured"})"_ba
            << u"Slack sign-in isn't finished being set up on the server. Paste a user token instead."_s;
        QTest::newRow("another code") << 500 << R"({"error":"boom"})"_ba << u"Slack sign-in couldn't start (boom)."_s;
        // With no readable error code in the body, the message falls back to the HTTP status.
        QTest::newRow("no JSON") << 503 << "<html>"_ba << u"Slack sign-in couldn't start (HTTP 503)."_s;
    }

    void startFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_account.backend->server()
            .on("POST", u"/functions/v1/slack-oauth"_s)
            .reply(FakeHttpResponse::json(body, status));
        // A failed start never reaches a poll wait, so the outcome arrives without the clock being
        // moved.
        const auto outcome = QCoro::waitFor(settle(SlackOAuth::signIn(environment())));
        QCOMPARE(failureText(outcome.error()), message);
        QVERIFY(m_opened.isEmpty());
    }

    void pollEndings_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("declined") << QJsonObject { { u"status"_s, u"error"_s }, { u"error"_s, u"access_denied"_s } }
                                  << u"Slack authorization was declined \u2014 nothing was connected."_s;
        // An error status without a code is reported as unknown_error.
        QTest::newRow("no code") << QJsonObject { { u"status"_s, u"error"_s } }
                                 << u"Slack sign-in failed (unknown_error)."_s;
        // "ready" alone does not make a success; the payload must hold an access token.
        QTest::newRow("ready without token")
            << QJsonObject { { u"status"_s, u"ready"_s }, { u"payload"_s, QJsonObject { { u"user_id"_s, u"U"_s } } } }
            << u"Slack's response was missing the access token."_s;
    }

    void pollEndings()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, message);
        auto &function = m_account.backend->addBrokeredFunction(u"slack-oauth"_s, slackPayload);
        function.finalAnswer = answer;
        auto task = settle(SlackOAuth::signIn(environment()));
        drive(task);
        QCOMPARE(failureText(QCoro::waitFor(std::move(task)).error()), message);
    }

    // Two one-off replies spoil the first two polls and the function's own answer completes the
    // third, hence three waits.
    void unreadableAndDroppedPollsKeepPolling()
    {
        m_account.backend->addBrokeredFunction(u"slack-oauth"_s, slackPayload);
        // At the start a 401 ends the sign-in, but during polling an unreadable one is only a
        // reason to ask again.
        m_account.backend->server()
            .on("GET", u"/functions/v1/slack-oauth"_s)
            .once()
            .reply(FakeHttpResponse::json("<html>"_ba, 401));
        // The connection drops before the first byte, so this poll ends in a network failure and
        // not in an answer.
        m_account.backend->server()
            .on("GET", u"/functions/v1/slack-oauth"_s)
            .once()
            .reply(FakeHttpResponse::json("{}"_ba).withDropAfterBytes(0));
        auto task = settle(SlackOAuth::signIn(environment()));
        const QList<int> waits = drive(task);
        const auto outcome = QCoro::waitFor(std::move(task));
        QVERIFY2(outcome.has_value(), qPrintable(failureText(outcome.error())));
        QCOMPARE(waits.size(), 3);
    }

    void aFlowNeverApprovedTimesOutAtTheDeadline()
    {
        auto &function = m_account.backend->addBrokeredFunction(u"notion-oauth"_s, {});
        // Far more pending answers than the 78 polls that fit in the time limit, so approval
        // cannot come first.
        function.pendingPolls = 1000;
        auto task = settle(NotionOAuth::signIn(environment()));
        const QList<int> waits = drive(task);
        QCOMPARE(failureText(QCoro::waitFor(std::move(task)).error()),
            u"Notion sign-in timed out before it was approved. Try connecting again."_s);
        // Every 2 s through the first minute, every 5 s after it, none once 300 s have passed.
        QCOMPARE(waits.count(2), 30);
        QCOMPARE(waits.count(5), 48);
        QCOMPARE(function.polls, 78);
    }

    void cancellingDuringALongWaitEndsAtOnce()
    {
        auto &function = m_account.backend->addBrokeredFunction(u"slack-oauth"_s, slackPayload);
        function.pendingPolls = 1000;
        std::stop_source stop;
        // Goes through the shared entry point with Slack's row in order to pass a stop token.
        auto task = settle(BrokeredSignIn::signIn(SlackOAuth::row(), environment(), stop.get_token()));
        // 31 waits are the 30 short ones and the first long one, which leaves the flow at 65 s and
        // about to sleep for 5 s.
        drive(task, 31);
        // Waits until the last poll is over and the full 5 s sleep is pending. The clock is not
        // moved after this, so only the stop request can end the sleep.
        QTRY_VERIFY(m_account.clock->pendingSleepers() == 1
            && *m_account.clock->nextDeadline() - m_account.clock->now() == std::chrono::nanoseconds(5s));
        stop.request_stop();
        QCOMPARE(failureText(QCoro::waitFor(std::move(task)).error()), u"cancelled"_s);
    }

    void concurrentRenewalsShareOneRun()
    {
        SingleFlight<QString> flight;
        int runs = 0;
        QStringList committed;
        OneShot<QString> gate;
        const auto work = [&]() -> QCoro::Task<QString> {
            ++runs;
            // The copy shares its state with `gate`, so the resume below wakes it. It lives in the
            // coroutine's frame, and after suspending the body reads nothing more through the
            // lambda's captures.
            OneShot<QString> waiter = gate;
            co_return co_await waiter.wait();
        };
        auto first = settle(flight.run(work, [&](const QString &value) { committed.append(value); }));
        // Joins the run in progress: its work is not started and its commit is not called, or
        // "second fresh" would show up among the committed values.
        auto second = settle(flight.run(work, [&](const QString &value) { committed.append(u"second "_s + value); }));
        QVERIFY(flight.isRunning());
        gate.resume(u"fresh"_s);
        QCOMPARE(*QCoro::waitFor(std::move(first)), u"fresh"_s);
        QCOMPARE(*QCoro::waitFor(std::move(second)), u"fresh"_s);
        QCOMPARE(runs, 1);
        QCOMPARE(committed, QStringList { u"fresh"_s });
        QVERIFY(!flight.isRunning());
    }

    void anInvalidatedRenewalIsNotWrittenBack()
    {
        SingleFlight<QString> flight;
        QStringList committed;
        OneShot<QString> gate;
        OneShot<QString> gateAgain;
        auto stale = settle(flight.run(
            [&]() -> QCoro::Task<QString> {
                OneShot<QString> waiter = gate;
                co_return co_await waiter.wait();
            },
            [&](const QString &value) { committed.append(value); }));
        // From here the pending run may no longer write its value back, and the next call starts
        // its own run instead of joining it.
        flight.invalidate(); // a disconnect while the renewal is on its way
        auto fresh = settle(flight.run(
            [&]() -> QCoro::Task<QString> {
                OneShot<QString> waiter = gateAgain;
                co_return co_await waiter.wait();
            },
            [&](const QString &value) { committed.append(value); }));
        // The outdated run finishes first. Its caller still receives "old", but only "new" is
        // committed.
        gate.resume(u"old"_s);
        gateAgain.resume(u"new"_s);
        QCOMPARE(*QCoro::waitFor(std::move(stale)), u"old"_s);
        QCOMPARE(*QCoro::waitFor(std::move(fresh)), u"new"_s);
        QCOMPARE(committed, QStringList { u"new"_s });
    }

    void aFailedRenewalReachesEveryCaller()
    {
        SingleFlight<QString> flight;
        OneShot<QString> gate;
        const auto work = [&]() -> QCoro::Task<QString> {
            OneShot<QString> waiter = gate;
            co_return co_await waiter.wait();
        };
        auto first = settle(flight.run(work));
        auto second = settle(flight.run(work));
        // The shared run fails once, and both callers must see that same error as the same
        // message.
        gate.resumeWithError(std::make_exception_ptr(
            SignInKit::OAuthError::of(SignInKit::OAuthError::Kind::reconnectRequired, { u"Linear"_s, {} })));
        const QString expected
            = u"Linear's authorization has expired. Reconnect Linear in Settings \u203A Integrations."_s;
        QCOMPARE(failureText(QCoro::waitFor(std::move(first)).error()), expected);
        QCOMPARE(failureText(QCoro::waitFor(std::move(second)).error()), expected);
        // A failure has to free the flight as a success does, or later callers would join a run
        // that is already over.
        QVERIFY(!flight.isRunning());
    }
};

QTEST_MAIN(SignInKitTest)
#include "signinkittest.moc"
