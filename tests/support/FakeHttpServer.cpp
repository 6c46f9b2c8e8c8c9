#include "support/FakeHttpServer.h"

#include "support/FakeHttpConnection.h"
#include "support/FakeHttpRanges.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTestEventLoop>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until `done()` holds, checking each time `signal` fires.
template <typename Signal, typename Predicate>
bool waitUntil(FakeHttpServer *server, Signal signal, Predicate done, std::chrono::milliseconds timeout)
{
    if (done())
        return true;
    QTestEventLoop loop;
    QObject::connect(server, signal, &loop, [&loop, &done] {
        if (done())
            loop.exitLoop();
    });
    loop.enterLoopMSecs(int(timeout.count()));
    return done();
}

} // namespace

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::acceptConnections);
}

FakeHttpServer::~FakeHttpServer()
{
    stop();
}

bool FakeHttpServer::start(quint16 port)
{
    stop();
    return m_server.listen(QHostAddress::LocalHost, port);
}

void FakeHttpServer::stop()
{
    m_server.close();
    const QList<FakeHttpConnection *> connections = std::exchange(m_connections, {});
    for (FakeHttpConnection *connection : connections) {
        connection->shutdown();
        // Later: stop() may run inside this connection's own call stack (a handler, a slot).
        connection->deleteLater();
    }
}

bool FakeHttpServer::isListening() const
{
    return m_server.isListening();
}

quint16 FakeHttpServer::port() const
{
    return m_server.isListening() ? m_server.serverPort() : 0;
}

QUrl FakeHttpServer::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(port()));
}

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return baseUrl().resolved(QUrl(pathAndQuery));
}

FakeHttpRoute &FakeHttpServer::on(QByteArray method, QString path)
{
    return addRoute(
        std::make_unique<Route>(std::move(method), Route::PathMatch::exact, std::move(path), QRegularExpression()));
}

FakeHttpRoute &FakeHttpServer::onPrefix(QByteArray method, QString prefix)
{
    return addRoute(
        std::make_unique<Route>(std::move(method), Route::PathMatch::prefix, std::move(prefix), QRegularExpression()));
}

FakeHttpRoute &FakeHttpServer::onRegex(QByteArray method, QRegularExpression pattern)
{
    Q_ASSERT(pattern.isValid());
    return addRoute(std::make_unique<Route>(std::move(method), Route::PathMatch::regex, QString(), std::move(pattern)));
}

FakeHttpRoute &FakeHttpServer::addRoute(std::unique_ptr<Route> route)
{
    m_routes.push_back(std::move(route));
    return *m_routes.back();
}

void FakeHttpServer::clearRoutes()
{
    m_routes.clear();
}

RecordedRequest FakeHttpServer::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest() : m_requests.constLast();
}

bool FakeHttpServer::waitForRequests(qsizetype count, std::chrono::milliseconds timeout)
{
    return waitUntil(
        this, &FakeHttpServer::requestReceived, [this, count] { return m_requests.size() >= count; }, timeout);
}

void FakeHttpServer::clearRequests()
{
    m_requests.clear();
}

void FakeHttpServer::releaseStalled()
{
    QList<QPointer<FakeHttpConnection>> connections;
    for (FakeHttpConnection *connection : std::as_const(m_connections))
        connections.append(connection);
    for (const QPointer<FakeHttpConnection> &connection : std::as_const(connections)) {
        if (connection)
            connection->release();
    }
}

int FakeHttpServer::stalledCount() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
        [](const FakeHttpConnection *connection) { return connection->isStalled(); }));
}

bool FakeHttpServer::waitForStalled(int count, std::chrono::milliseconds timeout)
{
    return waitUntil(
        this, &FakeHttpServer::stalled, [this, count] { return stalledCount() >= count; }, timeout);
}

void FakeHttpServer::acceptConnections()
{
    while (m_server.hasPendingConnections()) {
        QTcpSocket *socket = m_server.nextPendingConnection();
        // Each piece of a stream leaves at once, not when the previous one is acknowledged.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections.append(new FakeHttpConnection(socket, m_nextConnectionId++, this));
    }
}

FakeHttpResponse FakeHttpServer::respond(RecordedRequest request)
{
    Route *route = nullptr;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if ((*it)->matches(request)) {
            route = it->get();
            break;
        }
    }
    request.matched = route != nullptr;
    m_requests.append(request);
    const int index = int(m_requests.size() - 1);

    FakeHttpResponse response;
    if (!route) {
        response = FakeHttpResponse::text("no route for " + request.method + ' ' + request.target + '\n', 404);
    } else {
        try {
            response = route->take(request);
        } catch (const std::exception &error) {
            response = FakeHttpResponse::text(QByteArray("route handler failed: ") + error.what() + '\n', 500);
        }
    }
    response = applyRangeRequest(std::move(response), request);
    Q_EMIT requestReceived(index);
    return response;
}

void FakeHttpServer::connectionStalled()
{
    Q_EMIT stalled();
}

void FakeHttpServer::connectionClosed(FakeHttpConnection *connection)
{
    m_connections.removeOne(connection);
    connection->deleteLater();
}
