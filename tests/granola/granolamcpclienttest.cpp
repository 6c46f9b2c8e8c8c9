// The meeting server client against a local fake: the session handshake and its headers, both
// reply forms, paging, the errors it maps, the one renewal and retry after a 401, and the
// pure readers of event streams, tool definitions and tool results.
#include "integrations/granola/GranolaMCPClient.h"
#include "integrations/granola/GranolaTokenStore.h"

#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "support/ClientServerFixture.h"
#include "granola/FakeGranola.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using GranolaMCPClient::MCPError;


namespace {

// Turns a settled error into the text the tests compare. A null pointer gives an empty string, so
// a success can be checked against an empty expected failure. The error is rethrown because an
// exception_ptr can only be read by catching what it holds; anything not derived from
// std::exception passes on to the caller.
QString mcpFailure(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        // Read as UTF-8 because some of the expected sentences hold characters outside ASCII, such
        // as the arrow in "Settings ▸ Integrations".
        return QString::fromUtf8(failure.what());
    }
}

// Only the access token and the token endpoint vary between tests. No expiry is set here, so a
// test about expiring tokens must add one itself before storing the account.
KeychainStore::GranolaAccount account(const QString &token, const QString &tokenEndpoint)
{
    KeychainStore::GranolaAccount a;
    a.accessToken = token;
    a.refreshToken = u"refresh-1"_s;
    a.clientID = u"client-1"_s;
    a.tokenEndpoint = tokenEndpoint;
    a.resource = u"https://mcp.example/mcp"_s;
    return a;
}

} // namespace

// Runs the client against a fake meeting server that is started anew for each test and each data
// row. The tests script the fake or wrap its handler, run one client operation to its end, then
// compare both the outcome and the requests the server recorded.
class GranolaMCPClientTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::granola };
    // Held by pointer because the override needs the address of a running server: init() makes it
    // once the server has started, and cleanup() drops it before the server stops.
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    // The handler installed on the server captures this object's address, so init() resets it by
    // assignment in place. Tests may change its fields after install() and the next request sees
    // the change.
    GranolaTesting::MeetingServer m_meetings;
    // The shared token store is given a pointer to this clock, so "now" stands still unless a test
    // moves it, and expiry can be tested to the second.
    ManualClock m_clock;

    FakeHttpServer &server() { return *m_net.server; }
    void store(const KeychainStore::GranolaAccount &a)
    {
        // QVERIFY returns from this helper only: a failed save marks the test as failed, but the
        // calling function runs on.
        QVERIFY(KeychainStore::save(a.toJson(), QString(KeychainStore::granolaAccountItem)));
    }
    // Reads the account back from the keyring rather than from the token store, so a test sees
    // what a renewal really saved. Gives nullopt when there is no item.
    std::optional<KeychainStore::GranolaAccount> stored()
    {
        const auto data = KeychainStore::readData(QString(KeychainStore::granolaAccountItem));
        return data ? KeychainStore::GranolaAccount::fromJson(*data) : std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        // Set once for the whole run, since the token store is shared and outlives each single
        // test; init() then only has to set the time.
        GranolaTokenStore::shared().setClock(&m_clock);
    }
    void init()
    {
        QVERIFY(m_net.startServer());
        // The URL can be asked for only after startServer(), and the override must be in place
        // before a client call, or the call would go to another address.
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::granola, server().url(u"/mcp"_s));
        // Clears sessions, scripted answers and the session counter, so the first session of every
        // test is "session-1". The reset also clears the server pointer, which is why install()
        // has to come after it.
        m_meetings = {};
        m_meetings.install(server());
        m_clock.setWallNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        // Puts back a working credential whatever the test before did to the item, such as
        // deleting it or renewing its token. The token endpoint is on the local server, so a
        // renewal is recorded there with the other requests.
        store(account(u"access-1"_s, server().url(u"/token"_s).toString()));
    }
    void cleanup()
    {
        // The reverse of init(): the override goes while the server it points to is still running.
        m_api.reset();
        m_net.stopServer();
    }

    void validateOpensASessionAndSendsItsHeaders_data()
    {
        QTest::addColumn<bool>("eventStream");
        QTest::addColumn<bool>("sessions");
        QTest::addColumn<int>("deleteStatus");
        QTest::newRow("json, session") << false << true << 200;
        // 405 stands for a server that does not let clients end sessions. The fake removes a
        // session only on a 2xx status, so here it stays open, and validate() must succeed all the
        // same.
        QTest::newRow("event stream, session, end refused") << true << true << 405;
        // Without a session there is nothing to end, so no DELETE is sent and the status in this
        // row is not used.
        QTest::newRow("json, no session") << false << false << 200;
    }
    void validateOpensASessionAndSendsItsHeaders()
    {
        QFETCH(bool, eventStream);
        QFETCH(bool, sessions);
        QFETCH(int, deleteStatus);
        m_meetings.eventStream = eventStream;
        m_meetings.handsOutSessions = sessions;
        m_meetings.deleteStatus = deleteStatus;
        // settle() gives an outcome holding either the value or the exception, so a failure can be
        // examined instead of leaving the test; waitFor() runs an event loop until the task is
        // done.
        const auto outcome = QCoro::waitFor(settle(GranolaMCPClient::validate()));
        QVERIFY2(outcome.has_value(), qPrintable(mcpFailure(outcome.error())));
        QCOMPARE(outcome.value().size(), 2);
        QCOMPARE(outcome.value().at(0).name, u"list_meetings"_s);
        QCOMPARE(outcome.value().at(0).description, std::optional(u"List meetings."_s));
        // The fake leaves the description key out for its second tool, and a missing key must read
        // as no description, not as an empty one.
        QCOMPARE(outcome.value().at(1).description, std::nullopt);
        // The schema is kept as compact JSON with its keys in sorted order: the fake builds "type"
        // before "properties", yet "properties" comes first here. The order has to be stable for a
        // byte comparison to hold.
        QCOMPARE(outcome.value().at(0).inputSchemaJSON,
            QByteArray(R"({"properties":{"q":{"type":"string"}},"type":"object"})"));
        const QList<RecordedRequest> requests = server().requests();
        QStringList expected { u"initialize"_s, u"notifications/initialized"_s, u"tools/list"_s };
        // A session the server named is ended when the work is done.
        if (sessions)
            expected.append(u"DELETE"_s);
        QCOMPARE(GranolaTesting::methodsOf(requests), expected);
        const RecordedRequest &first = requests.at(0);
        QCOMPARE(first.header("Authorization"), "Bearer access-1"_ba);
        QCOMPARE(first.header("Accept"), "application/json, text/event-stream"_ba);
        QCOMPARE(first.header("MCP-Protocol-Version"), "2025-06-18"_ba);
        QCOMPARE(first.header("User-Agent"), "Quorvel"_ba);
        // No session exists before the server has answered initialize, so the first request can't
        // name one.
        QVERIFY(!first.hasHeader("MCP-Session-Id"));
        const QJsonObject params = first.json().object().value(u"params"_s).toObject();
        QCOMPARE(params.value(u"protocolVersion"_s).toString(), u"2025-06-18"_s);
        QCOMPARE(params.value(u"clientInfo"_s).toObject().value(u"name"_s).toString(), u"Quorvel"_s);
        const QJsonObject notification = requests.at(1).json().object();
        // In JSON-RPC a message without an id is a notification, which gets no response; with an
        // id the server would have to treat it as a request.
        QVERIFY(!notification.contains(u"id"_s));
        QVERIFY(!notification.contains(u"params"_s));
        // Starts at 1 to pass over initialize. Every later request, the closing DELETE included,
        // names the session when there is one and leaves the header out when there is none.
        for (qsizetype i = 1; i < requests.size(); ++i) {
            QCOMPARE(requests.at(i).hasHeader("MCP-Session-Id"), sessions);
            if (sessions)
                QCOMPARE(requests.at(i).header("MCP-Session-Id"), "session-1"_ba);
        }
        // The DELETE has no JSON body to check, but it needs the same token and version headers as
        // the requests before it.
        if (sessions) {
            QCOMPARE(requests.last().header("Authorization"), "Bearer access-1"_ba);
            QCOMPARE(requests.last().header("MCP-Protocol-Version"), "2025-06-18"_ba);
            // The session is still open on the server only in the row where the DELETE was
            // refused.
            QCOMPARE(m_meetings.live.contains("session-1"), deleteStatus == 405);
        }
    }

    void theServersVersionIsSpokenOrRefused_data()
    {
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QByteArray>("spoken"); // empty: refused
        // The client asks for 2025-06-18. The fake keeps that when its list has it and otherwise
        // chooses its first entry, so the second row yields 2025-03-26 and the third 2024-11-05,
        // which the client must turn down.
        QTest::newRow("the one asked for") << QStringList { u"2025-06-18"_s, u"2025-03-26"_s } << "2025-06-18"_ba;
        QTest::newRow("an earlier one") << QStringList { u"2025-03-26"_s } << "2025-03-26"_ba;
        QTest::newRow("one it cannot speak") << QStringList { u"2024-11-05"_s } << QByteArray();
    }
    void theServersVersionIsSpokenOrRefused()
    {
        QFETCH(QStringList, versions);
        QFETCH(QByteArray, spoken);
        m_meetings.versions = versions;
        if (spoken.isEmpty()) {
            // Has to be set before the call that logs. Qt also fails the test if the announced
            // message never comes, so this checks the logging as well.
            QTest::ignoreMessage(QtCriticalMsg,
                "Granola MCP request failed: Granola's meeting server uses a protocol version this version of Quorvel "
                "can't speak. Update Quorvel and try again.");
        }
        const auto outcome = QCoro::waitFor(settle(GranolaMCPClient::callTool(u"get_meetings"_s, {})));
        const QList<RecordedRequest> requests = server().requests();
        if (spoken.isEmpty()) {
            QCOMPARE(mcpFailure(outcome.error()),
                u"Granola's meeting server uses a protocol version this version of Quorvel can't speak. Update Quorvel and try again."_s);
            // The refusal comes after the server has opened a session, so the client still ends
            // it, but it sends neither the initialized notification nor the call.
            QCOMPARE(GranolaTesting::methodsOf(requests), (QStringList { u"initialize"_s, u"DELETE"_s }));
            return;
        }
        QVERIFY2(outcome.has_value(), qPrintable(mcpFailure(outcome.error())));
        QCOMPARE(outcome.value().text, u"Standup notes"_s);
        QCOMPARE(GranolaTesting::methodsOf(requests),
            (QStringList { u"initialize"_s, u"notifications/initialized"_s, u"tools/call"_s, u"DELETE"_s }));
        // From the second request on, the header carries the version the server chose, not the one
        // asked for. The fake answers 400 to a message whose version differs from its session's.
        for (qsizetype i = 1; i < requests.size(); ++i)
            QCOMPARE(requests.at(i).header("MCP-Protocol-Version"), spoken);
    }

    void aReplyIsReadUntilItsResponse_data()
    {
        // Builds a message without an id, which the client must read past without answering.
        const auto notification = [](const QString &method) {
            return QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"method"_s, method },
                { u"params"_s, QJsonObject { { u"level"_s, u"info"_s }, { u"data"_s, u"searching"_s } } } };
        };
        // The id is a QJsonValue because JSON-RPC allows both numbers and strings; the rows use 7
        // and "p1", and the answer must give the id back in the same type.
        const auto request = [](const QJsonValue &id, const QString &method) {
            return QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, id }, { u"method"_s, method }, { u"params"_s, QJsonObject() } };
        };
        const QJsonObject notFound { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, 7 },
            { u"error"_s, QJsonObject { { u"code"_s, -32601 }, { u"message"_s, u"Method not found"_s } } } };
        QTest::addColumn<QList<QJsonObject>>("before");
        QTest::addColumn<QList<QJsonObject>>("answers");
        QTest::newRow("a log message") << QList { notification(u"notifications/message"_s) } << QList<QJsonObject>();
        // The second message has an id but no method, so it is a response, though not to this
        // call. The client must skip it, and the fake does not wait for an answer to it.
        QTest::newRow("progress and another request's response")
            << QList { notification(u"notifications/progress"_s),
                   QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, u"other"_s }, { u"result"_s, QJsonObject() } } }
            << QList<QJsonObject>();
        // The fake's stream holds a keep-alive, its own log message, the notification and the
        // request, which makes four chunks, and stalls there. The call's response is the fifth, so
        // a client that did not answer while still reading would never get it.
        QTest::newRow("a request it does not offer")
            << QList { notification(u"notifications/message"_s), request(7, u"sampling/createMessage"_s) } << QList { notFound };
        // A ping is the one server request here that gets a result, an empty object, instead of an
        // error.
        QTest::newRow("a ping") << QList { request(u"p1"_s, u"ping"_s) }
                                << QList { QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, u"p1"_s }, { u"result"_s, QJsonObject() } } };
    }
    void aReplyIsReadUntilItsResponse()
    {
        QFETCH(QList<QJsonObject>, before);
        QFETCH(QList<QJsonObject>, answers);
        // Enough to make the fake answer the call as an event stream although eventStream stays
        // false: reply() streams whenever there are messages to send first.
        m_meetings.beforeCallResponse = before;
        const auto outcome = QCoro::waitFor(settle(GranolaMCPClient::callTool(u"list_meetings"_s, {})));
        QVERIFY2(outcome.has_value(), qPrintable(mcpFailure(outcome.error())));
        QCOMPARE(outcome.value().text, u"Standup notes"_s);
        // Whole objects are compared, so the id, the code and the error text must all match, and a
        // message that needs no answer must not have caused one.
        QCOMPARE(m_meetings.answers, answers);
        QStringList expected { u"initialize"_s, u"notifications/initialized"_s, u"tools/call"_s };
        // An answer is a POST of its own, sent while the call's stream is still open, so it is
        // recorded after tools/call and before DELETE.
        for (qsizetype i = 0; i < answers.size(); ++i)
            expected.append(u"answer"_s);
        expected.append(u"DELETE"_s);
        QCOMPARE(GranolaTesting::methodsOf(server().requests()), expected);
    }

    void listingFollowsCursorsAndStopsAtLoops()
    {
        // Three pages, reached with no cursor, then "c1", then "c2"; the last one names no next
        // cursor. The nameless tool on the second page must be dropped without ending the listing.
        m_meetings.pages = { QJsonArray { GranolaTesting::toolObject(u"list_meetings"_s) },
            QJsonArray { QJsonObject { { u"name"_s, u""_s } }, GranolaTesting::toolObject(u"get_meetings"_s) },
            QJsonArray { GranolaTesting::toolObject(u"get_account_info"_s) } };
        const auto paged = QCoro::waitFor(settle(GranolaMCPClient::validate()));
        QVERIFY(paged.has_value());
        QStringList names;
        for (const auto &definition : paged.value())
            names.append(definition.name);
        QCOMPARE(names, (QStringList { u"list_meetings"_s, u"get_meetings"_s, u"get_account_info"_s }));
        QCOMPARE(GranolaTesting::methodsOf(server().requests()).count(u"tools/list"_s), 3);

        // A server that hands back the same cursor, or pages on and on, gives no list.
        int page = 0;
        // Chooses between the two endless servers below. The handler holds it and the page counter
        // by reference, so changing it here changes the answers of the handler already registered.
        bool loops = true;
        // Replaces only the tools/list answers; other messages go to the fake as usual, so the
        // handshake and its session work as before.
        server().on("POST", u"/mcp"_s).reply([this, &page, &loops](const RecordedRequest &request) {
            const QJsonObject message = request.json().object();
            if (message.value(u"method"_s).toString() != u"tools/list"_s)
                return m_meetings.answer(request);
            // While looping, every page points to "same". Afterwards the cursors are p1, p2, p3
            // and so on, never repeating, so a check for repeated cursors can't stop the listing
            // and only the page limit can.
            const QString cursor = loops ? u"same"_s : u"p%1"_s.arg(++page);
            return FakeHttpResponse::json(QJsonObject { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, message.value(u"id"_s) },
                { u"result"_s, QJsonObject { { u"tools"_s, QJsonArray() }, { u"nextCursor"_s, cursor } } } });
        });
        server().clearRequests();
        const auto loop = QCoro::waitFor(settle(GranolaMCPClient::validate()));
        QCOMPARE(mcpFailure(loop.error()), u"Granola returned an unexpected MCP response."_s);
        // The first request has no cursor and gets "same"; the second sends "same" and gets it
        // again, which is where the client must stop.
        QCOMPARE(GranolaTesting::methodsOf(server().requests()).count(u"tools/list"_s), 2);

        loops = false;
        const auto endless = QCoro::waitFor(settle(GranolaMCPClient::validate()));
        QCOMPARE(mcpFailure(endless.error()), u"Granola returned an unexpected MCP response."_s);
        // The counter moves only when loops is false, so it equals the number of pages asked for
        // in the last run.
        QCOMPARE(page, GranolaMCPClient::maxToolPages);
    }

    void failuresMapToSentences_data()
    {
        QTest::addColumn<FakeHttpResponse>("response");
        QTest::addColumn<QString>("expected");
        QTest::newRow("500 message") << FakeHttpResponse::json(R"({"message":"database down"})", 500)
                                     << u"Granola request failed (500): database down"_s;
        // The body has an error object but no message in it, so the sentence falls back to a
        // general text.
        QTest::newRow("502 rpc error") << FakeHttpResponse::json(R"({"error":{"code":1}})", 502)
                                       << u"Granola request failed (502): Unknown MCP error"_s;
        // A 404 to a request naming the session opens a new one; a second 404 in that one ends it.
        QTest::newRow("404 empty, again in a new session") << FakeHttpResponse::empty(404) << u"Granola request failed (404): not found"_s;
        QTest::newRow("403") << FakeHttpResponse::empty(403)
                             << u"Your Granola account or workspace does not allow that meeting tool."_s;
        QTest::newRow("429") << FakeHttpResponse::empty(429)
                             << u"Granola is rate-limiting meeting requests. Try again in a moment."_s;
        // An error object is reported with its message even though this reply carries no id to
        // match against the request.
        QTest::newRow("rpc error") << FakeHttpResponse::json(R"({"jsonrpc":"2.0","error":{"message":"bad cursor"}})")
                                   << u"Granola couldn't complete the meeting request: bad cursor"_s;
        QTest::newRow("not json") << FakeHttpResponse::text("hello") << u"Granola returned an unexpected MCP response."_s;
        // A comment and an event with empty data hold no message, so the stream ends without a
        // response.
        QTest::newRow("stream without json") << FakeHttpResponse::sse({ ": ping\n\n", "data: \n\n" })
                                             << u"Granola returned an unexpected MCP response."_s;
        // The result is well formed, but its id is not the request's, so it must not be taken as
        // the tool list.
        QTest::newRow("another request's response")
            << FakeHttpResponse::json(R"({"jsonrpc":"2.0","id":"someone-else","result":{"tools":[]}})")
            << u"Granola returned an unexpected MCP response."_s;
        QTest::newRow("stream of notifications only")
            << FakeHttpResponse::sse({ sseData(R"({"jsonrpc":"2.0","method":"notifications/message","params":{}})") })
            << u"Granola returned an unexpected MCP response."_s;
    }
    void failuresMapToSentences()
    {
        QFETCH(FakeHttpResponse, response);
        QFETCH(QString, expected);
        // Scripted for tools/list alone, and looked up after the token, session and version
        // checks, so the handshake succeeds and the failure comes from the listing. It stays in
        // place for a repeated request too.
        m_meetings.scripted.insert(u"tools/list"_s, response);
        const auto outcome = QCoro::waitFor(settle(GranolaMCPClient::validate()));
        QCOMPARE(mcpFailure(outcome.error()), expected);
    }

    // A 404 to a request that names the session: the server has let go of it without taking the
    // request, so a new session is opened (initialize without an id) and the request sent once more.
    void aLostSessionIsOpenedAnewOnce_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("losses");
        QTest::addColumn<bool>("sessions");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QString>("failure"); // empty: the operation succeeds
        const QString lost = u"Granola request failed (404): Session not found"_s;
        // The lost session gets no DELETE, as the server no longer knows it; the one at the end is
        // for the second session.
        QTest::newRow("a call, lost once") << u"tools/call"_s << 1 << true
                                           << QStringList { u"initialize"_s, u"notifications/initialized"_s, u"tools/call"_s,
                                                  u"initialize"_s, u"notifications/initialized"_s, u"tools/call"_s, u"DELETE"_s }
                                           << QString();
        QTest::newRow("a listing, lost once") << u"tools/list"_s << 1 << true
                                              << QStringList { u"initialize"_s, u"notifications/initialized"_s, u"tools/list"_s,
                                                     u"initialize"_s, u"notifications/initialized"_s, u"tools/list"_s, u"DELETE"_s }
                                              << QString();
        // The session is lost before the call was ever sent, so tools/call appears only once, in
        // the second session.
        QTest::newRow("the initialized notification, lost once")
            << u"notifications/initialized"_s << 1 << true
            << QStringList { u"initialize"_s, u"notifications/initialized"_s, u"initialize"_s, u"notifications/initialized"_s,
                   u"tools/call"_s, u"DELETE"_s }
            << QString();
        // One reopening is the limit. The second session is gone as well when the operation fails,
        // so no DELETE follows.
        QTest::newRow("a call, lost again in the new session")
            << u"tools/call"_s << 2 << true
            << QStringList { u"initialize"_s, u"notifications/initialized"_s, u"tools/call"_s, u"initialize"_s,
                   u"notifications/initialized"_s, u"tools/call"_s }
            << lost;
        // A 404 to a request that named no session can't mean a lost session, so it is reported at
        // once and nothing is sent again.
        QTest::newRow("a call without a session id") << u"tools/call"_s << 1 << false
                                                     << QStringList { u"initialize"_s, u"notifications/initialized"_s, u"tools/call"_s }
                                                     << lost;
    }
    void aLostSessionIsOpenedAnewOnce()
    {
        QFETCH(QString, method);
        QFETCH(int, losses);
        QFETCH(bool, sessions);
        QFETCH(QStringList, methods);
        QFETCH(QString, failure);
        m_meetings.handsOutSessions = sessions;
        // The server forgets the session the request names just before it would take the request.
        server().on("*", u"/mcp"_s).reply([this, method, &losses](const RecordedRequest &request) {
            if (losses > 0 && request.json().object().value(u"method"_s).toString() == method) {
                --losses;
                m_meetings.live.remove(request.header("MCP-Session-Id"));
            }
            return m_meetings.answer(request);
        });
        if (!failure.isEmpty())
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(u"Granola MCP request failed: "_s + failure));
        // Given to the call so that the check at the end can tell whether the repeated request
        // still carries them.
        const QJsonObject arguments { { u"note"_s, u"Ship the fix"_s } };
        std::exception_ptr error;
        // The listing is reached through validate(); the other rows, including the one that loses
        // the notification, run a tool call.
        if (method == u"tools/list"_s) {
            const auto listed = QCoro::waitFor(settle(GranolaMCPClient::validate()));
            // Stays null on success, which mcpFailure() turns into the empty string that the
            // succeeding rows expect.
            error = listed.has_value() ? nullptr : listed.error();
            if (listed.has_value())
                QCOMPARE(listed.value().size(), 2);
        } else {
            const auto called = QCoro::waitFor(settle(GranolaMCPClient::callTool(u"create_note"_s, arguments)));
            error = called.has_value() ? nullptr : called.error();
            if (called.has_value())
                QCOMPARE(called.value().text, u"Standup notes"_s);
        }
        const QList<RecordedRequest> requests = server().requests();
        QCOMPARE(GranolaTesting::methodsOf(requests), methods);
        QCOMPARE(mcpFailure(error), failure);
        // The checks below are for an operation that went on in a new session, so the failing rows
        // end here.
        if (!failure.isEmpty())
            return;
        // The new session is opened without the lost one's id, and every later request names the new one.
        const qsizetype reopened = methods.lastIndexOf(u"initialize"_s);
        QVERIFY(!requests.at(reopened).hasHeader("MCP-Session-Id"));
        for (qsizetype i = reopened + 1; i < requests.size(); ++i)
            QCOMPARE(requests.at(i).header("MCP-Session-Id"), "session-2"_ba);
        // The call goes out the second time as it went the first.
        for (const RecordedRequest &request : requests) {
            // In the tools/list row no request matches and nothing is compared; in the first row
            // both calls are.
            if (request.json().object().value(u"method"_s) == QJsonValue(u"tools/call"_s))
                QCOMPARE(request.json().object().value(u"params"_s).toObject().value(u"arguments"_s).toObject(), arguments);
        }
    }

    // A byte-order mark before a reply's first event, or its JSON, is no part of the message.
    void aByteOrderMarkOpensAReply_data()
    {
        QTest::addColumn<FakeHttpResponse>("response");
        // The three bytes of the byte-order mark in UTF-8.
        const QByteArray bom = "\xEF\xBB\xBF";
        // The client chooses its request id at run time, so "%1" holds its place until the handler
        // below knows it.
        const QByteArray listed = R"({"jsonrpc":"2.0","id":"%1","result":{"tools":[{"name":"list_meetings"}]}})";
        QTest::newRow("event stream") << FakeHttpResponse::sse({ bom + sseData(listed) });
        QTest::newRow("event stream, comment first") << FakeHttpResponse::sse({ bom + ": hi\n\n", sseData(listed) });
        QTest::newRow("json") << FakeHttpResponse::json(bom + listed);
    }
    void aByteOrderMarkOpensAReply()
    {
        QFETCH(FakeHttpResponse, response);
        server().on("*", u"/mcp"_s).reply([this, response](const RecordedRequest &request) {
            const QJsonObject message = request.json().object();
            if (message.value(u"method"_s).toString() != u"tools/list"_s)
                return m_meetings.answer(request);
            // The scripted body answers this request's id.
            FakeHttpResponse answered = response;
            // Works on a copy, since the captured response is const inside the lambda and must
            // keep its "%1" for any later request.
            for (FakeHttpResponse::Chunk &chunk : answered.chunks)
                chunk.data.replace("%1", message.value(u"id"_s).toString().toUtf8());
            return answered;
        });
        const auto outcome = QCoro::waitFor(settle(GranolaMCPClient::validate()));
        QVERIFY2(outcome.has_value(), qPrintable(mcpFailure(outcome.error())));
        // The fake's own list has two tools, so a single one shows that the body with the mark was
        // read.
        QCOMPARE(outcome.value().size(), 1);
        QCOMPARE(outcome.value().at(0).name, u"list_meetings"_s);
    }

    void noCredentialSendsNothing()
    {
        // Undoes the store() in init(), which runs again before the next test and puts the account
        // back.
        KeychainStore::deleteItem(QString(KeychainStore::granolaAccountItem));
        QTest::ignoreMessage(QtCriticalMsg,
            "Granola MCP request failed: Connect your Granola account in Settings \u25B8 Integrations first.");
        const auto outcome = QCoro::waitFor(settle(GranolaMCPClient::validate()));
        QCOMPARE(mcpFailure(outcome.error()), u"Connect your Granola account in Settings \u25B8 Integrations first."_s);
        // The missing credential must be noticed before anything is sent, so not even initialize
        // may reach the server.
        QCOMPARE(server().requests().size(), 0);
    }

    void aRejectedTokenIsRenewedOnceAndRetried()
    {
        server().on("POST", u"/token"_s).reply(FakeHttpResponse::json(R"({"access_token":"access-2","expires_in":3600})"));
        // The stored token is access-1, so the first initialize gets a 401 and only the renewed
        // token is let in.
        m_meetings.acceptedTokens = { "Bearer access-2" };
        const auto outcome = QCoro::waitFor(settle(GranolaMCPClient::callTool(u"list_meetings"_s, QJsonObject { { u"limit"_s, 5 } })));
        QVERIFY2(outcome.has_value(), qPrintable(mcpFailure(outcome.error())));
        QCOMPARE(outcome.value().text, u"Standup notes"_s);
        QCOMPARE(stored()->accessToken, u"access-2"_s);
        QCOMPARE(stored()->refreshToken, std::optional(u"refresh-1"_s)); // kept when the reply has none
        const QList<RecordedRequest> requests = server().requests();
        // The first initialize is the rejected one and the second repeats it with the new token.
        // The post to "/token" between them is not listed, because methodsOf() looks at "/mcp"
        // alone.
        QCOMPARE(GranolaTesting::methodsOf(requests),
            (QStringList { u"initialize"_s, u"initialize"_s, u"notifications/initialized"_s, u"tools/call"_s, u"DELETE"_s }));
        // The last request but one, as DELETE closes the session: index 3 of 5.
        const RecordedRequest call = requests.at(requests.size() - 2);
        QCOMPARE(call.header("Authorization"), "Bearer access-2"_ba);
        const QJsonObject params = call.json().object().value(u"params"_s).toObject();
        QCOMPARE(params.value(u"name"_s).toString(), u"list_meetings"_s);
        QCOMPARE(params.value(u"arguments"_s).toObject().value(u"limit"_s).toInt(), 5);

        // A second 401 after the renewal ends the operation.
        m_meetings.acceptedTokens = {};
        server().clearRequests();
        QTest::ignoreMessage(QtCriticalMsg,
            "Granola MCP request failed: Granola authorization has expired. Reconnect Granola in Settings \u25B8 Integrations.");
        const auto again = QCoro::waitFor(settle(GranolaMCPClient::validate()));
        QCOMPARE(mcpFailure(again.error()),
            u"Granola authorization has expired. Reconnect Granola in Settings \u25B8 Integrations."_s);
        // Two initialize requests, one before and one after the renewal, and then no further
        // attempt.
        QCOMPARE(GranolaTesting::methodsOf(server().requests()).size(), 2);
    }

    void expiringTokensShareOneRenewal()
    {
        KeychainStore::GranolaAccount expiring = account(u"access-1"_s, server().url(u"/token"_s).toString());
        // Exactly 60 seconds left already counts as expiring, so the token is renewed before use;
        // the second half of the test shows that 61 does not.
        expiring.expiresAt = m_clock.wallNow().addSecs(60);
        store(expiring);
        server().on("POST", u"/token"_s).reply(FakeHttpResponse::json(R"({"access_token":"access-2"})"));
        // A request still sent with the old token would get a 401, so success means that both
        // calls waited for the new one.
        m_meetings.acceptedTokens = { "Bearer access-2" };
        // Both calls are created before either is waited for, so they meet the expiring token
        // together and have to share its renewal.
        auto first = settle(GranolaMCPClient::callTool(u"get_meetings"_s, {}));
        auto second = settle(GranolaMCPClient::callTool(u"get_meetings"_s, {}));
        const auto a = QCoro::waitFor(std::move(first));
        const auto b = QCoro::waitFor(std::move(second));
        QVERIFY(a.has_value() && b.has_value());
        int renewals = 0;
        for (const RecordedRequest &request : server().requests())
            renewals += request.path == u"/token"_s ? 1 : 0;
        QCOMPARE(renewals, 1);
        // The reply had no "expires_in", so the old expiry must be cleared; if it were kept, the
        // new token would look as if it were about to expire.
        QCOMPARE(stored()->expiresAt, std::nullopt);

        // 61 seconds ahead is used as it is.
        KeychainStore::GranolaAccount fresh = account(u"access-2"_s, server().url(u"/token"_s).toString());
        fresh.expiresAt = m_clock.wallNow().addSecs(61);
        store(fresh);
        server().clearRequests();
        QVERIFY(QCoro::waitFor(settle(GranolaMCPClient::validate())).has_value());
        // Initialize, the notification, tools/list and DELETE. All paths are counted here, so a
        // renewal would show up as a fifth request.
        QCOMPARE(server().requests().size(), 4);
    }

    void eventStreamMessages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("comment first") << QByteArray(": ping\n\ndata: {\"id\":\"a\"}\n\n") << QStringList { u"a"_s };
        QTest::newRow("empty data first") << QByteArray("data:\n\ndata: {\"id\":\"b\"}\n\n") << QStringList { u"b"_s };
        // The data lines of one event are joined with a newline, which JSON takes as white space,
        // so the two halves parse as one object.
        QTest::newRow("split over lines") << QByteArray("event: message\ndata: {\"id\":\ndata: \"c\"}\n\n") << QStringList { u"c"_s };
        // The space after the colon is optional, and the "id" field belongs to the event, not to
        // the message whose id is read.
        QTest::newRow("no space, crlf") << QByteArray("id: 7\r\ndata:{\"id\":\"d\"}\r\n\r\n") << QStringList { u"d"_s };
        // A carriage return alone ends a line, so two in a row make the blank line that ends an
        // event.
        QTest::newRow("lone carriage returns") << QByteArray("data: {\"id\":\"f\"}\r\rdata: {\"id\":\"g\"}\r\r") << QStringList { u"f"_s, u"g"_s };
        // A value that is not an object is skipped, and the last event counts even though no blank
        // line ends it.
        QTest::newRow("not an object first, no end") << QByteArray("data: 1\n\ndata: {\"id\":\"e\"}") << QStringList { u"e"_s };
        // An array is taken apart into its objects in order; the 2 between them is dropped.
        QTest::newRow("a batch, then one more") << QByteArray("data: [{\"id\":\"h\"},2,{\"id\":\"i\"}]\n\ndata: {\"id\":\"j\"}\n\n")
                                                << QStringList { u"h"_s, u"i"_s, u"j"_s };
        // Field names are case-sensitive, so "DATA" is an unknown field and is ignored.
        QTest::newRow("upper case field") << QByteArray("DATA: {\"id\":\"x\"}\n\n") << QStringList();
        QTest::newRow("nothing") << QByteArray(": only comments\n\n") << QStringList();
        QTest::newRow("bad utf-8") << QByteArray("data: {\"id\":\"\xff\"}\n\n") << QStringList();
        // The literal is split because a hex escape takes in every hex digit after it, and the
        // "da" of "data" would otherwise become part of the last byte.
        QTest::newRow("byte-order mark first") << QByteArray("\xEF\xBB\xBF" "data: {\"id\":\"k\"}\n\n") << QStringList { u"k"_s };
        // Only a mark at the very start is removed. Here it becomes part of the field name, which
        // is then not "data", so the second event is lost.
        QTest::newRow("byte-order mark later") << QByteArray("data: {\"id\":\"l\"}\n\n\xEF\xBB\xBF" "data: {\"id\":\"m\"}\n\n")
                                               << QStringList { u"l"_s };
    }
    void eventStreamMessages()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        QStringList read;
        // A message without an id would add an empty string, so the comparison also catches
        // messages too many.
        for (const QJsonObject &message : GranolaMCPClient::eventStreamMessages(body))
            read.append(message.value(u"id"_s).toString());
        QCOMPARE(read, ids);
    }

    void toolDefinitionReadsNamesAndSchemas_data()
    {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<QByteArray>("schema"); // empty: no definition
        QTest::addColumn<QString>("description");
        // A tool without a schema gets one for an object with no properties, so a definition
        // always has a schema to pass on.
        QTest::newRow("no schema") << QByteArray(R"({"name":"a"})") << QByteArray(R"({"properties":{},"type":"object"})") << QString();
        // The snake-case key is accepted too, and the keys come out sorted.
        QTest::newRow("snake schema") << QByteArray(R"({"name":"a","input_schema":{"type":"object","b":1,"a":2}})")
                                      << QByteArray(R"({"a":2,"b":1,"type":"object"})") << QString();
        // A schema that is not an object is replaced by the default; the tool itself is kept.
        QTest::newRow("schema not object") << QByteArray(R"({"name":"a","inputSchema":[1]})")
                                           << QByteArray(R"({"properties":{},"type":"object"})") << QString();
        QTest::newRow("description trimmed") << QByteArray(R"({"name":"a","description":"  Lists.\n"})")
                                             << QByteArray(R"({"properties":{},"type":"object"})") << u"Lists."_s;
        // Trimming leaves nothing, which must read as no description rather than an empty one.
        QTest::newRow("blank description") << QByteArray(R"({"name":"a","description":"  "})")
                                           << QByteArray(R"({"properties":{},"type":"object"})") << QString();
        QTest::newRow("empty name") << QByteArray(R"({"name":""})") << QByteArray() << QString();
        QTest::newRow("no name") << QByteArray(R"({"description":"x"})") << QByteArray() << QString();
    }
    void toolDefinitionReadsNamesAndSchemas()
    {
        QFETCH(QByteArray, tool);
        QFETCH(QByteArray, schema);
        QFETCH(QString, description);
        const auto definition = GranolaMCPClient::toolDefinition(QJsonDocument::fromJson(tool).object());
        // An empty schema column marks the rows whose tool has no usable name and so must give no
        // definition.
        QCOMPARE(definition.has_value(), !schema.isEmpty());
        if (!definition)
            return;
        QCOMPARE(definition->inputSchemaJSON, schema);
        QCOMPARE(definition->description, description.isEmpty() ? std::nullopt : std::optional(description));
        // The cache's form gives it back unchanged.
        const auto decoded = GranolaMCPClient::decodeDefinitions(GranolaMCPClient::encodeDefinitions({ *definition }));
        QCOMPARE(decoded, std::optional(QList { *definition }));
    }

    void resultTextJoinsParts_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("text"); // empty: malformed
        QTest::addColumn<bool>("isError");
        // Text parts are joined with a blank line between them.
        QTest::newRow("two texts") << QByteArray(R"({"content":[{"type":"text","text":"a"},{"type":"text","text":"b"}]})")
                                   << u"a\n\nb"_s << false;
        // An item that is not text is shown as indented JSON, with sorted keys and no newline at
        // the end.
        QTest::newRow("image item") << QByteArray(R"({"content":[{"type":"image","data":"x"}]})")
                                    << u"{\n    \"data\": \"x\",\n    \"type\": \"image\"\n}"_s << false;
        // The structured content stands in when the content list is empty.
        QTest::newRow("structured") << QByteArray(R"({"content":[],"structuredContent":{"n":1}})")
                                    << u"{\n    \"n\": 1\n}"_s << false;
        // A tool that reports an error still gives a result: the text is kept and the flag set,
        // and nothing is thrown.
        QTest::newRow("error flag") << QByteArray(R"({"isError":true,"content":[{"type":"text","text":"no access"}]})")
                                    << u"no access"_s << true;
        QTest::newRow("nothing") << QByteArray(R"({"content":[]})") << QString() << false;
    }
    void resultTextJoinsParts()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        // resultText() takes the whole JSON-RPC reply, so the row's object is put under "result"
        // first.
        const QJsonObject reply { { u"result"_s, QJsonDocument::fromJson(result).object() } };
        try {
            const GranolaMCPClient::ToolResult out = GranolaMCPClient::resultText(reply);
            QCOMPARE(out.text, text);
            QCOMPARE(out.isError, isError);
        } catch (const MCPError &error) {
            // Throwing is right only for the row with no expected text; in any other row this
            // fails the test.
            QVERIFY(text.isEmpty());
            QCOMPARE(error.kind(), MCPError::Kind::malformedResponse);
        }
    }
};

// Runs the tests with a QCoreApplication, so there is an event loop for the server and the client
// but no display is needed. The include after it is required because a class with Q_OBJECT is
// defined in a source file.
QTEST_GUILESS_MAIN(GranolaMCPClientTest)
#include "granolamcpclienttest.moc"
