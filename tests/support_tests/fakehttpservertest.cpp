// The fake every network client is tested against, exercised with a real QNetworkAccessManager.
// What it reads and writes byte for byte is checked in fakehttpwiretest.
#include "support/FakeHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Headers = QList<std::pair<QByteArray, QByteArray>>;
using Framing = FakeHttpResponse::Framing;

namespace {

constexpr int waitMs = 5000;

bool waitFinished(QNetworkReply *reply)
{
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(waitMs);
}

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray numberedBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

} // namespace

class FakeHttpServerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_nam;

    QNetworkReply *send(
        const QByteArray &method, const QString &path, const Headers &headers = {}, const QByteArray &body = {})
    {
        QNetworkRequest request(m_server->url(path));
        request.setTransferTimeout(waitMs);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        if (method == "GET")
            return m_nam->get(request);
        if (method == "HEAD")
            return m_nam->head(request);
        if (method == "POST")
            return m_nam->post(request, body);
        return m_nam->sendCustomRequest(request, method, body);
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_nam = std::make_unique<QNetworkAccessManager>();
        m_nam->setProxy(QNetworkProxy::NoProxy);
    }

    void cleanup()
    {
        m_nam.reset();
        m_server.reset();
    }

    void routesRequests_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("exact path") << "GET"_ba << u"/v1/models"_s << 200 << "models"_ba;
        QTest::newRow("exact path, any query") << "GET"_ba << u"/v1/models?limit=2"_s << 200 << "models"_ba;
        QTest::newRow("percent-encoded path") << "GET"_ba << u"/v1/%6Dodels"_s << 200 << "models"_ba;
        QTest::newRow("trailing slash is another path") << "GET"_ba << u"/v1/models/"_s << 404 << QByteArray();
        QTest::newRow("other method") << "POST"_ba << u"/v1/models"_s << 404 << QByteArray();
        QTest::newRow("prefix") << "GET"_ba << u"/files/a/b.bin"_s << 200 << "file"_ba;
        QTest::newRow("prefix needs its slash") << "GET"_ba << u"/files"_s << 404 << QByteArray();
        QTest::newRow("regex, whole path") << "POST"_ba << u"/v1/threads/12/runs"_s << 200 << "run"_ba;
        QTest::newRow("regex never matches part") << "POST"_ba << u"/v1/threads/12/runs/x"_s << 404 << QByteArray();
        QTest::newRow("query item, decoded") << "GET"_ba << u"/search?q=hello%20world&x=1"_s << 200 << "found"_ba;
        QTest::newRow("query item, other value") << "GET"_ba << u"/search?q=bye"_s << 404 << QByteArray();
        QTest::newRow("any method") << "DELETE"_ba << u"/any"_s << 200 << "any"_ba;
    }

    void routesRequests()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server->on("GET", u"/v1/models"_s).reply(FakeHttpResponse::text("models"));
        m_server->onPrefix("GET", u"/files/"_s).reply(FakeHttpResponse::text("file"));
        m_server->onRegex("POST", QRegularExpression(u"/v1/threads/[0-9]+/runs"_s))
            .reply(FakeHttpResponse::text("run"));
        m_server->on("GET", u"/search"_s)
            .withQueryItem(u"q"_s, u"hello world"_s)
            .reply(FakeHttpResponse::text("found"));
        m_server->on("*", u"/any"_s).reply(FakeHttpResponse::text("any"));

        QNetworkReply *reply = send(method, target);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), status);
        const QByteArray received = reply->readAll();
        if (status == 404)
            QVERIFY2(received.startsWith(QByteArray("no route for " + method)), received.constData());
        else
            QCOMPARE(received, body);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->lastRequest().matched, status != 404);
    }

    void answersWithScriptedStatusHeadersAndJson()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::json(QJsonObject { { u"id"_s, u"msg_1"_s } }, 201)
                       .withReason("Made")
                       .withHeader("request-id", "req-7")
                       .withHeader("Content-Length", "999")); // the server's own framing wins
        m_server->on("DELETE", u"/v1/messages/1"_s).reply(FakeHttpResponse::empty(204));
        m_server->on("HEAD", u"/v1/messages"_s).reply(FakeHttpResponse::text("twelve bytes"));

        QNetworkReply *created = send("POST", u"/v1/messages"_s, { { "Content-Type", "application/json" } }, "{}");
        QVERIFY(waitFinished(created));
        QCOMPARE(created->error(), QNetworkReply::NoError);
        QCOMPARE(statusOf(created), 201);
        QCOMPARE(created->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(), "Made"_ba);
        QCOMPARE(created->rawHeader("Request-Id"), "req-7"_ba);
        QCOMPARE(created->rawHeader("Content-Type"), "application/json"_ba);
        QCOMPARE(QJsonDocument::fromJson(created->readAll()).object().value(u"id"_s).toString(), u"msg_1"_s);

        QNetworkReply *deleted = send("DELETE", u"/v1/messages/1"_s);
        QVERIFY(waitFinished(deleted));
        QCOMPARE(statusOf(deleted), 204);
        QCOMPARE(deleted->readAll(), QByteArray());

        QNetworkReply *head = send("HEAD", u"/v1/messages"_s);
        QVERIFY(waitFinished(head));
        QCOMPARE(statusOf(head), 200);
        QCOMPARE(head->rawHeader("Content-Length"), "12"_ba);
        QCOMPARE(head->readAll(), QByteArray());
    }

    void queuesAnswersAndLaysOneShotRoutesOver()
    {
        FakeHttpRoute &standing = m_server->on("GET", u"/q"_s)
                                      .reply(FakeHttpResponse::text("first"))
                                      .reply(FakeHttpResponse::text("second"));
        const auto fetch = [this]() -> QByteArray {
            QNetworkReply *reply = send("GET", u"/q"_s);
            return waitFinished(reply) ? QByteArray::number(statusOf(reply)) + ' ' + reply->readAll() : "time-out"_ba;
        };
        QCOMPARE(fetch(), "200 first"_ba);
        QCOMPARE(fetch(), "200 second"_ba);
        QCOMPARE(fetch(), "200 second"_ba); // the last answer repeats

        FakeHttpRoute &outage = m_server->on("GET", u"/q"_s)
                                    .once()
                                    .reply(FakeHttpResponse::text("busy", 503))
                                    .reply(FakeHttpResponse::text("still busy", 503));
        QCOMPARE(fetch(), "503 busy"_ba);
        QCOMPARE(fetch(), "503 still busy"_ba);
        QVERIFY(outage.exhausted());
        QCOMPARE(fetch(), "200 second"_ba); // falls through to the standing route
        QCOMPARE(outage.hits(), 2);
        QCOMPARE(standing.hits(), 4);

        m_server->clearRoutes();
        QCOMPARE(fetch(), "404 no route for GET /q\n"_ba);
    }

    void handlersComputeAnswers()
    {
        int calls = 0;
        m_server->on("POST", u"/echo"_s).reply([&calls](const RecordedRequest &request) {
            ++calls;
            if (calls == 3)
                throw std::runtime_error("third call");
            return FakeHttpResponse::text(QByteArray::number(calls) + ':' + request.body);
        });
        const auto post = [this](const QByteArray &body) -> QByteArray {
            QNetworkReply *reply = send("POST", u"/echo"_s, { { "Content-Type", "text/plain" } }, body);
            return waitFinished(reply) ? QByteArray::number(statusOf(reply)) + ' ' + reply->readAll() : "time-out"_ba;
        };
        QCOMPARE(post("ping"), "200 1:ping"_ba);
        QCOMPARE(post("pong"), "200 2:pong"_ba);
        QCOMPARE(post("x"), "500 route handler failed: third call\n"_ba);
        QCOMPARE(post("again"), "200 4:again"_ba);
    }

    void recordsRequests()
    {
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::json("{}"));
        QSignalSpy received(m_server.get(), &FakeHttpServer::requestReceived);
        const Headers headers = { { "x-api-key", "sk-test" }, { "anthropic-version", "2023-06-01" },
            { "Authorization", "Bearer tok" }, { "Content-Type", "application/json" } };
        const QByteArray body = R"({"model":"m","stream":true})";
        QNetworkReply *reply = send("POST", u"/v1/messages?beta=tools%2Cfiles&n=1"_s, headers, body);
        QVERIFY(m_server->waitForRequests(1));
        QVERIFY(waitFinished(reply));

        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toInt(), 0);
        const RecordedRequest request = m_server->lastRequest();
        QCOMPARE(request.method, "POST"_ba);
        QCOMPARE(request.path, u"/v1/messages"_s);
        QCOMPARE(request.target, "/v1/messages?beta=tools%2Cfiles&n=1"_ba);
        QCOMPARE(request.query.queryItemValue(u"beta"_s, QUrl::FullyDecoded), u"tools,files"_s);
        QCOMPARE(request.query.queryItemValue(u"n"_s), u"1"_s);
        QCOMPARE(request.version, "HTTP/1.1"_ba);
        QCOMPARE(request.header("X-API-KEY"), "sk-test"_ba);
        QCOMPARE(request.header("anthropic-version"), "2023-06-01"_ba);
        QCOMPARE(request.header("authorization"), "Bearer tok"_ba);
        QCOMPARE(request.header("content-length"), QByteArray::number(body.size()));
        QVERIFY(!request.hasHeader("x-missing"));
        QCOMPARE(request.header("x-missing"), QByteArray());
        QCOMPARE(request.body, body);
        QCOMPARE(request.json().object().value(u"model"_s).toString(), u"m"_s);
        QVERIFY(request.matched);

        // Arrival order, unmatched requests included.
        QNetworkReply *second = send("GET", u"/unknown"_s);
        QVERIFY(waitFinished(second));
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(m_server->requests().at(1).path, u"/unknown"_s);
        QVERIFY(!m_server->requests().at(1).matched);
        QVERIFY(!m_server->waitForRequests(3, 0ms));

        m_server->clearRequests();
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(m_server->lastRequest().method, QByteArray());
    }

    void streamsPiecesAndStalls_data()
    {
        QTest::addColumn<Framing>("framing");
        QTest::newRow("chunked") << Framing::chunked;
        QTest::newRow("close-delimited") << Framing::closeDelimited;
        QTest::newRow("content-length") << Framing::contentLength;
    }

    // Pieces are paced by their delays, and a stall holds the rest back until released: the client reads the
    // first pieces while the reply is still open.
    void streamsPiecesAndStalls()
    {
        QFETCH(Framing, framing);
        const QList<QByteArray> events = { sseEvent("message_start", R"({"id":"m1"})"), sseData("one"), sseData("two"),
            sseEvent("message_stop", "{}") };
        m_server->on("POST", u"/stream"_s)
            .reply(FakeHttpResponse::sse(events, 3ms).withFraming(framing).withStallAfterChunks(2));
        QSignalSpy stalled(m_server.get(), &FakeHttpServer::stalled);

        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = send("POST", u"/stream"_s, { { "Content-Type", "application/json" } }, "{}");
        QByteArray received;
        connect(reply, &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });
        QVERIFY(m_server->waitForStalled(1));
        QCOMPARE(stalled.size(), 1);
        QCOMPARE(m_server->stalledCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(received, events.at(0) + events.at(1), waitMs);
        QVERIFY(!reply->isFinished());
        QCOMPARE(reply->rawHeader("Content-Type"), "text/event-stream"_ba);

        m_server->releaseStalled();
        QCOMPARE(m_server->stalledCount(), 0);
        QVERIFY(waitFinished(reply));
        received += reply->readAll();
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(received, events.join());
        QVERIFY(clock.elapsed() >= 4 * 3);
    }

    void dropsConnectionsMidBody_data()
    {
        QTest::addColumn<FakeHttpResponse>("response");
        QTest::addColumn<QByteArray>("delivered");

        const QByteArray body = numberedBytes(100);
        QTest::newRow("content-length, after 10 bytes")
            << FakeHttpResponse::bytes(body).withDropAfterBytes(10) << body.first(10);
        QTest::newRow("chunked, after 10 bytes inside a piece")
            << FakeHttpResponse::stream({ { body, 0ms } }, "application/octet-stream").withDropAfterBytes(10)
            << body.first(10);
        QTest::newRow("chunked, after 2 pieces")
            << FakeHttpResponse::sse({ sseData("1"), sseData("2"), sseData("3") }, 1ms).withDropAfterChunks(2)
            << sseData("1") + sseData("2");
        QTest::newRow("right after the headers") << FakeHttpResponse::bytes(body).withDropAfterBytes(0) << QByteArray();
    }

    // The bytes on the wire are checked in fakehttpwiretest; here, what a client makes of them.
    void dropsConnectionsMidBody()
    {
        QFETCH(FakeHttpResponse, response);
        QFETCH(QByteArray, delivered);
        m_server->on("GET", u"/download"_s).reply(response);

        QNetworkReply *reply = send("GET", u"/download"_s);
        QByteArray received;
        connect(reply, &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });
        QVERIFY(waitFinished(reply));
        received += reply->readAll();
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(received, delivered);
        // Qt 6.4 reports most cut bodies as RemoteHostClosedError, but now and then as finished without error:
        // a client has to check the length or the stream's end for itself.
        QVERIFY2(reply->error() == QNetworkReply::RemoteHostClosedError || reply->error() == QNetworkReply::NoError,
            qPrintable(reply->errorString()));
    }

    void delaysHeaders()
    {
        m_server->on("GET", u"/slow"_s).reply(FakeHttpResponse::text("late").withHeaderDelay(20ms));
        m_server->on("GET", u"/silent"_s).reply(FakeHttpResponse::text("never").withHeaderDelay(1h));

        QElapsedTimer clock;
        clock.start();
        QNetworkReply *slow = send("GET", u"/slow"_s);
        QVERIFY(waitFinished(slow));
        QVERIFY(clock.elapsed() >= 20);
        QCOMPARE(slow->readAll(), "late"_ba);

        // A client's transfer time-out fires while the server holds back its answer.
        QNetworkRequest request(m_server->url(u"/silent"_s));
        request.setTransferTimeout(10);
        QNetworkReply *silent = m_nam->get(request);
        QVERIFY(waitFinished(silent));
        QCOMPARE(silent->error(), QNetworkReply::OperationCanceledError);
    }

    void servesRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<QByteArray>("ifRange");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");

        const QByteArray all = numberedBytes(100);
        QTest::newRow("no range") << QByteArray() << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("closed range") << "bytes=10-19"_ba << QByteArray() << 206 << all.mid(10, 10)
                                      << "bytes 10-19/100"_ba;
        QTest::newRow("open range") << "bytes=90-"_ba << QByteArray() << 206 << all.mid(90) << "bytes 90-99/100"_ba;
        QTest::newRow("suffix range") << "bytes=-5"_ba << QByteArray() << 206 << all.mid(95) << "bytes 95-99/100"_ba;
        QTest::newRow("end past the size is cut")
            << "bytes=95-500"_ba << QByteArray() << 206 << all.mid(95) << "bytes 95-99/100"_ba;
        QTest::newRow("start past the end")
            << "bytes=100-"_ba << QByteArray() << 416 << QByteArray() << "bytes */100"_ba;
        QTest::newRow("empty suffix") << "bytes=-0"_ba << QByteArray() << 416 << QByteArray() << "bytes */100"_ba;
        QTest::newRow("reversed range is ignored") << "bytes=5-2"_ba << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("several ranges: whole body") << "bytes=0-1,5-6"_ba << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("other unit is ignored") << "items=0-5"_ba << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("If-Range names this body") << "bytes=98-"_ba
                                                  << "\"v2\""_ba << 206 << all.mid(98) << "bytes 98-99/100"_ba;
        QTest::newRow("If-Range names an older body") << "bytes=98-"_ba
                                                      << "\"v1\""_ba << 200 << all << QByteArray();
    }

    void servesRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(QByteArray, ifRange);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        // Pieces of 7 bytes: a slice must cut across them.
        m_server->on("GET", u"/model.gguf"_s)
            .reply(FakeHttpResponse::bytesWithRanges(numberedBytes(100)).withHeader("ETag", "\"v2\"").withChunkSize(7));

        Headers headers;
        if (!range.isEmpty())
            headers.append({ "Range", range });
        if (!ifRange.isEmpty())
            headers.append({ "If-Range", ifRange });
        QNetworkReply *reply = send("GET", u"/model.gguf"_s, headers);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), status);
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        QCOMPARE(reply->rawHeader("Accept-Ranges"), "bytes"_ba);
        QCOMPARE(reply->rawHeader("Content-Length"), QByteArray::number(body.size()));
    }

    void resumesDownloadAfterDrop()
    {
        const QByteArray model = numberedBytes(1000);
        m_server->on("GET", u"/hub/model.bin"_s)
            .reply(FakeHttpResponse::bytesWithRanges(model).withChunkSize(100, 1ms).withDropAfterBytes(250))
            .serveBytesWithRanges(model);

        QNetworkReply *first = send("GET", u"/hub/model.bin"_s);
        QByteArray saved;
        connect(first, &QNetworkReply::readyRead, this, [&] { saved += first->readAll(); });
        QVERIFY(waitFinished(first));
        saved += first->readAll();
        QCOMPARE(saved.size(), 250);

        QNetworkReply *rest
            = send("GET", u"/hub/model.bin"_s, { { "Range", "bytes=" + QByteArray::number(saved.size()) + '-' } });
        QVERIFY(waitFinished(rest));
        QCOMPARE(statusOf(rest), 206);
        QCOMPARE(saved + rest->readAll(), model);
    }

    void keepsConnectionsAlive()
    {
        m_server->on("GET", u"/ping"_s).reply(FakeHttpResponse::text("pong"));
        m_server->on("GET", u"/bye"_s).reply(FakeHttpResponse::text("bye").withConnectionClose());
        m_server->on("GET", u"/chunked"_s)
            .reply(FakeHttpResponse::stream({ { "a", 0ms }, { "b", 0ms } }, "text/plain"));

        for (const QString &path : { u"/ping"_s, u"/chunked"_s, u"/ping"_s, u"/bye"_s, u"/ping"_s }) {
            QNetworkReply *reply = send("GET", path);
            QVERIFY(waitFinished(reply));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
        }
        const QList<RecordedRequest> requests = m_server->requests();
        QCOMPARE(requests.size(), 5);
        for (int i = 1; i < 4; ++i)
            QCOMPARE(requests.at(i).connectionId, requests.at(0).connectionId);
        QVERIFY(requests.at(4).connectionId != requests.at(3).connectionId); // "/bye" closed its connection
        QCOMPARE(m_server->connectionCount(), 2);
    }

    void servesConcurrentConnections()
    {
        m_server->onPrefix("GET", u"/stream/"_s)
            .reply(FakeHttpResponse::sse({ sseData("x"), sseData("y") }).withStallAfterChunks(1));
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 3; ++i)
            replies.append(send("GET", u"/stream/%1"_s.arg(i)));
        QVERIFY(m_server->waitForStalled(3));

        QSet<int> connections;
        for (const RecordedRequest &request : m_server->requests())
            connections.insert(request.connectionId);
        QCOMPARE(connections.size(), 3);

        m_server->releaseStalled();
        for (QNetworkReply *reply : std::as_const(replies)) {
            QVERIFY(waitFinished(reply));
            QCOMPARE(reply->readAll(), sseData("x") + sseData("y"));
        }
    }

    void stopClosesEveryConnectionAndRestartsOnItsPort()
    {
        m_server->on("GET", u"/stream"_s)
            .reply(FakeHttpResponse::sse({ sseData("x"), sseData("y") }).withStallAfterChunks(1));
        m_server->on("GET", u"/ping"_s).reply(FakeHttpResponse::text("pong"));
        const quint16 port = m_server->port();
        QVERIFY(port != 0);
        QCOMPARE(m_server->baseUrl(), QUrl(u"http://127.0.0.1:%1"_s.arg(port)));

        QNetworkReply *idle = send("GET", u"/ping"_s); // leaves a kept-alive connection behind
        QVERIFY(waitFinished(idle));
        QNetworkReply *stalled = send("GET", u"/stream"_s);
        QVERIFY(m_server->waitForStalled(1));
        // Once the client has read the start, closing cannot pass for a refused connection it would retry.
        QTRY_COMPARE_WITH_TIMEOUT(stalled->bytesAvailable(), sseData("x").size(), waitMs);

        m_server->stop();
        QVERIFY(!m_server->isListening());
        QCOMPARE(m_server->port(), 0);
        QCOMPARE(m_server->stalledCount(), 0);
        QVERIFY(waitFinished(stalled)); // a stalled stream ends only when its connection closes
        QCOMPARE(stalled->readAll(), sseData("x"));

        QVERIFY(m_server->start(port));
        QCOMPARE(m_server->port(), port);
        QNetworkReply *again = send("GET", u"/ping"_s);
        QVERIFY(waitFinished(again));
        QCOMPARE(again->readAll(), "pong"_ba);
        QCOMPARE(m_server->requests().size(), 3);
    }

    void buildsServerSentEvents_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("named event") << sseEvent("message_start", R"({"a":1})")
                                     << "event: message_start\ndata: {\"a\":1}\n\n"_ba;
        QTest::newRow("data only") << sseData("[DONE]") << "data: [DONE]\n\n"_ba;
        QTest::newRow("a data line per line") << sseData("a\nb") << "data: a\ndata: b\n\n"_ba;
        QTest::newRow("empty data") << sseEvent("ping", "") << "event: ping\ndata: \n\n"_ba;
    }

    void buildsServerSentEvents()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built, expected);
    }
};

QTEST_GUILESS_MAIN(FakeHttpServerTest)
#include "fakehttpservertest.moc"
