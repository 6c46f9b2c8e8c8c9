// The Linear client against a local GraphQL stand-in and a real keyring: the credential read per
// request and renewed once through the account backend, the retry after a dropped connection, the
// envelope rules, the reads and the writes that are found again after a failure.
// test-timeout: 180
#include "integrations/linear/LinearClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "integrations/linear/LinearOAuth.h"
#include "integrations/linear/LinearQueries.h"
#include "integrations/linear/LinearReviewFlow.h"
#include "integrations/linear/LinearTokenStore.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include "linear/LinearFakes.h"
#include "linear/LinearTestDriving.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace LinearClient;

namespace {

const QString tokenItem = QString(KeychainStore::linearTokenItem);

// The form of the access token matters: one starting with "lin_api_" is sent as it is, others as
// "Bearer" tokens. Without a refresh token no renewal is possible, and without an expiry the token
// is used until Linear refuses it. A failed QVERIFY here leaves only this helper; the calling test
// is marked as failed but runs on.
void storeAccount(const QString &access, std::optional<QString> refresh = std::nullopt,
    std::optional<QDateTime> expires = std::nullopt)
{
    QVERIFY(KeychainStore::save(KeychainStore::LinearAccount { access, refresh, expires }.toJson(), tokenItem));
}

// An empty string stands for an envelope that holds data, which lets one column of the table cover
// both outcomes. The text is copied out, so it doesn't depend on the envelope's lifetime.
QString errorOf(const Envelope &envelope)
{
    const auto *error = std::get_if<LinearError>(&envelope);
    return error ? QString::fromUtf8(error->what()) : QString();
}

} // namespace

// The real client runs here against two local servers: FakeLinear answers GraphQL by operation
// name, and FakeLinearOAuth answers token renewals on the account backend. Credentials go through
// a private keyring, so a test sets its starting point with storeAccount() and can read back what
// a renewal saved. drive() runs a task to its end while moving the manual clock, so waits of
// seconds pass without real waiting. Tests then check the value or error text, the operations sent
// and the number of renewals.
class LinearClientTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    // m_oauth refers to the backend inside m_account, and m_endpoint points the client at
    // m_linear's address, so both must go before what they depend on.
    std::unique_ptr<AccountTestFixture> m_account;
    std::unique_ptr<FakeLinear> m_linear;
    std::unique_ptr<FakeLinearOAuth> m_oauth;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;

    // Valid only between init() and cleanup(), since the clock belongs to the account fixture that
    // each test gets anew.
    ManualClock &clock() { return *m_account->clock; }

private Q_SLOTS:
    void initTestCase()
    {
        // start() returns the reason of a failure, empty on success. The process is switched to
        // the private keyring before the first test saves or deletes an item there.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    // Runs before every data row. The order follows the dependencies: the account backend first,
    // then the functions laid over it, then the Linear server, whose address is known only once it
    // has started, and last the static hooks that point at these objects.
    void init()
    {
        m_account = std::make_unique<AccountTestFixture>();
        QVERIFY(m_account->start());
        // FakeLinearOAuth answers 401 to a call without an accepted session, so without signing in
        // no renewal could succeed.
        m_account->signIn(36000);
        m_oauth = std::make_unique<FakeLinearOAuth>(*m_account->backend);
        m_linear = std::make_unique<FakeLinear>();
        QVERIFY(m_linear->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::linear, m_linear->server.baseUrl());
        // The client and the OAuth service share the clock that drive() moves. On separate clocks
        // a wait or an expiry would not follow the driven time.
        LinearClient::setClock(&clock());
        LinearOAuth::setServices(m_account->auth.get(), &clock());
        // Removes a refresher set by an earlier test, so renewals go to the fake "linear-oauth"
        // function, where they are counted.
        LinearTokenStore::shared().setRefresher({});
    }

    // Undoes init() in reverse: the static hooks are cleared before the clock, the account and the
    // servers they refer to are destroyed. Otherwise the next use of the client would reach into
    // freed objects.
    void cleanup()
    {
        LinearTokenStore::shared().setRefresher({});
        LinearClient::setClock(nullptr);
        LinearOAuth::setServices(nullptr, nullptr);
        m_endpoint.reset();
        m_linear.reset();
        m_oauth.reset();
        m_account->stop();
        m_account.reset();
    }

    // The rows fix which sign wins when status, error codes and data disagree. Entries in "errors"
    // beat data beside them, and a body without a data object is itself an error.
    void envelopes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: the data object

        const QString badToken = u"Linear rejected the credentials. Reconnect Linear in Settings › Integrations."_s;
        QTest::newRow("data") << 200 << "{\"data\":{\"a\":1}}"_ba << QString();
        QTest::newRow("not found beside data")
            << 200 << "{\"data\":{\"issue\":null},\"errors\":[{\"message\":\"x\",\"extensions\":{\"code\":\"ENTITY_NOT_FOUND\"}}]}"_ba
            << u"Linear couldn't find that issue, or this account can't see it."_s;
        QTest::newRow("errors without code or message") << 200 << "{\"errors\":[{}]}"_ba
                                                        << u"Linear rejected the request."_s;
        // Written in lower case here and in upper case in the test on concurrent refusals; both
        // spellings must be taken as a refused credential.
        QTest::newRow("authentication code") << 200 << "{\"errors\":[{\"message\":\"m\",\"extensions\":{\"code\":\"authentication_error\"}}]}"_ba
                                             << badToken;
        QTest::newRow("forbidden code") << 200 << "{\"errors\":[{\"message\":\"Read only key.\",\"extensions\":{\"code\":\"FORBIDDEN\"}}]}"_ba
                                        << u"Linear refused that: Read only key. If you connected with an API key, it may be "
                                           "read-only — reconnect with Linear sign-in for write access."_s;
        // The codes of all errors count, not just the first or the last, and the rate limit wins
        // because waiting can help there.
        QTest::newRow("rate limit beats forbidden") << 400 << "{\"errors\":[{\"extensions\":{\"code\":\"RATELIMITED\"}},{\"extensions\":{\"code\":\"FORBIDDEN\"}}]}"_ba
                                                    << u"Linear is rate-limiting this account. Try again in a moment."_s;
        // The status alone decides here: the error has no code, and its message "nope" is not
        // shown.
        QTest::newRow("401 with errors") << 401 << "{\"errors\":[{\"message\":\"nope\"}]}"_ba << badToken;
        QTest::newRow("403 without JSON") << 403 << "Forbidden"_ba << badToken;
        QTest::newRow("429") << 429 << ""_ba << u"Linear is rate-limiting this account. Try again in a moment."_s;
        // The body is 413 characters long and the message keeps the first 300 of them: 6 for the
        // opening tag and 294 times x.
        QTest::newRow("500 HTML") << 500 << "<html>" + QByteArray(400, 'x') + "</html>"
                                  << u"Linear request failed (500): <html>"_s + QString(294, u'x');
        // Each emoji takes two UTF-16 units, so 300 characters are 600 units. Cutting at 300 units
        // would keep only 150 of them, and an odd cut would split a pair.
        QTest::newRow("500 of emoji keeps 300 whole characters")
            << 500 << u"\U0001F525"_s.repeated(400).toUtf8()
            << u"Linear request failed (500): "_s + u"\U0001F525"_s.repeated(300);
        // Null, a list and a missing member are treated alike: only an object counts as data.
        QTest::newRow("null data") << 200 << "{\"data\":null}"_ba << u"Linear returned an unexpected response."_s;
        QTest::newRow("list data") << 200 << "{\"data\":[]}"_ba << u"Linear returned an unexpected response."_s;
        QTest::newRow("empty object") << 200 << "{}"_ba << u"Linear returned an unexpected response."_s;
        // An empty "errors" list is no error, and an empty data object is still data.
        QTest::newRow("empty errors list") << 200 << "{\"errors\":[],\"data\":{}}"_ba << QString();
    }
    void envelopes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QCOMPARE(errorOf(parseEnvelope(status, body)), error);
    }

    // Whether a write refused so may have happened all the same.
    void errorCertainties_data()
    {
        // "uncertain" means the write may have been applied although an error came back. Marking a
        // known refusal as uncertain would cast doubt on a write that never happened; the reverse
        // would hide one that did.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("uncertain");
        QTest::newRow("GraphQL error without a code")
            << 200 << "{\"errors\":[{\"message\":\"Something broke\"}]}"_ba << true;
        // An unknown code says nothing about how far the request got, so it counts like a missing
        // code.
        QTest::newRow("GraphQL error with an unknown code")
            << 200 << "{\"errors\":[{\"message\":\"m\",\"extensions\":{\"code\":\"INTERNAL\"}}]}"_ba << true;
        QTest::newRow("not found") << 200 << "{\"errors\":[{\"extensions\":{\"code\":\"ENTITY_NOT_FOUND\"}}]}"_ba
                                   << false;
        QTest::newRow("forbidden") << 200 << "{\"errors\":[{\"extensions\":{\"code\":\"FORBIDDEN\"}}]}"_ba << false;
        QTest::newRow("rate limit") << 429 << ""_ba << false;
        // A 4xx status means that the request was turned down, whereas the 502 below can come from
        // a gateway after the request was passed on.
        QTest::newRow("HTTP 404") << 404 << "nope"_ba << false;
        QTest::newRow("HTTP 502") << 502 << "bad gateway"_ba << true;
        QTest::newRow("no data") << 200 << "{}"_ba << true;
    }
    // Checks the alternative first, because std::get on an envelope holding data would throw
    // instead of reporting a failed comparison.
    void errorCertainties()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, uncertain);
        const Envelope envelope = parseEnvelope(status, body);
        QVERIFY(std::holds_alternative<LinearError>(envelope));
        QCOMPARE(std::get<LinearError>(envelope).certainty() == OutwardWriteError::Certainty::uncertain, uncertain);
    }

    // Every list follows Linear's cursor: further pages, a bound on items, on requests, and a cursor
    // given twice; the variables of the second request carry the cursor.
    void listsFollowTheirCursor_data()
    {
        // "requests" and "items" are what the client must have sent and read when it stops, and
        // "more" whether it must say that the list was cut. "perPage" is what the fake returns on
        // each page, whatever size the client asked for.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages"); // 0: endless
        QTest::addColumn<bool>("sameCursor");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("more");
        QTest::newRow("teams on two pages") << u"teams"_s << 50 << 2 << false << 2 << 100 << false;
        // Five pages of 50 reach the bound of 250 while the server still offers a next page, hence
        // "more".
        QTest::newRow("teams to their bound") << u"teams"_s << 50 << 0 << false << 5 << 250 << true;
        QTest::newRow("projects on three pages") << u"projects"_s << 50 << 3 << false << 3 << 150 << false;
        // Small pages reach the limit on requests first: 10 requests of 10 items stop at 100.
        QTest::newRow("users to the request bound") << u"users"_s << 10 << 0 << false << 10 << 100 << true;
        // The second answer repeats the cursor that was just used. Following it would fetch the
        // same page forever, so reading stops after 2 requests with 200 items and reports more.
        QTest::newRow("users with a cursor given twice") << u"users"_s << 100 << 0 << true << 2 << 200 << true;
    }
    void listsFollowTheirCursor()
    {
        QFETCH(QString, list);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QFETCH(bool, sameCursor);
        QFETCH(int, requests);
        QFETCH(int, items);
        QFETCH(bool, more);
        storeAccount(u"lin_api_k"_s);
        const QString operation = list == u"teams" ? u"QuorvelTeams"_s
            : list == u"projects"                  ? u"QuorvelProjects"_s
                                                   : u"QuorvelUsers"_s;
        // The fake works out the page from the cursor it is sent, so a client that sent a wrong
        // cursor would get wrong pages.
        m_linear->on(operation, { [=](const QJsonObject &body) {
            const QJsonValue after = body.value(u"variables"_s).toObject().value(u"after"_s);
            // No cursor means page 0, and "c2" gives page 2 by dropping its first letter. The
            // repeated cursor has no number, so it always stands for page 1.
            const int page = after.isString() ? (sameCursor ? 1 : after.toString().mid(1).toInt()) : 0;
            QJsonArray nodes;
            for (int i = 0; i < perPage; ++i)
                nodes.append(QJsonObject { { u"id"_s, u"n%1-%2"_s.arg(page).arg(i) }, { u"key"_s, u"K%1"_s.arg(i) },
                    { u"name"_s, u"Node %1 %2"_s.arg(page).arg(i) } });
            // With 3 pages, pages 0 and 1 announce a next one (1 < 3, 2 < 3) and page 2 doesn't (3
            // < 3 is false). With 0 the list never ends.
            const bool next = pages == 0 || page + 1 < pages;
            QJsonObject info { { u"hasNextPage"_s, next } };
            if (next)
                info.insert(u"endCursor"_s, sameCursor ? u"c-again"_s : u"c%1"_s.arg(page + 1));
            return FakeHttpResponse::json(QJsonObject { { u"data"_s,
                QJsonObject { { list, QJsonObject { { u"nodes"_s, nodes }, { u"pageInfo"_s, info } } } } } });
        } });
        qsizetype read = 0;
        bool cut = false;
        // The branches differ only in the list they read and its bound; the count and the cut flag
        // are then compared in one place.
        if (list == u"teams") {
            const auto result = drive(teams(teamBound), clock());
            QVERIFY2(!result.error, qPrintable(result.errorText()));
            read = result.value->items.size();
            cut = result.value->more;
        } else if (list == u"projects") {
            const auto result = drive(projects(projectBound), clock());
            QVERIFY2(!result.error, qPrintable(result.errorText()));
            read = result.value->items.size();
            cut = result.value->more;
        } else {
            const auto result = drive(users(userBound), clock());
            QVERIFY2(!result.error, qPrintable(result.errorText()));
            read = result.value->items.size();
            cut = result.value->more;
        }
        QCOMPARE(m_linear->server.requests().size(), requests);
        QCOMPARE(read, items);
        QCOMPARE(cut, more);
        // The first request must leave "after" out entirely; sending it as null would fail here
        // too.
        const QJsonObject first = m_linear->bodies().first().value(u"variables"_s).toObject();
        QVERIFY(!first.contains(u"after"_s));
        // Only rows with a second request can be checked for its cursor, which must be the one the
        // first page gave.
        if (requests > 1)
            QCOMPARE(m_linear->bodies().at(1).value(u"variables"_s).toObject().value(u"after"_s).toString(),
                sameCursor ? u"c-again"_s : u"c1"_s);
    }

    // The composer's options read in one request, then the later pages of whichever list goes on:
    // here a team's members and its states.
    void theOptionsReadTheirLaterPages()
    {
        storeAccount(u"lin_api_k"_s);
        // Numbers are padded to three digits, as in "Person 007", so sorting by name keeps the
        // numeric order across both pages.
        const auto people = [](int from, int count) {
            QJsonArray nodes;
            for (int i = from; i < from + count; ++i)
                nodes.append(QJsonObject {
                    { u"id"_s, u"u%1"_s.arg(i) }, { u"name"_s, u"Person %1"_s.arg(i, 3, 10, QChar(u'0')) } });
            return nodes;
        };
        // A next cursor and hasNextPage go together here: without a cursor the list is at its end.
        const auto connection = [](QJsonArray nodes, std::optional<QString> next) {
            QJsonObject info { { u"hasNextPage"_s, next.has_value() } };
            if (next)
                info.insert(u"endCursor"_s, *next);
            return QJsonObject { { u"nodes"_s, nodes }, { u"pageInfo"_s, info } };
        };
        // This state has no position while the later one has; both must be kept for the count of 2
        // below.
        const QJsonArray oneState { QJsonObject {
            { u"id"_s, u"s1"_s }, { u"name"_s, u"Todo"_s }, { u"type"_s, u"unstarted"_s } } };
        const QJsonArray laterState { QJsonObject {
            { u"id"_s, u"s2"_s }, { u"name"_s, u"Done"_s }, { u"type"_s, u"completed"_s }, { u"position"_s, 2 } } };
        // Only states and members name a next cursor, so only these two may cause further
        // requests. The team has no labels member at all, which must not make the read fail.
        m_linear->onData(u"QuorvelIssueOptions"_s,
            QJsonObject { { u"viewer"_s, QJsonObject { { u"id"_s, u"u0"_s } } },
                { u"team"_s,
                    QJsonObject { { u"id"_s, u"t1"_s }, { u"key"_s, u"ENG"_s }, { u"name"_s, u"Eng"_s },
                        { u"states"_s, connection(oneState, u"s-next"_s) },
                        { u"members"_s, connection(people(0, 100), u"m-next"_s) } } },
                { u"projects"_s, connection({}, std::nullopt) } });
        m_linear->onData(u"QuorvelTeamMembers"_s,
            QJsonObject { { u"team"_s, QJsonObject { { u"members"_s, connection(people(100, 30), std::nullopt) } } } });
        m_linear->onData(u"QuorvelTeamStates"_s,
            QJsonObject { { u"team"_s, QJsonObject { { u"states"_s, connection(laterState, std::nullopt) } } } });
        const auto options = drive(issueOptions(u"t1"_s), clock());
        QVERIFY2(!options.error, qPrintable(options.errorText()));
        // 100 members from the first answer and 30 from the later page; as that page ends the
        // list, nothing is marked as cut.
        QCOMPARE(options.value->members.size(), 130);
        QCOMPARE(options.value->states.size(), 2);
        QVERIFY(!options.value->moreMembers);
        // The exact list shows that each later page is asked for once and one list after the
        // other, states before members.
        QCOMPARE(m_linear->operations(),
            (QStringList { u"QuorvelIssueOptions"_s, u"QuorvelTeamStates"_s, u"QuorvelTeamMembers"_s }));
        // Comparing the whole object also catches a surplus variable. The cursor must be the
        // members' own, not the one given for the states.
        const QJsonObject members = m_linear->bodies().last().value(u"variables"_s).toObject();
        QCOMPARE(members,
            (QJsonObject { { u"id"_s, u"t1"_s }, { u"first"_s, memberPageSize }, { u"after"_s, u"m-next"_s } }));
    }

    // Linear's rate limits (HTTP 429, or RATELIMITED in "errors") are waited out as its headers
    // tell, at most twice, then said plainly.
    void rateLimitsAreWaitedOut_data()
    {
        // "limited" is how many requests the fake refuses before it would succeed, and "waitedMs"
        // how far the driven clock must have moved through waiting.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value"); // "+N": the reset N seconds from now, in epoch milliseconds
        QTest::addColumn<int>("limited");
        QTest::addColumn<int>("waitedMs");
        QTest::addColumn<QString>("failure"); // empty: success
        const QByteArray ratelimited
            = "{\"errors\":[{\"message\":\"Rate limit exceeded\",\"extensions\":{\"code\":\"RATELIMITED\"}}]}";
        QTest::newRow("429 with Retry-After") << 429 << ""_ba
                                              << "Retry-After"_ba
                                              << "1"_ba << 1 << 1000 << QString();
        // The header names a moment and not a span, so the client has to subtract its own time: 3
        // seconds ahead gives a wait of 3000 ms.
        QTest::newRow("RATELIMITED until the requests reset") << 400 << ratelimited << "X-RateLimit-Requests-Reset"_ba
                                                              << "+3"_ba << 1 << 3000 << QString();
        // Without a header each wait lasts 2 seconds, so two refusals make 4000 ms.
        QTest::newRow("no time named") << 400 << ratelimited << ""_ba
                                       << ""_ba << 2 << 4000 << QString();
        // Two waits of 1 second are allowed, so the third refusal ends the call after 2000 ms and
        // its header supplies the time named in the message.
        QTest::newRow("three limits in a row")
            << 429 << ""_ba
            << "Retry-After"_ba
            << "1"_ba << 3 << 2000 << u"Linear is rate-limiting this account. Try again in about 1 second."_s;
        // A minute is longer than the client will wait, so it gives up after the first refusal
        // without waiting and names the time instead.
        QTest::newRow("a reset too far away")
            << 400 << ratelimited << "X-RateLimit-Complexity-Reset"_ba
            << "+60"_ba << 1 << 0 << u"Linear is rate-limiting this account. Try again in about 60 seconds."_s;
    }
    void rateLimitsAreWaitedOut()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(int, limited);
        QFETCH(int, waitedMs);
        QFETCH(QString, failure);
        storeAccount(u"lin_api_k"_s);
        ManualClock &time = clock();
        int answered = 0;
        // Captures the test's locals by reference, so this answer must not be called once the test
        // function has returned.
        m_linear->on(u"QuorvelViewer"_s, { [&](const QJsonObject &) {
            // Counts every request, answered or refused, and refuses those numbered below
            // "limited".
            if (answered++ < limited) {
                FakeHttpResponse refused = FakeHttpResponse::json(body, status);
                if (header.isEmpty())
                    return refused;
                // The reset is computed when the answer is given and from the driven clock, the
                // one the client compares it with. A value of "+3" becomes the current time plus
                // 3000 ms.
                const QByteArray shown = value.startsWith('+')
                    ? QByteArray::number(time.wallNow().toMSecsSinceEpoch() + value.mid(1).toLongLong() * 1000)
                    : value;
                return refused.withHeader(header, shown);
            }
            return FakeHttpResponse::json(
                QJsonObject { { u"data"_s, QJsonObject { { u"viewer"_s, QJsonObject { { u"id"_s, u"u1"_s } } } } } });
        } });
        const auto before = time.now();
        const auto result = drive(viewer(), time);
        QCOMPARE(result.errorText(), failure);
        // A success takes one request more than the refusals: 1 refusal gives 2, 2 give 3. A
        // failure stops at 3 requests, or at 1 when no wait was worth making.
        QCOMPARE(answered, failure.isEmpty() ? limited + 1 : std::min(limited, waitedMs == 0 ? 1 : 3));
        // The upper limit of 900 ms more is below the shortest wait in the table, so one wait too
        // many fails the test.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(time.now() - before).count();
        // The driven clock also moves on while the fake answers; less than a second of it.
        QVERIFY2(waited >= waitedMs && waited < waitedMs + 900, qPrintable(QString::number(waited)));
    }

    // The credential is read before the request is built, so its absence is reported without
    // contacting Linear.
    void aMissingCredentialSendsNothing()
    {
        // Deleted explicitly, since init() and cleanup() don't remove the item themselves.
        KeychainStore::deleteItem(tokenItem);
        const auto result = drive(teams(50), clock());
        QCOMPARE(result.errorText(), u"Connect Linear in Settings › Integrations to read or create issues."_s);
        QCOMPARE(m_linear->server.requests().size(), 0);
    }

    // A personal key has nothing to renew it with, so a 401 is final: one request, no call to the
    // account backend, and the advice to reconnect.
    void aPersonalKeyGoesRawAndIsNotRenewed()
    {
        storeAccount(u"lin_api_personal"_s);
        m_linear->on(u"QuorvelViewer"_s, { FakeLinear::json("{}", 401) });
        const auto result = drive(viewer(), clock());
        QCOMPARE(result.errorText(), u"Linear rejected the credentials. Reconnect Linear in Settings › Integrations."_s);
        QCOMPARE(m_linear->server.requests().size(), 1);
        const RecordedRequest sent = m_linear->server.lastRequest();
        // Exactly the stored key, without "Bearer" in front.
        QCOMPARE(sent.header("Authorization"), "lin_api_personal"_ba);
        QCOMPARE(sent.header("User-Agent"), "Quorvel"_ba);
        QCOMPARE(sent.header("Content-Type"), "application/json"_ba);
        QCOMPARE(sent.json().object().keys(), QStringList { u"query"_s }); // no variables member
        QCOMPARE(m_oauth->refreshes, 0);
    }

    void anExpiringTokenIsRenewedBeforeTheRequest()
    {
        // The token is still good for 30 seconds, but that is too near its end to start a request
        // with. The renewal therefore comes first, and Linear never sees the old token.
        storeAccount(u"old-access"_s, u"refresh-1"_s, clock().wallNow().addSecs(30));
        m_oauth->refresh = FakeLinearOAuth::json("{\"access_token\":\"new-access\",\"expires_in\":3600}");
        m_linear->onData(u"QuorvelTeams"_s, QJsonObject { { u"teams"_s, QJsonObject { { u"nodes"_s, QJsonArray() } } } });
        const auto result = drive(teams(50), clock());
        QVERIFY2(!result.error, qPrintable(result.errorText()));
        QCOMPARE(m_oauth->refreshes, 1);
        const RecordedRequest refresh = m_account->backend->server().lastRequest();
        // The renewal sends the stored refresh token and nothing else in its body.
        QCOMPARE(refresh.json().object(), (QJsonObject { { u"refresh_token"_s, u"refresh-1"_s } }));
        QCOMPARE(m_linear->server.lastRequest().header("Authorization"), "Bearer new-access"_ba);
        const auto stored = KeychainStore::loadLinearAccount();
        QCOMPARE(stored->accessToken, u"new-access"_s);
        QCOMPARE(stored->refreshToken, std::optional(u"refresh-1"_s)); // kept: the answer gave none
        // The answer's "expires_in" has to be stored as an expiry, or the next renewal would wait
        // for a refusal.
        QVERIFY(stored->expiresAt);
        QCOMPARE(m_linear->server.lastRequest().json().object().value(u"variables"_s).toObject(),
            (QJsonObject { { u"first"_s, 50 } }));
    }

    // Without a refresh token the 10 seconds left can't be extended, so the stored token is sent
    // while it may still work.
    void aNearExpiryWithoutRefreshTokenSendsTheStoredToken()
    {
        storeAccount(u"only-access"_s, std::nullopt, clock().wallNow().addSecs(10));
        // No answer is scripted for this operation, so the fake sends an empty data object, which
        // must be read as an empty list and not as an error.
        const auto result = drive(projects(50), clock());
        QVERIFY2(!result.error, qPrintable(result.errorText()));
        QCOMPARE(m_linear->server.lastRequest().header("Authorization"), "Bearer only-access"_ba);
        QCOMPARE(m_oauth->refreshes, 0);
    }

    void concurrentRefusalsShareOneRenewal()
    {
        // No expiry is stored, so nothing is renewed in advance and both requests go out with the
        // stale token.
        storeAccount(u"stale"_s, u"refresh-2"_s);
        m_oauth->refresh = FakeLinearOAuth::json("{\"access_token\":\"fresh\",\"refresh_token\":\"refresh-3\"}");
        // Refuses by token and not by count: each request with the old token is refused however
        // the two interleave, and each with the new one passes. The refusal comes with status 200,
        // so only the code in the body tells.
        m_linear->gate = [](const RecordedRequest &request) -> std::optional<FakeHttpResponse> {
            if (request.header("Authorization") == "Bearer stale")
                return FakeHttpResponse::json("{\"errors\":[{\"message\":\"expired\",\"extensions\":{\"code\":\"AUTHENTICATION_ERROR\"}}]}"_ba);
            return std::nullopt;
        };
        m_linear->onData(u"QuorvelProjects"_s, QJsonObject { { u"projects"_s, QJsonObject { { u"nodes"_s, QJsonArray() } } } });
        // QCoro tasks start when they are called, so both requests are under way before the first
        // is awaited. Awaiting each call directly would run them one after the other and test
        // nothing shared.
        auto both = []() -> QCoro::Task<int> {
            auto first = projects(50);
            auto second = projects(50);
            co_await first;
            co_await second;
            co_return 2;
        };
        const auto result = drive(both(), clock());
        QVERIFY2(!result.error, qPrintable(result.errorText()));
        QCOMPARE(m_oauth->refreshes, 1);
        // Two refused requests and two repeated ones. A renewal for each would have counted 2
        // above, and the second would have used a refresh token that was already replaced.
        QCOMPARE(m_linear->server.requests().size(), 4);
        QCOMPARE(m_linear->server.lastRequest().header("Authorization"), "Bearer fresh"_ba);
        // This answer brought a new refresh token, which must replace the stored one.
        QCOMPARE(KeychainStore::loadLinearAccount()->refreshToken, std::optional(u"refresh-3"_s));
    }

    // When the renewal itself is refused, the first refusal from Linear stands: the request is not
    // repeated, and the user is told to reconnect instead of seeing the backend's error.
    void anExpiredGrantAsksForReconnecting()
    {
        storeAccount(u"stale"_s, u"refresh-x"_s);
        m_oauth->refresh = FakeLinearOAuth::json("{\"error\":\"invalid_grant\"}", 400);
        m_linear->gate = [](const RecordedRequest &) -> std::optional<FakeHttpResponse> {
            return FakeHttpResponse::empty(401);
        };
        const auto result = drive(teams(50), clock());
        QCOMPARE(result.errorText(), u"Linear rejected the credentials. Reconnect Linear in Settings › Integrations."_s);
        QCOMPARE(m_linear->server.requests().size(), 1);
    }

    // A disconnect or a new connection made while the renewal ran is not overwritten by it.
    void aRenewalNeverRestoresWhatWasReplaced_data()
    {
        // Both rows change the stored account while the renewal is running; they differ in what
        // has to remain afterwards.
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("disconnected meanwhile") << true;
        QTest::newRow("new key meanwhile") << false;
    }
    void aRenewalNeverRestoresWhatWasReplaced()
    {
        QFETCH(bool, disconnect);
        // With 5 seconds left the renewal runs before the request, so the request must already use
        // whatever the store holds after it.
        storeAccount(u"old"_s, u"refresh-old"_s, clock().wallNow().addSecs(5));
        // Takes the place of the backend call and changes the keyring before it returns, which is
        // the moment a renewal could overwrite the user's newer choice. The account it returns
        // must then be discarded.
        LinearTokenStore::shared().setRefresher([disconnect](KeychainStore::LinearAccount) -> QCoro::Task<KeychainStore::LinearAccount> {
            if (disconnect)
                KeychainStore::deleteItem(tokenItem);
            else
                KeychainStore::saveLinearAccount(u"lin_api_new"_s);
            co_return KeychainStore::LinearAccount { u"renewed"_s, u"refresh-new"_s, std::nullopt };
        });
        const auto result = drive(teams(50), clock());
        if (disconnect) {
            // After a disconnect the call ends like one without any credential, and the renewed
            // token is neither saved nor sent.
            QCOMPARE(result.errorText(), u"Connect Linear in Settings › Integrations to read or create issues."_s);
            QCOMPARE(KeychainStore::loadLinearAccount(), std::nullopt);
            QCOMPARE(m_linear->server.requests().size(), 0);
        } else {
            QVERIFY2(!result.error, qPrintable(result.errorText()));
            // The new key stays stored and is the one sent, raw as a personal key; "renewed"
            // appears nowhere.
            QCOMPARE(KeychainStore::loadLinearAccount()->accessToken, u"lin_api_new"_s);
            QCOMPARE(m_linear->server.lastRequest().header("Authorization"), "lin_api_new"_ba);
        }
    }

    // A read can be repeated without harm, so a connection lost during the answer gets a second
    // attempt after a pause of at least 400 ms on the driven clock.
    void aDroppedConnectionIsTriedOnceMore()
    {
        storeAccount(u"lin_api_k"_s);
        m_linear->on(u"QuorvelViewer"_s,
            { FakeLinear::drop(), FakeLinear::data(QJsonObject { { u"viewer"_s, QJsonObject { { u"id"_s, u"u1"_s } } } }) });
        const auto before = clock().now();
        const auto result = drive(viewer(), clock(), 1ms);
        QVERIFY2(!result.error, qPrintable(result.errorText()));
        QCOMPARE(m_linear->server.requests().size(), 2);
        QVERIFY(clock().now() - before >= 400ms);
        // The answer holds only an id. Missing names are replaced by wording that still fits into
        // a sentence, while a missing URL key stays empty.
        QCOMPARE(result.value->userName, u"you"_s);
        QCOMPARE(result.value->organizationName, u"your workspace"_s);
        QCOMPARE(result.value->urlKey, QString());
    }

    // A line break in the token would end the Authorization header and begin another one, so such
    // a token is turned down before any request.
    void aTokenWithAControlCharacterIsNeverSent()
    {
        storeAccount(u"lin_api_bad\nInjected: 1"_s);
        const auto result = drive(teams(50), clock());
        QCOMPARE(result.errorText(), u"Linear rejected the credentials. Reconnect Linear in Settings › Integrations."_s);
        QCOMPARE(m_linear->server.requests().size(), 0);
    }

    // Runs the reads in turn against answers with gaps, to fix what each read treats as an error,
    // what as an empty result, and which entries it skips.
    void readsFollowTheirPaths()
    {
        storeAccount(u"lin_api_k"_s);
        // The viewer's id is required: a name without it is an unexpected response.
        m_linear->onData(u"QuorvelViewer"_s, QJsonObject { { u"viewer"_s, QJsonObject { { u"name"_s, u"Ada"_s } } } });
        QCOMPARE(drive(viewer(), clock()).errorText(), u"Linear returned an unexpected response."_s);

        // Linear can report a missing issue by an error code or by a plain null; the two calls get
        // one form each and must end in the same sentence.
        m_linear->on(u"QuorvelIssue"_s,
            { FakeLinear::json("{\"data\":{\"issue\":null},\"errors\":[{\"message\":\"no\",\"extensions\":{\"code\":\"ENTITY_NOT_FOUND\"}}]}"),
                FakeLinear::json("{\"data\":{\"issue\":null}}") });
        const QString notFound = u"Linear couldn't find that issue, or this account can't see it."_s;
        QCOMPARE(drive(issue(u"ENG-404"_s), clock()).errorText(), notFound);
        QCOMPARE(drive(issue(u"ENG-404"_s), clock()).errorText(), notFound);
        QCOMPARE(m_linear->server.lastRequest().json()[u"variables"_s].toObject(),
            (QJsonObject { { u"id"_s, u"ENG-404"_s }, { u"comments"_s, 10 } }));

        // A null project gives an empty list, unlike a null issue, which is an error.
        m_linear->onData(u"QuorvelProjectIssues"_s, QJsonObject { { u"project"_s, QJsonValue::Null } });
        const auto none = drive(projectIssues(u"p-gone"_s, 50), clock());
        QVERIFY(none.value && none.value->isEmpty());
        QCOMPARE(m_linear->server.lastRequest().json()[u"variables"_s][u"closed"_s].toArray(),
            QJsonArray({ u"completed"_s, u"canceled"_s }));

        // The second issue has no identifier and is left out, so 2 of 3 remain and the read still
        // succeeds.
        m_linear->onData(u"QuorvelAssignedIssues"_s, QJsonDocument::fromJson("{\"viewer\":{\"assignedIssues\":{\"nodes\":[ {\"id\":\"a\",\"identifier\":\"ENG-1\",\"title\":\"One\"},{\"id\":\"b\",\"title\":\"No identifier\"}, {\"id\":\"c\",\"identifier\":\"ENG-3\",\"title\":\"Three\"}]}}}").object());
        const auto assigned = drive(assignedIssues(50), clock());
        QCOMPARE(assigned.value->size(), 2);
        // Reading a project's issues sends the closed state types as a variable; reading the
        // assigned ones must not send it.
        QVERIFY(!m_linear->server.lastRequest().json()[u"variables"_s].toObject().contains(u"closed"_s));

        // A user without a name is skipped, while one without an email is kept with the email
        // unset.
        m_linear->onData(u"QuorvelUsers"_s, QJsonDocument::fromJson("{\"users\":{\"nodes\":[ {\"id\":\"u1\",\"name\":\"Ada\",\"email\":\"ada@x.io\"},{\"id\":\"u2\"},{\"id\":\"u3\",\"name\":\"Bo\"}]}}").object());
        const auto people = drive(users(100), clock());
        QCOMPARE(people.value->items.size(), 2);
        QCOMPARE(people.value->items.at(1).email, std::nullopt);
    }

    // One column holds either the receipt as "identifier|title" or the error sentence, so each row
    // has a single expected text.
    void writesAreReadIntoReceipts_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("outcome"); // the receipt's identifier and title, or the error
        // The request went through and Linear answered that it did nothing, so the message can say
        // plainly that nothing was changed.
        QTest::newRow("rejected") << "{\"data\":{\"issueCreate\":{\"success\":false}}}"_ba
                                  << u"Linear didn't apply the new issue. Nothing was changed."_s;
        QTest::newRow("no payload") << "{\"data\":{}}"_ba << u"Linear returned an unexpected response."_s;
        // A missing title stays empty at this level. LinearReviewFlow::writeDraft() fills it from
        // the draft, as the next test shows.
        QTest::newRow("no title") << "{\"data\":{\"issueCreate\":{\"success\":true,\"issue\":{\"identifier\":\"ENG-9\"}}}}"_ba
                                  << u"ENG-9|"_s;
        QTest::newRow("whole") << "{\"data\":{\"issueCreate\":{\"success\":true,\"issue\":{\"identifier\":\"ENG-9\",\"title\":\"T\",\"url\":\"https://linear.app/i\"}}}}"_ba
                               << u"ENG-9|T"_s;
    }
    void writesAreReadIntoReceipts()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, outcome);
        storeAccount(u"lin_api_k"_s);
        m_linear->on(u"QuorvelIssueCreate"_s, { FakeLinear::json(answer) });
        const auto result = drive(createIssue(QJsonObject { { u"teamId"_s, u"t"_s }, { u"title"_s, u"T"_s } }), clock());
        QCOMPARE(result.value ? result.value->identifier + u'|' + result.value->title : result.errorText(), outcome);
    }

    // The create is stored, then the connection drops (the create is sent once, never again); the
    // issue found under the write id is the outcome, titled from the draft when Linear gives none.
    void anIssueThatLandedCountsAsCreated()
    {
        storeAccount(u"lin_api_k"_s);
        // A single scripted answer repeats, so a second create would be dropped too and would show
        // up in the list of operations below.
        m_linear->on(u"QuorvelIssueCreate"_s, { FakeLinear::drop() });
        m_linear->onData(u"QuorvelIssueLanded"_s,
            QJsonDocument::fromJson("{\"issue\":{\"identifier\":\"ENG-77\",\"url\":\"https://linear.app/a/issue/ENG-77\"}}").object());
        LinearWriteDraft draft;
        draft.teamID = u"t-eng"_s;
        draft.title = u"Fix login"_s;
        draft.writeID = u"6f1c0b5e-0000-4000-8000-000000000077"_s;
        // Goes through the review flow and not through createIssue() directly, because the flow
        // knows the draft whose title completes the receipt.
        const auto landed = drive(LinearReviewFlow::writeDraft(draft, {}), clock(), 1ms);
        QVERIFY2(!landed.error, qPrintable(landed.errorText()));
        QCOMPARE(landed.value->identifier, u"ENG-77"_s);
        QCOMPARE(landed.value->title, u"Fix login"_s);
        QCOMPARE(m_linear->operations(),
            (QStringList { u"QuorvelIssueCreate"_s, u"QuorvelIssueLanded"_s }));
        // The lookup uses the draft's write id as the issue's id, which is how an issue that
        // landed can be recognised.
        QCOMPARE(m_linear->bodies().last()[u"variables"_s][u"id"_s].toString(), *draft.writeID);

        // A draft without its team is refused before any request.
        m_linear->server.clearRequests();
        // Without a team the issue can't be created, so the flow refuses it with the sentence for
        // an unapplied write, and Linear receives nothing.
        draft.teamID.reset();
        QCOMPARE(drive(LinearReviewFlow::writeDraft(draft, {}), clock()).errorText(),
            u"Linear didn't apply the new issue. Nothing was changed."_s);
        QCOMPARE(m_linear->server.requests().size(), 0);
    }

    // A comment follows the same path as an issue: it is sent with its write id, the connection is
    // lost, and the lookup by that id decides the outcome.
    void aCommentThatLandedCountsAsPosted()
    {
        storeAccount(u"lin_api_k"_s);
        m_linear->on(u"QuorvelCommentCreate"_s, { FakeLinear::drop() });
        m_linear->onData(u"QuorvelCommentLanded"_s, QJsonDocument::fromJson("{\"comment\":{\"url\":\"https://linear.app/c/1\"}}").object());
        const auto landed = drive(createComment(u"issue-1"_s, u"Body"_s, u"w-1"_s), clock(), 1ms);
        QVERIFY2(!landed.error, qPrintable(landed.errorText()));
        // The lookup answers only with a URL, so the receipt falls back to general words for the
        // issue and has no title.
        QCOMPARE(landed.value->identifier, u"the issue"_s);
        QCOMPARE(landed.value->title, QString());
        QCOMPARE(m_linear->operations(),
            (QStringList { u"QuorvelCommentCreate"_s, u"QuorvelCommentLanded"_s }));
        // The write id travels inside the input as the comment's own id. Without it the later
        // lookup would have nothing to ask for.
        QCOMPARE(m_linear->bodies().at(0)[u"variables"_s][u"input"_s].toObject(),
            (QJsonObject { { u"issueId"_s, u"issue-1"_s }, { u"body"_s, u"Body"_s }, { u"id"_s, u"w-1"_s } }));

        // A refusal whose re-read finds nothing keeps the refusal.
        m_linear->server.clearRequests();
        // The fake picks its scripted answer by the number of calls so far, so the count is reset
        // along with the recorded requests.
        m_linear->calls.clear();
        m_linear->on(u"QuorvelCommentCreate"_s, { FakeLinear::json("", 429) });
        m_linear->onData(u"QuorvelCommentLanded"_s, QJsonObject { { u"comment"_s, QJsonValue::Null } });
        // No header named a time, so the message gives none either.
        QCOMPARE(drive(createComment(u"issue-1"_s, u"Body"_s, u"w-2"_s), clock()).errorText(),
            u"Linear is rate-limiting this account. Try again in a moment."_s);
        // Three attempts (two waits of 2 s) and the re-read.
        QCOMPARE(m_linear->operations().size(), 4);

        // Without a write id there is nothing to look for.
        m_linear->server.clearRequests();
        // The scripted refusal from above still applies. The create is tried three times as
        // before, but no lookup follows, since no id was sent that could identify the comment.
        QVERIFY(drive(createComment(u"issue-1"_s, u"Body"_s, std::nullopt), clock()).error);
        QCOMPARE(m_linear->operations(), QStringList(3, u"QuorvelCommentCreate"_s));
    }
};

// These tests use no windows, so an application object without a GUI is enough to run the event
// loop.
QTEST_GUILESS_MAIN(LinearClientTest)
#include "linearclienttest.moc"
