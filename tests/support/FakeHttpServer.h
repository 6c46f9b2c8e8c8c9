#pragma once

#include "support/FakeHttpResponse.h"
#include "support/FakeHttpRoute.h"
#include "support/RecordedRequest.h"

#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

class FakeHttpConnection;

/// @brief A real HTTP/1.1 server on 127.0.0.1 for tests: clients talk to it over TCP exactly as to a service.
///
/// It runs on the test's event loop (no thread). Routes script the answers; every request is recorded.
/// Connections are kept alive as HTTP/1.1 asks, several may be open at once, and pipelined requests are
/// answered in turn. A request it cannot parse gets 400 and its connection is closed; a request no route takes
/// gets 404 (and is recorded, with `matched` false).
///
/// @code
///   FakeHttpServer server;
///   QVERIFY(server.start());
///   server.on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse({sseEvent("ping", "{}"), sseData("[DONE]")},
///   2ms)); server.on("GET", u"/v1/models"_s).reply(FakeHttpResponse::json(R"({"data":[]})")); server.onPrefix("GET",
///   u"/files/"_s).serveBytesWithRanges(modelBytes); client.setBaseUrl(server.baseUrl());
///   ...
///   QVERIFY(server.waitForRequests(1));
///   QCOMPARE(server.lastRequest().header("x-api-key"), "secret"_ba);
/// @endcode
///
/// Routes are tried newest first, so a test can lay a once() route over a standing one:
/// `server.on("GET", u"/v1/me"_s).once().reply(FakeHttpResponse::empty(503));` fails the next call only.
class FakeHttpServer : public QObject {
    Q_OBJECT

public:
    using Response = FakeHttpResponse;
    using Route = FakeHttpRoute;
    using Handler = FakeHttpRoute::Handler;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    /// Listens on 127.0.0.1, on `port` or (0) a free port the system picks; false when it cannot.
    [[nodiscard]] bool start(quint16 port = 0);
    /// Stops listening and closes every connection at once (stalled and streaming ones too).
    /// Routes and recorded requests are kept; start() may be called again.
    void stop();
    [[nodiscard]] bool isListening() const;
    /// The listening port; 0 when not listening.
    [[nodiscard]] quint16 port() const;
    /// "http://127.0.0.1:<port>".
    [[nodiscard]] QUrl baseUrl() const;
    /// baseUrl() with this path and query, e.g. url(u"/v1/models?limit=2"_s).
    [[nodiscard]] QUrl url(const QString &pathAndQuery) const;

    /// A route for `method` ("*": any method) and exactly this (decoded) path. The reference stays valid
    /// until clearRoutes() or the server's end.
    Route &on(QByteArray method, QString path);
    /// A route for every path that starts with `prefix`.
    Route &onPrefix(QByteArray method, QString prefix);
    /// A route for every path the pattern matches as a whole.
    Route &onRegex(QByteArray method, QRegularExpression pattern);
    void clearRoutes();

    /// Every request since start or clearRequests(), in arrival order (counted once its body is complete).
    [[nodiscard]] QList<RecordedRequest> requests() const { return m_requests; }
    /// The newest request; an empty one (no method) when there is none.
    [[nodiscard]] RecordedRequest lastRequest() const;
    /// Runs the event loop until `count` requests are recorded; false on time-out.
    [[nodiscard]] bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void clearRequests();
    /// How many connections were accepted since construction.
    [[nodiscard]] int connectionCount() const { return m_nextConnectionId; }

    /// Lets every stalled answer go on.
    void releaseStalled();
    /// How many answers are stalled right now.
    [[nodiscard]] int stalledCount() const;
    /// Runs the event loop until `count` answers are stalled; false on time-out.
    [[nodiscard]] bool waitForStalled(int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5));

Q_SIGNALS:
    /// A request was recorded at `index` in requests(); its answer is about to be sent.
    void requestReceived(int index);
    /// An answer reached its stall point.
    void stalled();

private:
    friend class FakeHttpConnection;

    void acceptConnections();
    /// Records the request and picks its answer (ranges applied).
    FakeHttpResponse respond(RecordedRequest request);
    void connectionStalled();
    void connectionClosed(FakeHttpConnection *connection);
    Route &addRoute(std::unique_ptr<Route> route);

    QTcpServer m_server;
    std::vector<std::unique_ptr<Route>> m_routes;
    QList<FakeHttpConnection *> m_connections;
    QList<RecordedRequest> m_requests;
    int m_nextConnectionId = 0;
};
