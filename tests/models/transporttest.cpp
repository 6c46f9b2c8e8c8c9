// The HTTP send layer against a local server: one retry of a read after a lost connection, a
// write sent exactly once, and nothing else.
#include "models/Transport.h"

#include "base/async/Cancellation.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "support/FakeHttpServer.h"
#include "support/LostAnswer.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;


namespace {

// Turns a coroutine into a plain call: settle hands a thrown exception over as the Outcome's
// error, and waitFor runs an event loop until the task ends, so sockets and timers on this thread
// keep working while the test waits.
template <typename T> Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

// The error must hold an exception, because rethrowing a null exception_ptr is undefined. An
// exception of another type gives nullopt, which equals no code, so a comparison with an expected
// code then fails the test instead of letting the exception escape.
std::optional<TransportError::Code> transportCode(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransportError &transport) {
        return transport.code();
    } catch (...) {
        return std::nullopt;
    }
}

// Also true for types derived from E, since the handler catches by reference. As in transportCode,
// the pointer must not be null.
template <typename E> bool holds(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A body the server cuts off right after the headers: the client sees a lost connection.
FakeHttpResponse dropped()
{
    return FakeHttpResponse::json(R"({"partial":true})").withDropAfterBytes(0);
}

// Takes the stream by value so that the coroutine's frame owns it until the last line is read. If
// a step throws, the lines gathered so far are lost and the caller gets only the exception.
QCoro::Task<QList<QByteArray>> readAllLines(ByteStream stream)
{
    QList<QByteArray> lines;
    auto it = co_await stream.lines.begin();
    // Only begin() and the increment are awaited: they wait for the next line, while end() is a
    // plain marker to compare with.
    while (it != stream.lines.end()) {
        lines.append(*it);
        co_await ++it;
    }
    co_return lines;
}

// The two awaits keep opening and reading apart: the retry covers the first one only, so a
// connection lost in readAllLines goes straight to the caller.
QCoro::Task<QList<QByteArray>> openAndRead(HttpRequest request)
{
    ByteStream stream = co_await streamWithOneRetry(std::move(request));
    co_return co_await readAllLines(std::move(stream));
}

} // namespace

// Qt Test runs each private slot as a test, except that init and cleanup surround every run and a
// slot ending in _data supplies the rows for its namesake. A test with five rows therefore gets
// five fresh servers.
class TransportTest : public QObject {
    Q_OBJECT

private:
    // Replaced before every test and every data row, so routes start out empty and request counts
    // start at zero.
    std::unique_ptr<FakeHttpServer> m_server;

    // Only a method spelled exactly "POST" gets the two-byte JSON body and its content type; other
    // spellings go out with an empty body. Needs a started m_server, because the address comes
    // from it.
    HttpRequest request(const QByteArray &method, const QString &path)
    {
        HttpRequest made = HttpRequest::make(m_server->url(path), method, method == "POST" ? "{}"_ba : QByteArray());
        if (method == "POST")
            made.request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        return made;
    }

    // Must match the logged text to the letter, which has the host but no port.
    // QTest::ignoreMessage fails a test whose message never arrives, so expecting this line also
    // proves that the retry took place.
    QString retryLine() const
    {
        return u"Connection lost to 127.0.0.1; retrying once."_s;
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
    }

    // Runs after a failed test as well, so no server lives on into the next one.
    void cleanup() { m_server.reset(); }

    // The rows cross the method with the sender. Only a POST through the idempotent sender stays
    // at one request; an empty method counts as a read, and the method's case makes no difference.
    void lostConnectionIsSentOnceMore_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("idempotentOnly");
        QTest::addColumn<int>("expectedRequests");

        QTest::newRow("POST, model client") << "POST"_ba << false << 2;
        QTest::newRow("POST, idempotent sender: sent once") << "POST"_ba << true << 1;
        QTest::newRow("GET, idempotent sender") << "GET"_ba << true << 2;
        QTest::newRow("lower-case get, idempotent sender") << "get"_ba << true << 2;
        QTest::newRow("no method, idempotent sender") << QByteArray() << true << 2;
    }

    void lostConnectionIsSentOnceMore()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, idempotentOnly);
        QFETCH(int, expectedRequests);
        // The verb as the server sees it, needed to register the route: "get" and an empty method
        // both become "GET".
        const QByteArray wire = method.isEmpty() ? "GET"_ba : method.toUpper();
        m_server->on(wire, u"/v1/x"_s).reply(FakeHttpResponse::json(R"({"ok":true})"));
        // Added after the lasting reply but used up first: request one gets the cut body, and
        // request two, if it comes, gets the 200.
        m_server->on(wire, u"/v1/x"_s).once().reply(dropped());
        if (expectedRequests == 2)
            QTest::ignoreMessage(QtInfoMsg, qPrintable(retryLine()));

        // Built with the upper-case verb so that a POST gets its body, then given the row's own
        // spelling, so the sender has to judge "get" or an empty method by itself.
        HttpRequest sent = request(wire, u"/v1/x"_s);
        sent.method = method;
        const auto outcome = run(idempotentOnly ? sendRetryingIdempotent(sent) : sendWithOneRetry(sent));
        QCOMPARE(m_server->requests().size(), expectedRequests);
        if (expectedRequests == 2) {
            QVERIFY(outcome.has_value());
            QCOMPARE(outcome->response.status, 200);
            QCOMPARE(outcome->body, R"({"ok":true})"_ba);
        } else {
            // The answer's head came and its body was lost: the write may have been carried out.
            QCOMPARE(transportCode(outcome.error()), TransportError::Code::lostAfterSending);
        }
    }

    // A write goes out once, whichever way its answer is lost; Qt's own resend after a dropped
    // connection included. A read through the same sender is sent again once.
    void aWriteReachesTheServerOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("answersLate");
        QTest::addColumn<int>("expectedRequests");
        QTest::addColumn<TransportError::Code>("code");
        const auto lost = TransportError::Code::lostAfterSending;
        // Five writes for each of the two ways to lose an answer make ten rows, all expecting a
        // single request and the same code.
        for (const bool late : { false, true }) {
            const char *how = late ? "answered after the deadline" : "closed without an answer";
            QTest::addRow("POST, %s", how) << "POST"_ba << R"({"text":"hi"})"_ba << late << 1 << lost;
            QTest::addRow("PATCH, %s", how) << "PATCH"_ba << R"({"state":"closed"})"_ba << late << 1 << lost;
            QTest::addRow("PUT, %s", how) << "PUT"_ba << R"({"a":1})"_ba << late << 1 << lost;
            QTest::addRow("DELETE without a body, %s", how) << "DELETE"_ba << QByteArray() << late << 1 << lost;
            // 307,200 bytes, which the test later compares in full with what the server received.
            QTest::addRow("a large POST, %s", how) << "POST"_ba << QByteArray(300 * 1024, 'x') << late << 1 << lost;
        }
        // A read is sent again after a lost connection, by Qt and once more by this layer (-1: more
        // than once).
        QTest::addRow("GET, closed without an answer") << "GET"_ba << QByteArray() << false << -1
                                                       << TransportError::Code::connectionLost;
    }

    void aWriteReachesTheServerOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(bool, answersLate);
        QFETCH(int, expectedRequests);
        QFETCH(TransportError::Code, code);
        // Declared before the guard that resets Transport's clock. Locals are destroyed in reverse
        // order, so Transport lets go of the pointer before the clock is gone, also when a failed
        // check returns early.
        ManualClock clock;
        m_server->on(method, u"/v1/x"_s).reply(lostAnswer(*m_server, clock, answersLate));
        Transport::setClock(&clock);
        const auto restore = qScopeGuard([] { Transport::setClock(nullptr); });
        // Expected once, although the server may see more than two requests: this layer logs its
        // own single retry, while Qt's resends do not write this line.
        if (method == "GET")
            QTest::ignoreMessage(QtInfoMsg, qPrintable(retryLine()));
        HttpRequest sent = HttpRequest::make(m_server->url(u"/v1/x"_s), method, body);
        const auto outcome = run(sendRetryingIdempotent(sent));
        QVERIFY(outcome.hasError());
        QCOMPARE(transportCode(outcome.error()), code);
        // A resend would come at once.
        QTest::qWait(300);
        // A positive number must match exactly. The GET row's -1 falls to the other branch, which
        // asks only for more than one request, as the number of Qt's own resends is not fixed
        // here.
        if (expectedRequests > 0)
            QCOMPARE(m_server->requests().size(), expectedRequests);
        else
            QCOMPARE_GT(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().body, body);
        // The sentence is checked on an error built from the code alone, so it depends on neither
        // the server nor the way the answer was lost.
        if (code == TransportError::Code::lostAfterSending)
            QCOMPARE(QString::fromUtf8(TransportError(code).what()),
                u"No answer came back from the service, so that may have gone through. Check the service before trying again."_s);
    }

    // A write that reached no server did nothing: its failure keeps its own code.
    void aWriteThatReachedNoServerKeepsItsCode_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<TransportError::Code>("code");
        QTest::newRow("refused") << u"refused"_s << TransportError::Code::cannotConnectToHost;
        // The .invalid top-level domain is reserved and never resolves, so this row fails at the
        // name lookup.
        QTest::newRow("host not found") << u"http://quorvel-test.invalid/v1/x"_s << TransportError::Code::cannotFindHost;
    }

    void aWriteThatReachedNoServerKeepsItsCode()
    {
        QFETCH(QString, address);
        QFETCH(TransportError::Code, code);
        HttpRequest sent = HttpRequest::make(QUrl(address), "POST", R"({"text":"hi"})"_ba);
        // "refused" is a marker, not an address. A second server is started to obtain a real port
        // and is destroyed at the end of this block, before the send, so nothing listens there any
        // more.
        if (address == u"refused"_s) {
            FakeHttpServer closed;
            QVERIFY(closed.start());
            sent.request.setUrl(closed.url(u"/v1/x"_s));
        }
        const auto outcome = run(Transport::dataOnce(sent));
        QCOMPARE(transportCode(outcome.error()), code);
        QVERIFY(TransportError::reachedNoServer(code));
    }

    // Qt cannot follow a 307 for a body it cannot rewind: the write goes on once to the new address
    // within its origin, and is stopped before it goes to another.
    void aWriteRedirectedGoesOnOnceWithinItsOrigin()
    {
        // The reply leads to a path on the same server. The two requests counted below are the one
        // to the old path and the one to the new, and the second must still carry the "{}" body.
        m_server->on("POST", u"/v1/old"_s).reply(FakeHttpResponse::empty(307).withHeader("Location", "/v1/new"));
        m_server->on("POST", u"/v1/new"_s).reply(FakeHttpResponse::json(R"({"ok":true})", 201));
        const auto moved = run(Transport::dataOnce(request("POST", u"/v1/old"_s)));
        QVERIFY(moved.has_value());
        QCOMPARE(moved->response.status, 201);
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(m_server->lastRequest().body, "{}"_ba);

        // This server shares the host and differs by port, which is enough to make it another
        // origin. The 308 must therefore end in an error, with no request arriving here.
        FakeHttpServer elsewhere;
        QVERIFY(elsewhere.start());
        m_server->on("POST", u"/v1/away"_s)
            .reply(FakeHttpResponse::empty(308).withHeader("Location", elsewhere.url(u"/v1/x"_s).toEncoded()));
        QTest::ignoreMessage(QtInfoMsg, "A redirect from 127.0.0.1 to another origin was refused.");
        const auto away = run(Transport::dataOnce(request("POST", u"/v1/away"_s)));
        QCOMPARE(transportCode(away.error()), TransportError::Code::redirectedElsewhere);
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    void aWriteSentOnceReadsItsAnswer()
    {
        m_server->on("POST", u"/v1/x"_s).reply(FakeHttpResponse::json(R"({"ok":true})", 201));
        const auto outcome = run(Transport::dataOnce(request("POST", u"/v1/x"_s)));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->response.status, 201);
        QCOMPARE(outcome->body, R"({"ok":true})"_ba);
        // The body that request() gives a POST is two bytes long, hence the content length of 2.
        QCOMPARE(m_server->lastRequest().body, "{}"_ba);
        QCOMPARE(m_server->lastRequest().header("content-length"), "2"_ba);
    }

    void secondLostConnectionReachesTheCaller()
    {
        // Without once() the reply is used for every request, so the retry is cut off as well.
        // This sender then reports connectionLost even for a POST, where sendRetryingIdempotent
        // reports lostAfterSending.
        m_server->on("POST", u"/v1/x"_s).reply(dropped());
        QTest::ignoreMessage(QtInfoMsg, qPrintable(retryLine()));
        const auto outcome = run(sendWithOneRetry(request("POST", u"/v1/x"_s)));
        QCOMPARE(transportCode(outcome.error()), TransportError::Code::connectionLost);
        QVERIFY(isConnectionLost(outcome.error()));
        QCOMPARE(m_server->requests().size(), 2);
    }

    // A status of 500 comes back as a value, not as an error, with its body and headers readable.
    // It is not a lost connection, so one request is all the server sees.
    void errorStatusIsAnAnswer()
    {
        m_server->on("POST", u"/v1/x"_s).reply(FakeHttpResponse::json(R"({"error":"busy"})", 500));
        const auto outcome = run(sendWithOneRetry(request("POST", u"/v1/x"_s)));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome->response.status, 500);
        QVERIFY(!outcome->response.isSuccess());
        QCOMPARE(outcome->body, R"({"error":"busy"})"_ba);
        QCOMPARE(outcome->response.header("content-type"), "application/json"_ba);
        QCOMPARE(m_server->requests().size(), 1);
    }

    // "slow" and "refused" are markers that the test turns into a set-up; only the last row holds
    // a real address.
    void failuresAreToldApart_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<TransportError::Code>("code");
        QTest::newRow("time-out") << u"slow"_s << TransportError::Code::timedOut;
        QTest::newRow("refused") << u"refused"_s << TransportError::Code::cannotConnectToHost;
        QTest::newRow("host not found") << u"http://quorvel-test.invalid/v1/x"_s << TransportError::Code::cannotFindHost;
    }

    void failuresAreToldApart()
    {
        QFETCH(QString, address);
        QFETCH(TransportError::Code, code);
        m_server->on("POST", u"/v1/x"_s).reply(FakeHttpResponse::json("{}").withHeaderDelay(3s));
        HttpRequest sent = request("POST", u"/v1/x"_s);
        // The headers are held back for 3 s, so a limit of 200 ms runs out first and gives the
        // time-out.
        sent.request.setTransferTimeout(200);
        if (address == u"refused"_s) {
            FakeHttpServer closed;
            QVERIFY(closed.start());
            sent.request.setUrl(closed.url(u"/v1/x"_s));
        } else if (address != u"slow"_s) {
            sent.request.setUrl(QUrl(address));
            // A failed lookup can take longer than 200 ms; the wider limit keeps this row from
            // ending as a time-out instead.
            sent.request.setTransferTimeout(5000);
        }
        const auto outcome = run(sendWithOneRetry(sent));
        QCOMPARE(transportCode(outcome.error()), code);
        // The slow row counts one request, which shows that a time-out is not retried. The other
        // two rows never address this server, so it must have seen none.
        QCOMPARE(m_server->requests().size(), address == u"slow"_s ? 1 : 0);
    }

    void noRetryOnceCancelled()
    {
        std::stop_source stop;
        int attempts = 0;
        SendOperation failing = [&](HttpRequest, std::stop_token) -> QCoro::Task<HttpReply> {
            ++attempts;
            // The stop comes during the attempt, before the failure is thrown, so it is already
            // set when the sender decides on a retry. The caller then gets the original
            // connectionLost and not a CancelledError.
            stop.request_stop();
            throw TransportError(TransportError::Code::connectionLost, QNetworkReply::RemoteHostClosedError);
            // Never reached, but a co_return is what makes the lambda a coroutine. Without it the
            // exception would leave the call itself rather than the awaited task.
            co_return HttpReply {};
        };
        const auto outcome = run(sendWithOneRetry(request("POST", u"/v1/x"_s), stop.get_token(), failing));
        QCOMPARE(attempts, 1);
        QCOMPARE(transportCode(outcome.error()), TransportError::Code::connectionLost);
    }

    void retryLineNamesHostWhenThereIsNone()
    {
        int attempts = 0;
        SendOperation failing = [&](HttpRequest, std::stop_token) -> QCoro::Task<HttpReply> {
            ++attempts;
            throw TransportError(TransportError::Code::connectionLost, QNetworkReply::RemoteHostClosedError);
            co_return HttpReply {};
        };
        QTest::ignoreMessage(QtInfoMsg, "Connection lost to host; retrying once.");
        const auto outcome = run(sendWithOneRetry(HttpRequest::make(QUrl(u"/relative"_s), "POST"), {}, failing));
        QCOMPARE(attempts, 2);
        QVERIFY(isConnectionLost(outcome.error()));
    }

    void cancellingAbortsTheTransfer()
    {
        m_server->on("POST", u"/v1/x"_s).reply(FakeHttpResponse::json("{}").withStallAfterChunks(0));
        std::stop_source stop;
        // Not passed to run(), which would block until the end: the task starts at once and is
        // kept here, so the test can stop it midway.
        auto task = settle(sendWithOneRetry(request("POST", u"/v1/x"_s), stop.get_token()));
        // Makes sure that the request has arrived and its answer is being held, so the stop hits a
        // running transfer and not one yet to begin.
        QVERIFY(m_server->waitForStalled());
        stop.request_stop();
        const auto outcome = QCoro::waitFor(std::move(task));
        QVERIFY(holds<CancelledError>(outcome.error()));
        QCOMPARE(m_server->requests().size(), 1);
        // The server notices the closed connection only some time after the client aborts, so the
        // count is polled rather than read once.
        QTRY_COMPARE(m_server->stalledCount(), 0);
    }

    void streamIsReadLineByLine()
    {
        // The chunks cut across lines on purpose of the check below: "data: tw" and "o\n" must
        // join into one line, CRLF must be stripped like LF, the blank line must survive as an
        // empty one, and the last text must arrive without a line break.
        m_server->on("POST", u"/v1/stream"_s)
            .reply(FakeHttpResponse::stream({ { "data: one\r\n\r\n", 0ms }, { "data: tw", 5ms }, { "o\n", 5ms },
                                                { "last without break", 5ms } },
                "text/event-stream"));
        const auto outcome = run(openAndRead(request("POST", u"/v1/stream"_s)));
        QVERIFY(outcome.has_value());
        QCOMPARE(*outcome, (QList<QByteArray> { "data: one", "", "data: two", "last without break" }));
    }

    void streamOpeningIsRetriedButNotItsBody()
    {
        // Opening fails once with a lost connection, then opens for real.
        m_server->on("POST", u"/v1/stream"_s).reply(FakeHttpResponse::sse({ sseData("a"), sseData("b") }, 5ms));
        // Counts openings, not requests: the first throws before anything is sent, so two attempts
        // leave just one request at the server.
        int attempts = 0;
        OpenOperation flaky = [&attempts](HttpRequest sent, std::stop_token token) -> QCoro::Task<ByteStream> {
            if (++attempts == 1)
                throw TransportError(TransportError::Code::connectionLost, QNetworkReply::RemoteHostClosedError);
            co_return co_await Transport::bytes(std::move(sent), std::move(token));
        };
        QTest::ignoreMessage(QtInfoMsg, qPrintable(retryLine()));
        // The request and the operation are parameters rather than captures, so they are kept in
        // the coroutine's own frame for as long as it runs.
        auto open = [](HttpRequest sent, OpenOperation operation) -> QCoro::Task<QList<QByteArray>> {
            ByteStream stream = co_await streamWithOneRetry(std::move(sent), {}, std::move(operation));
            co_return co_await readAllLines(std::move(stream));
        };
        const auto opened = run(open(request("POST", u"/v1/stream"_s), flaky));
        QCOMPARE(attempts, 2);
        QVERIFY(opened.has_value());
        QCOMPARE(*opened, (QList<QByteArray> { "data: a", "", "data: b", "" }));

        // A connection lost while the body is read reaches the caller.
        QCOMPARE(m_server->requests().size(), 1);
        // Both are cleared so that the second half meets only its own route and its count starts
        // again from zero.
        m_server->clearRoutes();
        m_server->clearRequests();
        // With an announced length, a close after one of three chunks is plainly too short, so the
        // client can tell it from a normal end of the stream.
        m_server->on("POST", u"/v1/stream"_s)
            .reply(FakeHttpResponse::sse({ sseData("a"), sseData("b"), sseData("c") }, 20ms)
                       .withFraming(FakeHttpResponse::Framing::contentLength)
                       .withDropAfterChunks(1));
        // No retry line is expected here and the count stays at one: lines may already have been
        // handed out, and a second opening would start the stream over.
        const auto cut = run(openAndRead(request("POST", u"/v1/stream"_s)));
        QCOMPARE(transportCode(cut.error()), TransportError::Code::connectionLost);
        QCOMPARE(m_server->requests().size(), 1);
    }

    // A stream keeps an overall deadline only when its caller sets one (a model's answer may stream
    // for long): lines still trickling in past it end the stream with a time-out, and without one
    // they are read to the end.
    void aStreamKeepsOnlyTheDeadlineItsCallerSets_data()
    {
        QTest::addColumn<bool>("deadline");
        QTest::newRow("a deadline set") << true;
        QTest::newRow("none set") << false;
    }
    void aStreamKeepsOnlyTheDeadlineItsCallerSets()
    {
        QFETCH(bool, deadline);
        // Forty lines at 20 ms take about 800 ms, so the jump of the clock at 200 ms falls well
        // inside the stream. Ten minutes is past the two-minute deadline, while the row without
        // one must still get all forty lines.
        QList<FakeHttpResponse::Chunk> trickle;
        for (int i = 0; i < 40; ++i)
            trickle.append({ "line\n", 20ms });
        m_server->on("POST", u"/v1/stream"_s).reply(FakeHttpResponse::stream(trickle, "text/plain"));
        // Stands before the guard for the same reason as in aWriteReachesTheServerOnce: Transport
        // must drop its pointer before the clock is destroyed.
        ManualClock clock;
        Transport::setClock(&clock);
        const auto restore = qScopeGuard([] { Transport::setClock(nullptr); });
        HttpRequest sent = request("POST", u"/v1/stream"_s);
        if (deadline)
            sent.deadline = std::chrono::minutes(2);
        // A moment into the trickle, the deadlines' clock moves on by ten minutes.
        QTimer::singleShot(200ms, this, [&clock] { clock.advance(std::chrono::minutes(10)); });
        const auto outcome = run(openAndRead(std::move(sent)));
        if (deadline) {
            QVERIFY(outcome.hasError());
            QCOMPARE(transportCode(outcome.error()), TransportError::Code::timedOut);
        } else {
            QVERIFY(outcome.has_value());
            QCOMPARE(outcome->size(), 40);
        }
    }

    void droppingTheStreamAbortsTheReply()
    {
        m_server->on("POST", u"/v1/stream"_s).reply(FakeHttpResponse::sse({ sseData("a"), sseData("b") }).withStallAfterChunks(1));
        // Taking the stream by value hands its ownership to this coroutine, so it is destroyed
        // once the first line has been copied into the result.
        auto first = [](ByteStream stream) -> QCoro::Task<QByteArray> {
            auto it = co_await stream.lines.begin();
            co_return *it; // the stream goes with this frame
        };
        auto opened = run(streamWithOneRetry(request("POST", u"/v1/stream"_s)));
        QVERIFY(opened.has_value());
        QCOMPARE(opened->response.status, 200);
        // The server has sent its first chunk and is holding the rest, so the transfer is still
        // open when the stream is dropped.
        QVERIFY(m_server->waitForStalled());
        const auto line = run(first(std::move(*opened)));
        QCOMPARE(*line, "data: a"_ba);
        // Falls to zero only if destroying the stream closed the connection; it is polled because
        // the server learns of that later.
        QTRY_COMPARE(m_server->stalledCount(), 0);
    }
};

// Runs the tests under a QCoreApplication, which supplies the event handling that sockets and
// timers need without a display. The moc include below is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(TransportTest)
#include "transporttest.moc"
