// What FakeHttpServer reads and writes, byte for byte, seen from a raw socket: requests a client library would
// never send, the framing of its answers, bodies cut short.
#include "support/FakeHttpServer.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Framing = FakeHttpResponse::Framing;

namespace {

constexpr int waitMs = 5000;

// One raw client connection: what the server sent, and whether it closed.
struct RawExchange {
    QTcpSocket socket;
    QByteArray received;

    explicit RawExchange(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    [[nodiscard]] bool waitClosed()
    {
        QSignalSpy changed(&socket, &QAbstractSocket::stateChanged);
        while (socket.state() != QAbstractSocket::UnconnectedState) {
            if (!changed.wait(waitMs))
                return false;
        }
        return true;
    }
    // Waits until what was received satisfies `done`.
    template <typename Predicate> [[nodiscard]] bool waitFor(Predicate done)
    {
        QSignalSpy arrived(&socket, &QIODevice::readyRead);
        while (!done(received)) {
            if (!arrived.wait(waitMs))
                return false;
        }
        return true;
    }
    [[nodiscard]] bool waitReceived(qsizetype size)
    {
        return waitFor([size](const QByteArray &bytes) { return bytes.size() >= size; });
    }
    // Complete heads, that is.
    [[nodiscard]] bool waitResponses(qsizetype count)
    {
        return waitFor([count](const QByteArray &bytes) { return bytes.count("\r\n\r\n") >= count; });
    }
    [[nodiscard]] QByteArray head() const { return received.left(received.indexOf("\r\n\r\n")); }
    [[nodiscard]] QByteArray body() const { return received.sliced(received.indexOf("\r\n\r\n") + 4); }
};

QByteArray frame(const QByteArray &piece)
{
    return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
}

} // namespace

class FakeHttpWireTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeHttpServer> m_server;

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
    }

    void cleanup() { m_server.reset(); }

    void framesAnswers_data()
    {
        QTest::addColumn<FakeHttpResponse>("response");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QList<QByteArray>>("lines"); // in the head
        QTest::addColumn<QList<QByteArray>>("absent"); // header names not in the head
        QTest::addColumn<QByteArray>("wire"); // after the head
        QTest::addColumn<bool>("closes");

        using Lines = QList<QByteArray>;
        QTest::newRow("content-length") << FakeHttpResponse::text("hello") << "GET"_ba
                                        << Lines { "HTTP/1.1 200 OK", "Content-Length: 5",
                                               "Content-Type: text/plain; charset=utf-8" }
                                        << Lines { "Transfer-Encoding", "Connection" } << "hello"_ba << false;
        QTest::newRow("chunked; an empty piece only waits")
            << FakeHttpResponse::stream({ { "ab", 0ms }, { "", 1ms }, { "c", 0ms } }, "text/plain") << "GET"_ba
            << Lines { "Transfer-Encoding: chunked" } << Lines { "Content-Length" }
            << frame("ab") + frame("c") + "0\r\n\r\n"
            << false;
        QTest::newRow("close-delimited") << FakeHttpResponse::stream(
            { { "ab", 0ms }, { "cd", 1ms } }, "text/plain", Framing::closeDelimited)
                                         << "GET"_ba << Lines { "Connection: close" }
                                         << Lines { "Content-Length", "Transfer-Encoding" } << "abcd"_ba << true;
        QTest::newRow("HEAD: the length, no body")
            << FakeHttpResponse::text("hello") << "HEAD"_ba << Lines { "Content-Length: 5" } << Lines {} << QByteArray()
            << false;
        QTest::newRow("204: no length") << FakeHttpResponse::empty(204) << "DELETE"_ba
                                        << Lines { "HTTP/1.1 204 No Content" } << Lines { "Content-Length" }
                                        << QByteArray() << false;
        QTest::newRow("the server's framing headers win")
            << FakeHttpResponse::text("hi").withHeader("Content-Length", "99").withHeader("connection", "close")
            << "GET"_ba << Lines { "Content-Length: 2" } << Lines { "Connection" } << "hi"_ba << false;
        QTest::newRow("closing after the answer") << FakeHttpResponse::text("hi").withConnectionClose() << "GET"_ba
                                                  << Lines { "Connection: close" } << Lines {} << "hi"_ba << true;
        QTest::newRow("own reason phrase")
            << FakeHttpResponse::empty(503).withReason("Slow Down") << "GET"_ba
            << Lines { "HTTP/1.1 503 Slow Down", "Content-Length: 0" } << Lines {} << QByteArray() << false;
    }

    void framesAnswers()
    {
        QFETCH(FakeHttpResponse, response);
        QFETCH(QByteArray, method);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QList<QByteArray>, absent);
        QFETCH(QByteArray, wire);
        QFETCH(bool, closes);
        m_server->on("*", u"/r"_s).reply(response);

        RawExchange exchange(m_server->port());
        exchange.socket.write(method + " /r HTTP/1.1\r\nHost: h\r\n\r\n");
        if (closes)
            QVERIFY(exchange.waitClosed());
        QVERIFY(exchange.waitResponses(1));
        QVERIFY(exchange.waitReceived(exchange.head().size() + 4 + wire.size()));

        const QList<QByteArray> head = exchange.head().split('\n');
        QList<QByteArray> headLines;
        for (const QByteArray &line : head)
            headLines.append(line.trimmed());
        for (const QByteArray &line : std::as_const(lines))
            QVERIFY2(headLines.contains(line), exchange.head().constData());
        for (const QByteArray &name : std::as_const(absent)) {
            for (const QByteArray &line : std::as_const(headLines))
                QVERIFY2(!line.toLower().startsWith(QByteArray(name.toLower() + ':')), exchange.head().constData());
        }
        QCOMPARE(exchange.body(), wire);
        if (!closes)
            QCOMPARE(exchange.socket.state(), QAbstractSocket::ConnectedState);
    }

    void cutsBodiesShort_data()
    {
        QTest::addColumn<FakeHttpResponse>("response");
        QTest::addColumn<QByteArray>("wire");

        const QByteArray body = QByteArray(100, 'x');
        QTest::newRow("content-length, after 10 bytes")
            << FakeHttpResponse::bytes(body).withDropAfterBytes(10) << body.first(10);
        QTest::newRow("chunked, after 10 bytes inside a piece")
            << FakeHttpResponse::stream({ { body, 0ms } }, "application/octet-stream").withDropAfterBytes(10)
            << frame(body.first(10));
        QTest::newRow("chunked, after 2 pieces")
            << FakeHttpResponse::sse({ sseData("1"), sseData("2"), sseData("3") }, 1ms).withDropAfterChunks(2)
            << frame(sseData("1")) + frame(sseData("2"));
        QTest::newRow("bytes before pieces")
            << FakeHttpResponse::sse({ sseData("1"), sseData("2") }).withDropAfterChunks(2).withDropAfterBytes(3)
            << frame("dat");
        QTest::newRow("right after the headers") << FakeHttpResponse::bytes(body).withDropAfterBytes(0) << QByteArray();
    }

    void cutsBodiesShort()
    {
        QFETCH(FakeHttpResponse, response);
        QFETCH(QByteArray, wire);
        m_server->on("GET", u"/download"_s).reply(response);

        RawExchange exchange(m_server->port());
        exchange.socket.write("GET /download HTTP/1.1\r\nHost: h\r\n\r\n");
        QVERIFY(exchange.waitClosed());
        QVERIFY(exchange.head().startsWith("HTTP/1.1 200 OK"));
        QCOMPARE(exchange.body(), wire);
    }

    void refusesMalformedRequests_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("binary garbage") << "\x00\x01\x02\xff\xfe garbage"_ba;
        QTest::newRow("no version") << "GET /\r\n\r\n"_ba;
        QTest::newRow("HTTP/2 preface") << "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"_ba;
        QTest::newRow("relative target") << "GET index.html HTTP/1.1\r\n\r\n"_ba;
        QTest::newRow("bare LF line ends") << "GET / HTTP/1.1\nHost: x\n\n"_ba;
        QTest::newRow("bare LF between headers") << "GET / HTTP/1.1\r\nA: 1\nB: 2\r\n\r\n"_ba;
        QTest::newRow("header without colon") << "GET / HTTP/1.1\r\nHost x\r\n\r\n"_ba;
        QTest::newRow("space before colon") << "GET / HTTP/1.1\r\nHost : x\r\n\r\n"_ba;
        QTest::newRow("folded header") << "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n"_ba;
        QTest::newRow("negative length") << "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n"_ba;
        QTest::newRow("conflicting lengths")
            << "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"_ba;
        QTest::newRow("length and chunked")
            << "POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"_ba;
        QTest::newRow("unknown transfer coding") << "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n"_ba;
        QTest::newRow("bad chunk size") << "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"_ba;
        QTest::newRow("chunk longer than its size")
            << "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n"_ba;
        QTest::newRow("huge header section") << "GET / HTTP/1.1\r\nX-Big: " + QByteArray(70 * 1024, 'x') + "\r\n\r\n";
        QTest::newRow("endless request line") << "GET /" + QByteArray(70 * 1024, 'x');
        QTest::newRow("body over the cap") << "POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n"_ba;
    }

    void refusesMalformedRequests()
    {
        QFETCH(QByteArray, raw);
        m_server->onPrefix("*", u"/"_s).reply(FakeHttpResponse::text("ok"));

        RawExchange exchange(m_server->port());
        exchange.socket.write(raw);
        QVERIFY(exchange.waitClosed());
        QVERIFY2(exchange.received.startsWith("HTTP/1.1 400 Bad Request\r\n"), exchange.received.constData());
        QVERIFY(exchange.received.contains("Connection: close\r\n"));
        QVERIFY(m_server->requests().isEmpty());

        RawExchange after(m_server->port());
        after.socket.write("GET /after HTTP/1.1\r\n\r\n");
        QVERIFY(after.waitResponses(1));
        QVERIFY2(after.received.startsWith("HTTP/1.1 200 OK\r\n"), after.received.constData());
    }

    void readsRawRequests_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("rest"); // sent once the server has the connection
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<bool>("closes");

        QTest::newRow("chunked body with extension and trailer")
            << "POST /up HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
               "5;name=x\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n"_ba
            << QByteArray() << QStringList { u"/up"_s } << QList<QByteArray> { "hello world" } << false;
        QTest::newRow("body split across writes is awaited")
            << "POST /up HTTP/1.1\r\nContent-Length: 4\r\n\r\nab"_ba
            << "cd"_ba << QStringList { u"/up"_s } << QList<QByteArray> { "abcd" } << false;
        QTest::newRow("empty lines before the request") << "\r\n\r\nGET /a HTTP/1.1\r\n\r\n"_ba << QByteArray()
                                                        << QStringList { u"/a"_s } << QList<QByteArray> { "" } << false;
        QTest::newRow("absolute-form target") << "GET http://127.0.0.1/a/b?x=1 HTTP/1.1\r\n\r\n"_ba << QByteArray()
                                              << QStringList { u"/a/b"_s } << QList<QByteArray> { "" } << false;
        QTest::newRow("pipelined requests, answered in turn")
            << "GET /1 HTTP/1.1\r\n\r\nPOST /2 HTTP/1.1\r\nContent-Length: 2\r\n\r\nhiGET /3 HTTP/1.1\r\n\r\n"_ba
            << QByteArray() << QStringList { u"/1"_s, u"/2"_s, u"/3"_s } << QList<QByteArray> { "", "hi", "" } << false;
        QTest::newRow("HTTP/1.0 closes after its answer")
            << "GET /old HTTP/1.0\r\n\r\n"_ba << QByteArray() << QStringList { u"/old"_s } << QList<QByteArray> { "" }
            << true;
        QTest::newRow("Connection: close is honoured")
            << "GET /c HTTP/1.1\r\nConnection: close\r\n\r\n"_ba << QByteArray() << QStringList { u"/c"_s }
            << QList<QByteArray> { "" } << true;
    }

    void readsRawRequests()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, rest);
        QFETCH(QStringList, paths);
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(bool, closes);
        m_server->onPrefix("*", u"/"_s).reply([](const RecordedRequest &request) {
            return FakeHttpResponse::text(request.path.toUtf8());
        });

        RawExchange exchange(m_server->port());
        exchange.socket.write(raw);
        if (!rest.isEmpty()) {
            QVERIFY(QTest::qWaitFor([this] { return m_server->connectionCount() == 1; }, waitMs));
            QVERIFY(m_server->requests().isEmpty());
            exchange.socket.write(rest);
        }
        QVERIFY(m_server->waitForRequests(paths.size()));
        const QByteArray lastAnswer = "\r\n\r\n" + paths.last().toUtf8();
        QVERIFY(exchange.waitFor([&lastAnswer](const QByteArray &bytes) { return bytes.endsWith(lastAnswer); }));
        QCOMPARE(m_server->requests().size(), paths.size());
        for (qsizetype i = 0; i < paths.size(); ++i) {
            QCOMPARE(m_server->requests().at(i).path, paths.at(i));
            QCOMPARE(m_server->requests().at(i).body, bodies.at(i));
        }
        // Answers come back in request order.
        qsizetype at = 0;
        for (const QString &path : std::as_const(paths)) {
            at = exchange.received.indexOf(QByteArray("\r\n\r\n" + path.toUtf8()), at);
            QVERIFY2(at >= 0, exchange.received.constData());
        }
        if (closes)
            QVERIFY(exchange.waitClosed());
        else
            QCOMPARE(exchange.socket.state(), QAbstractSocket::ConnectedState);
    }
};

QTEST_GUILESS_MAIN(FakeHttpWireTest)
#include "fakehttpwiretest.moc"
