// The Slack Web API client against a local fake Slack: the token, the requests it builds, the
// replies and failures it maps, the rate-limit waits on a manual clock, paging, channel
// references, the post and the user directory.
#include "integrations/slack/SlackClient.h"

#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "support/ClientServerFixture.h"

#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Turns a stored exception into the sentence a user would read, so a test can compare it in one
// line. A success holds a null pointer, which must not be rethrown, and gives an empty string
// instead. An exception not derived from std::exception passes through uncaught and fails the
// test.
QString failureText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    }
}

// Builds a successful Slack reply around raw JSON members given without their braces. For example
// "messages":[] becomes {"ok":true,"messages":[]}, and an empty argument gives {"ok":true} with no
// stray comma.
QByteArray okJson(const QByteArray &members)
{
    return "{\"ok\":true" + (members.isEmpty() ? QByteArray() : "," + members) + "}";
}

// Makes distinct channels whose numbers continue from one page to the next. Ids are padded to
// eight digits and names to four, so from 200 with count 50 runs from C00000200/c0200 to
// C00000249/c0249.
QJsonArray channelItems(int from, int count)
{
    QJsonArray items;
    for (int i = from; i < from + count; ++i)
        items.append(QJsonObject {
            { u"id"_s, u"C%1"_s.arg(i, 8, 10, QChar(u'0')) }, { u"name"_s, u"c%1"_s.arg(i, 4, 10, QChar(u'0')) } });
    return items;
}

} // namespace

// Drives the static SlackClient functions against a local HTTP server. Routes set the replies,
// settle() keeps a thrown error as a value, and the server's request log shows what was sent and
// how often. QtTest runs init() and cleanup() around each data row, so rows share neither routes
// nor request counts. The manual clock is shared by the whole run and is not set back, so tests
// compare deadlines with now() and not with fixed times.
class SlackClientTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::slack };
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    ManualClock m_clock;

    FakeHttpServer &server() { return *m_net.server; }

private Q_SLOTS:
    void initTestCase()
    {
        // The keyring has to be up before init() stores a token in it.
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        // From here on the client's rate-limit waits and cache ages follow m_clock, so no test
        // sits through real seconds or hours.
        SlackClient::setClock(&m_clock);
    }
    void init()
    {
        // The server comes first because the override below needs its URL.
        QVERIFY(m_net.startServer());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::slack, server().url(u"/api/"_s));
        KeychainStore::saveString(u"xoxp-test"_s, QString(KeychainStore::slackTokenItem));
        // The user caches are static and outlive a test. Left filled, they would answer from an
        // earlier server's data and upset the request counts.
        SlackClient::clearUserCaches();
    }
    void cleanup()
    {
        // The override goes before the server it points at, so the endpoint does not name a
        // stopped server.
        m_api.reset();
        m_net.stopServer();
    }
    // The client holds a bare pointer to m_clock, a member of this object, so it is taken back
    // before the object is destroyed.
    void cleanupTestCase() { SlackClient::setClock(nullptr); }

    void aMissingTokenSendsNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << u"   "_s;
    }
    // A token of nothing but spaces counts as no token. Both rows must fail with the sentence that
    // points to Settings, before a request goes out.
    void aMissingTokenSendsNothing()
    {
        QFETCH(QString, stored);
        // init() has already stored a working token, so it is deleted first. The empty row then
        // leaves the item absent, while the other row stores three spaces.
        KeychainStore::deleteItem(QString(KeychainStore::slackTokenItem));
        if (!stored.isEmpty())
            KeychainStore::saveString(stored, QString(KeychainStore::slackTokenItem));
        const auto outcome = QCoro::waitFor(settle(SlackClient::authTest()));
        QCOMPARE(
            failureText(outcome.error()), u"Connect Slack in Settings \u203A Integrations to read or post messages."_s);
        QCOMPARE(server().requests().size(), 0);
    }

    // Kind 0 reads a channel's history and kind 1 searches. The counts lie outside the accepted
    // ranges on both sides: history is held to 1 to 200, search to 1 to 100, so 0 becomes 1, 500
    // becomes 200 and 250 becomes 100.
    void requestsCarryTheTokenAndSortedClampedQueries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("history 0") << 0 << 0 << "/api/conversations.history?channel=C0421ABCD&limit=1"_ba;
        QTest::newRow("history 500") << 0 << 500 << "/api/conversations.history?channel=C0421ABCD&limit=200"_ba;
        QTest::newRow("search 0") << 1 << 0 << "/api/search.messages?count=1&query=a%20%26%20b&sort=score"_ba;
        QTest::newRow("search 250") << 1 << 250 << "/api/search.messages?count=100&query=a%20%26%20b&sort=score"_ba;
    }
    void requestsCarryTheTokenAndSortedClampedQueries()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(QByteArray, target);
        server().on("GET", u"/api/conversations.history"_s).reply(FakeHttpResponse::json(okJson(R"("messages":[])")));
        server()
            .on("GET", u"/api/search.messages"_s)
            .reply(FakeHttpResponse::json(okJson(R"("messages":{"matches":[]})")));
        // The search text holds an ampersand on purpose. Unless it is encoded as %26, it would end
        // the query parameter and Slack would search for "a " alone.
        if (kind == 0)
            QVERIFY(QCoro::waitFor(settle(SlackClient::history(u"C0421ABCD"_s, count))).has_value());
        else
            QVERIFY(QCoro::waitFor(settle(SlackClient::searchMessages(u"a & b"_s, count))).has_value());
        // The raw target is compared byte for byte, so both the encoding and the alphabetical
        // order of the parameters (count, query, sort) are part of what is checked.
        QCOMPARE(server().lastRequest().target, target);
        QCOMPARE(server().lastRequest().header("authorization"), "Bearer xoxp-test"_ba);
        QCOMPARE(server().lastRequest().header("user-agent"), "Quorvel"_ba);
    }

    // Each row gives one reply and the error it must become. A JSON body with an error code is
    // judged by that code even when the status is 400, while a 503 is reported as server trouble
    // whatever its body says.
    void repliesMapToSentences_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Whether a post refused so might have gone out all the same.
        QTest::addColumn<bool>("uncertain");
        QTest::newRow("server trouble") << 503 << "{}"_ba
                                        << u"Slack request failed (503): Slack is having trouble. Try again shortly."_s
                                        << true;
        QTest::newRow("not JSON") << 404 << "<html>"_ba << u"Slack returned an unexpected response."_s << true;
        QTest::newRow("unknown code") << 400 << R"({"ok":false,"error":"weird_thing"})"_ba
                                      << u"Slack rejected the request (weird_thing)."_s << true;
        // A refusal that names no code still needs something in the brackets, so unknown_error
        // stands in for it.
        QTest::newRow("no code") << 200 << R"({"ok":false})"_ba << u"Slack rejected the request (unknown_error)."_s
                                 << true;
        // Slack names the scope it wanted in "needed", and the sentence repeats it. The next row
        // leaves that member out and gets the general wording.
        QTest::newRow("scope")
            << 200 << R"({"ok":false,"error":"missing_scope","needed":"channels:history"})"_ba
            << u"The Slack token is missing the 'channels:history' scope. Add it to the Slack app and reinstall it, then reconnect."_s
            << false;
        QTest::newRow("scope unnamed")
            << 200 << R"({"ok":false,"error":"missing_scope"})"_ba
            << u"The Slack token is missing a required scope. Reinstall the Slack app with the scopes Quorvel needs."_s
            << false;
        QTest::newRow("revoked") << 200 << R"({"ok":false,"error":"token_revoked"})"_ba
                                 << u"Slack rejected the token. Reconnect Slack in Settings \u203A Integrations."_s
                                 << false;
        QTest::newRow("archived") << 200 << R"({"ok":false,"error":"is_archived"})"_ba
                                  << u"That channel is archived, so it can't take new messages."_s << true;
        QTest::newRow("not in channel")
            << 200 << R"({"ok":false,"error":"not_in_channel"})"_ba
            << u"You're not a member of that channel, so Quorvel can't read or post there."_s << false;
        // An "ok" alone is not enough: a history reply without its messages array is an error, not
        // an empty history.
        QTest::newRow("ok without messages")
            << 200 << R"({"ok":true})"_ba << u"Slack returned an unexpected response."_s << true;
    }
    void repliesMapToSentences()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, uncertain);
        server().on("GET", u"/api/conversations.history"_s).reply(FakeHttpResponse::json(body, status));
        const auto outcome = QCoro::waitFor(settle(SlackClient::history(u"C0421ABCD"_s, 15)));
        // If the call succeeded by mistake, failureText() gives an empty string and this
        // comparison ends the test, so the rethrow below does not meet a null pointer.
        QCOMPARE(failureText(outcome.error()), message);
        try {
            std::rethrow_exception(outcome.error());
        } catch (const SlackError &error) {
            QCOMPARE(error.certainty() == OutwardWriteError::Certainty::uncertain, uncertain);
        } catch (...) {
            QFAIL("not a SlackError");
        }
        // None of these replies is asked for again, not even the 503. Resending is left to rate
        // limits and lost connections.
        QCOMPARE(server().requests().size(), 1);
    }

    // The waits column lists the sleeps expected before the client gives up. A usable Retry-After
    // of 3 is obeyed twice, and the third refusal is reported. At 30 the client does not wait at
    // all. A date, a negative number or infinity is no usable delay, so it waits the default 2
    // seconds and the message names no number.
    void rateLimitsWaitAtMostTwice_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QString>("message");
        QTest::newRow("three seconds") << "3"_ba << QList<int> { 3, 3 }
                                       << u"Slack is rate-limiting this token. Try again in about 3 seconds."_s;
        QTest::newRow("too long") << "30"_ba << QList<int> {}
                                  << u"Slack is rate-limiting this token. Try again in about 30 seconds."_s;
        QTest::newRow("a date") << "Wed, 21 Oct 2026 07:28:00 GMT"_ba << QList<int> { 2, 2 }
                                << u"Slack is rate-limiting this token. Try again in a moment."_s;
        QTest::newRow("negative") << "-5"_ba << QList<int> { 2, 2 }
                                  << u"Slack is rate-limiting this token. Try again in a moment."_s;
        QTest::newRow("not finite") << "inf"_ba << QList<int> { 2, 2 }
                                    << u"Slack is rate-limiting this token. Try again in a moment."_s;
    }
    void rateLimitsWaitAtMostTwice()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(QList<int>, waits);
        QFETCH(QString, message);
        server()
            .on("GET", u"/api/auth.test"_s)
            .reply(FakeHttpResponse::json("{}"_ba, 429).withHeader("Retry-After", retryAfter));
        // The task is held, not awaited, because the clock must be moved by hand while the client
        // sleeps. Waiting for the result here would block with nobody left to advance the time.
        auto task = settle(SlackClient::authTest());
        for (const int wait : std::as_const(waits)) {
            // The clock may move only after the client has gone to sleep. An earlier advance would
            // be lost, since the sleep's deadline is counted from the time at which it starts.
            QTRY_COMPARE(m_clock.pendingSleepers(), 1);
            QCOMPARE(*m_clock.nextDeadline() - m_clock.now(), std::chrono::nanoseconds(std::chrono::seconds(wait)));
            m_clock.advance(std::chrono::seconds(wait));
        }
        const auto outcome = QCoro::waitFor(std::move(task));
        QCOMPARE(failureText(outcome.error()), message);
        // One request for the first try and one after each wait: 3 for two waits, 1 when the delay
        // is too long to wait out.
        QCOMPARE(server().requests().size(), waits.size() + 1);
    }

    // Slack refuses a rate-limited post before posting it, so a refusal past the waits is definite;
    // a "ratelimited" answer's Retry-After is its wait, as a 429's is.
    void aRateLimitedPostPastItsWaitsIsDefinite_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QString>("message");
        const QByteArray coded = R"({"ok":false,"error":"ratelimited"})";
        QTest::newRow("429, three seconds") << 429 << "{}"_ba << QList<int> { 3, 3 }
                                            << u"Slack is rate-limiting this token. Try again in about 3 seconds."_s;
        QTest::newRow("ratelimited, three seconds") << 200 << coded << QList<int> { 3, 3 }
                                                    << u"Slack is rate-limiting this token. Try again in about 3 seconds."_s;
        QTest::newRow("ratelimited, too long") << 200 << coded << QList<int> {}
                                               << u"Slack is rate-limiting this token. Try again in about 40 seconds."_s;
    }
    void aRateLimitedPostPastItsWaitsIsDefinite()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QList<int>, waits);
        QFETCH(QString, message);
        // A row without waits needs a delay the client will not sit out, hence 40, which is also
        // the number in that row's message. The other rows send their first wait as the header,
        // here 3.
        const QByteArray retryAfter = waits.isEmpty() ? "40"_ba : QByteArray::number(waits.first());
        server()
            .on("POST", u"/api/chat.postMessage"_s)
            .reply(FakeHttpResponse::json(body, status).withHeader("Retry-After", retryAfter));
        auto task = settle(SlackClient::postMessage(u"C0421ABCD"_s, u"hi"_s, std::nullopt));
        for (const int wait : std::as_const(waits)) {
            QTRY_COMPARE(m_clock.pendingSleepers(), 1);
            QCOMPARE(*m_clock.nextDeadline() - m_clock.now(), std::chrono::nanoseconds(std::chrono::seconds(wait)));
            m_clock.advance(std::chrono::seconds(wait));
        }
        const auto outcome = QCoro::waitFor(std::move(task));
        QCOMPARE(failureText(outcome.error()), message);
        QCOMPARE(server().requests().size(), waits.size() + 1);
        try {
            std::rethrow_exception(outcome.error());
        } catch (const SlackError &error) {
            QCOMPARE(error.kind(), SlackError::Kind::rateLimited);
            // Definite means the message surely did not go out, so a caller can offer another try
            // without first sending the user to check Slack.
            QCOMPARE(error.certainty(), OutwardWriteError::Certainty::definite);
        }
    }

    void aRateLimitedReplyWaitsAndRetries()
    {
        // The lasting route is set first and the once() route after it. The one-time route answers
        // the first request, and the retry then falls back to this success.
        server().on("GET", u"/api/auth.test"_s).reply(FakeHttpResponse::json(R"({"ok":true,"user_id":"U1"})"_ba));
        server()
            .on("GET", u"/api/auth.test"_s)
            .once()
            .reply(FakeHttpResponse::json(R"({"ok":false,"error":"ratelimited"})"_ba));
        auto task = settle(SlackClient::authTest());
        QTRY_COMPARE(m_clock.pendingSleepers(), 1);
        // The refusal carried no Retry-After, so the client sleeps the default 2 seconds. A
        // shorter advance would leave the task pending.
        m_clock.advance(2s);
        const auto outcome = QCoro::waitFor(std::move(task));
        QVERIFY(outcome.has_value());
        // auth.test without "user" and "team".
        QCOMPARE(*outcome, (SlackClient::Identity { u"U1"_s, u"you"_s, u"your workspace"_s }));
    }

    // Seconds are rounded to the nearest whole number but not below 1, so 0.2 still reads "1
    // second" and not "0 seconds". 1.5 rounds up and takes the plural. 1e300 does not fit an int
    // and must be held at 2147483647 instead of overflowing.
    void rateLimitDescriptionsRound_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("tail");
        QTest::newRow("1.4") << 1.4 << u"about 1 second."_s;
        QTest::newRow("0.2") << 0.2 << u"about 1 second."_s;
        QTest::newRow("1.5") << 1.5 << u"about 2 seconds."_s;
        QTest::newRow("huge") << 1e300 << u"about 2147483647 seconds."_s;
    }
    void rateLimitDescriptionsRound()
    {
        QFETCH(double, seconds);
        QFETCH(QString, tail);
        QVERIFY(SlackError::rateLimited(seconds).errorDescription().endsWith(tail));
    }

    // A read changes nothing at Slack and can be repeated, so a dropped connection costs a second
    // request. A post may have been carried out before the connection broke, and sending it again
    // could publish the message twice.
    void onlyReadsAreResentAfterALostConnection()
    {
        server().on("GET", u"/api/conversations.history"_s).reply(FakeHttpResponse::json(okJson(R"("messages":[])")));
        // Dropping after zero bytes closes the connection before a status line arrives, so the
        // client knows only that the request was sent.
        server()
            .on("GET", u"/api/conversations.history"_s)
            .once()
            .reply(FakeHttpResponse::json("{}"_ba).withDropAfterBytes(0));
        QVERIFY(QCoro::waitFor(settle(SlackClient::history(u"C0421ABCD"_s, 5))).has_value());
        QCOMPARE(server().requests().size(), 2);

        // The two reads are cleared from the log so that the count below covers the post alone.
        server().clearRequests();
        server().on("POST", u"/api/chat.postMessage"_s).reply(FakeHttpResponse::json("{}"_ba).withDropAfterBytes(0));
        const auto posted = QCoro::waitFor(settle(SlackClient::postMessage(u"C0421ABCD"_s, u"hi"_s, std::nullopt)));
        QCOMPARE(failureText(posted.error()),
            u"No answer came back from Slack, so that may have gone through. Check Slack before trying again."_s);
        QCOMPARE(server().requests().size(), 1);
        // A dropped post may have landed.
        try {
            std::rethrow_exception(posted.error());
        } catch (const SlackError &error) {
            QCOMPARE(error.certainty(), OutwardWriteError::Certainty::uncertain);
        }
    }

    // Once the post itself has succeeded, a failed permalink lookup must not turn it into an
    // error, or the user might post again. The receipt then simply has no link. Its channel is the
    // C9 that Slack answered with, not the id that was asked for.
    void postingEscapesAndKeepsThePermalinkOptional()
    {
        server()
            .on("POST", u"/api/chat.postMessage"_s)
            .reply(FakeHttpResponse::json(okJson(R"("channel":"C9","ts":"1.2")")));
        server().on("GET", u"/api/chat.getPermalink"_s).reply(FakeHttpResponse::empty(500));
        const auto receipt = QCoro::waitFor(settle(SlackClient::postMessage(u"C0421ABCD"_s, u"a < b & c"_s, u""_s)));
        QVERIFY2(receipt.has_value(), qPrintable(failureText(receipt.error())));
        QCOMPARE(receipt->channel, u"C9"_s);
        QCOMPARE(receipt->permalink, std::optional<QString>());
        // The post is the first request and the permalink lookup follows it, so first() and not
        // lastRequest() holds the body to check.
        const QJsonObject body = server().requests().first().json().object();
        // Slack reads & and < as markup. The expected text also shows that the & of "&lt;" is not
        // escaped a second time.
        QCOMPARE(body.value(u"text"_s).toString(), u"a &lt; b &amp; c"_s);
        // The thread was given as an empty string, not as nullopt. Both mean a plain channel
        // message, so the member must be left out.
        QVERIFY(!body.contains(u"thread_ts"_s));
        QCOMPARE(server().requests().first().header("content-type"), "application/json; charset=utf-8"_ba);
    }

    // A page holds at most 200 channels, so 250 takes two requests: 200 without a cursor, then 50
    // with the cursor "next". The second reply offers another cursor, and the client must stop
    // because it has what it was asked for.
    void pagingAsksForWhatIsLeft()
    {
        QList<QByteArray> limits;
        // The handler keeps a reference to the local list, so the requests have to be finished
        // before the function returns.
        server().on("GET", u"/api/conversations.list"_s).reply([&limits](const RecordedRequest &request) {
            limits.append(request.query.queryItemValue(u"limit"_s).toUtf8() + "/"
                + request.query.queryItemValue(u"cursor"_s).toUtf8());
            const bool first = !request.query.hasQueryItem(u"cursor"_s);
            return FakeHttpResponse::json(
                QJsonObject { { u"ok"_s, true }, { u"channels"_s, channelItems(first ? 0 : 200, first ? 200 : 50) },
                    { u"response_metadata"_s, QJsonObject { { u"next_cursor"_s, u"next"_s } } } });
        });
        const auto channels = QCoro::waitFor(settle(SlackClient::listChannels(250, false)));
        QVERIFY(channels.has_value());
        QCOMPARE(channels->size(), 250);
        QCOMPARE(limits, (QList<QByteArray> { "200/", "50/next" }));
        // The replies say nothing of membership. It follows from the listing used: false here for
        // conversations.list, true for users.conversations in the next test.
        QVERIFY(!channels->first().isMember);
    }

    // Two guards against a server that keeps handing out cursors. New cursors page-1, page-2 and
    // so on are followed for 15 requests. With "again" the second reply repeats a cursor already
    // used, so the listing ends after 2.
    void aListingThatNeverEndsStops_data()
    {
        QTest::addColumn<bool>("sameCursor");
        QTest::addColumn<int>("requests");
        QTest::newRow("a new cursor every time, up to fifteen requests") << false << 15;
        QTest::newRow("a cursor given before ends it") << true << 2;
    }
    void aListingThatNeverEndsStops()
    {
        QFETCH(bool, sameCursor);
        QFETCH(int, requests);
        int served = 0;
        server().on("GET", u"/api/users.conversations"_s).reply([&served, sameCursor](const RecordedRequest &) {
            const QString next = sameCursor ? u"again"_s : u"page-%1"_s.arg(++served);
            return FakeHttpResponse::json(QJsonObject { { u"ok"_s, true },
                { u"channels"_s, QJsonArray { QJsonObject { { u"id"_s, u"C1"_s }, { u"name"_s, u"x"_s } } } },
                { u"response_metadata"_s, QJsonObject { { u"next_cursor"_s, next } } } });
        });
        // Asking for 1000 keeps the wanted count out of reach, so one of the guards has to end the
        // listing.
        const auto channels = QCoro::waitFor(settle(SlackClient::listChannels(1000, true)));
        // Each page holds the same single channel C1. Repeats are not merged, so the number of
        // channels equals the number of pages read.
        QCOMPARE(channels->size(), requests);
        QCOMPARE(server().requests().size(), requests);
        QVERIFY(channels->first().isMember);
    }

    // The requests column shows the order of the search. Names are looked for among the joined
    // channels first and in the full listing only if that fails, so "random" and "nowhere" cost 2
    // requests. A leading # and letter case are ignored. A link already holds the id, and a
    // reference with no name in it is refused, both without asking Slack.
    void channelReferencesResolve_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("requests");
        QTest::newRow("name with #") << u"#General"_s << u"C000GENRL"_s << 1;
        QTest::newRow("not joined") << u"random"_s << u"C000RANDM"_s << 2;
        QTest::newRow("link") << u"https://x.slack.com/archives/C0421ABCD/p1721774400000200"_s << u"C0421ABCD"_s << 0;
        QTest::newRow("spaces") << u"   "_s << QString() << 0;
        QTest::newRow("hash alone") << u"#"_s << QString() << 0;
        QTest::newRow("unknown") << u"nowhere"_s << QString() << 2;
    }
    void channelReferencesResolve()
    {
        QFETCH(QString, reference);
        QFETCH(QString, id);
        QFETCH(int, requests);
        server()
            .on("GET", u"/api/users.conversations"_s)
            .reply(FakeHttpResponse::json(okJson(R"("channels":[{"id":"C000GENRL","name":"general"}])")));
        server()
            .on("GET", u"/api/conversations.list"_s)
            .reply(FakeHttpResponse::json(
                okJson(R"("channels":[{"id":"C000GENRL","name":"general"},{"id":"C000RANDM","name":"random"}])")));
        const auto outcome = QCoro::waitFor(settle(SlackClient::resolveChannelID(reference)));
        // A failure is compared as an empty id, so rows with an empty id column expect an error,
        // whose text is checked next.
        QCOMPARE(outcome.has_value() ? *outcome : QString(), id);
        if (id.isEmpty())
            QCOMPARE(failureText(outcome.error()), u"Slack couldn't find that channel, or this token can't see it."_s);
        QCOMPARE(server().requests().size(), requests);
    }

    // Covers the cached directory, then the lookups for people it does not hold. One member has an
    // empty display name and falls back to the real name; another has no id and cannot be filed
    // under one.
    void theUserDirectoryIsReusedForSixHours()
    {
        server()
            .on("GET", u"/api/users.list"_s)
            .reply(FakeHttpResponse::json(okJson(
                R"("members":[{"id":"U1","name":"ada","profile":{"display_name":"","real_name":"Ada L"}},{"name":"noid"}])")));
        server().on("GET", u"/api/users.info"_s).reply([](const RecordedRequest &request) {
            return FakeHttpResponse::json(QJsonObject { { u"ok"_s, true },
                { u"user"_s, QJsonObject { { u"name"_s, request.query.queryItemValue(u"user"_s).toLower() } } } });
        });
        auto names = QCoro::waitFor(SlackClient::userNames());
        QCOMPARE(names.value(u"U1"_s), u"Ada L"_s);
        m_clock.advance(5h);
        QCoro::waitFor(SlackClient::userNames());
        QCOMPARE(server().requests().size(), 1);
        // 5 h plus 1 h is exactly six hours, and that already counts as expired: the second read
        // of the directory happens now.
        m_clock.advance(1h);
        QCoro::waitFor(SlackClient::userNames());
        QCOMPARE(server().requests().size(), 2);

        // 31 ids: U1, which the directory knows, and X0 to X29, which it does not.
        QSet<QString> ids { u"U1"_s };
        for (int i = 0; i < 30; ++i)
            ids.insert(u"X%1"_s.arg(i));
        server().clearRequests();
        names = QCoro::waitFor(SlackClient::resolveUserNames(ids));
        // Single lookups stop at 25 in one call, so 5 of the 30 unknown ids stay without a name.
        // The result is U1 plus 25, or 26 names, and the cache keeps them all.
        QCOMPARE(server().requests().size(), 25);
        QCOMPARE(names.size(), 26);
        QCOMPARE(SlackClient::cachedUserNames().size(), 26);
    }
};

QTEST_MAIN(SlackClientTest)
#include "slackclienttest.moc"
