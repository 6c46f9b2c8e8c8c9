/*
 * Accepts browser connections on the loopback address, collects each request until its header
 * ends, answers it with a page and hands a parsed redirect to the coroutine that waits for it.
 * Data runs from acceptConnections through received and answer to closeConnection, which resolves
 * m_result only once the socket is finished with. Timeout, cancellation and stop() resolve the
 * same one-shot with an error instead. The connection list is shared by the socket callbacks, the
 * idle timers and the wait's cleanup, so entries are looked up by socket each time and not held
 * across events.
 */
#include "base/net/LoopbackRedirectServer.h"

#include "base/async/Cancellation.h"

#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

/// No more is read once a request holds this many bytes; it is answered from what arrived.
constexpr qsizetype maximumRequestBytes = 65'536;

} // namespace

// The state of one accepted socket. `redirect` is filled when the request is answered and is read
// again when the connection closes, so the two steps can lie apart in time.
struct LoopbackRedirectServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool answered = false;
    std::optional<Redirect> redirect;
    TaskHandle idle;
};

// Errors.

LoopbackRedirectServer::LoopbackError::LoopbackError(Kind kind, QString service, std::optional<QString> detail)
    : m_kind(kind)
    , m_service(std::move(service))
    , m_detail(std::move(detail))
{
    // The text is built once and stored, so the pointer given by what() stays valid as long as the
    // exception does. It must come after the members it reads are set.
    m_what = description().toStdString();
}

LoopbackRedirectServer::LoopbackError LoopbackRedirectServer::LoopbackError::unavailable(
    QString service, std::optional<QString> detail)
{
    return LoopbackError(Kind::unavailable, std::move(service), std::move(detail));
}

LoopbackRedirectServer::LoopbackError LoopbackRedirectServer::LoopbackError::timedOut(QString service)
{
    return LoopbackError(Kind::timedOut, std::move(service), std::nullopt);
}

QString LoopbackRedirectServer::LoopbackError::description() const
{
    switch (m_kind) {
    case Kind::unavailable:
        return u"Could not open a local port for "_s + m_service + u" sign-in"_s
            + (m_detail ? u" ("_s + *m_detail + u")"_s : QString()) + u"."_s;
    case Kind::timedOut:
        return m_service + u" sign-in timed out. Try connecting again."_s;
    }
    return {};
}

// Judging.

LoopbackRedirectServer::Verdict LoopbackRedirectServer::judge(
    const Redirect &redirect, const std::optional<QString> &expectedState)
{
    // An error outranks everything else: a redirect with both an error and a code is never
    // authorized.
    if (redirect.error) {
        if (*redirect.error == u"access_denied"_s)
            return { Verdict::Kind::denied, *redirect.error };
        return { Verdict::Kind::failed, *redirect.error };
    }
    // An absent state counts as a mismatch too: with "abc" expected, both "state=abd" and no state
    // at all end here, before the code is looked at.
    if (expectedState && (!redirect.state || *redirect.state != *expectedState))
        return { Verdict::Kind::stateMismatch, {} };
    if (!redirect.code)
        return { Verdict::Kind::missingCode, {} };
    return { Verdict::Kind::authorized, *redirect.code };
}

// Life cycle.

LoopbackRedirectServer::LoopbackRedirectServer(
    QString serviceName, std::optional<quint16> port, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_serviceName(std::move(serviceName))
    , m_requestedPort(port)
    , m_clock(clock ? clock : &systemClock())
{
    setObjectName(label());
    m_server.setMaxPendingConnections(16);
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackRedirectServer::acceptConnections);
}

LoopbackRedirectServer::~LoopbackRedirectServer()
{
    stop();
}

QString LoopbackRedirectServer::label() const
{
    return u"quorvel.oauth.loopback."_s + m_serviceName.toLower();
}

quint16 LoopbackRedirectServer::start()
{
    if (m_stopped)
        throw LoopbackError::unavailable(m_serviceName);
    if (m_server.isListening())
        return m_server.serverPort();
    // The loopback address only: nothing beyond this machine can reach the listener.
    if (!m_server.listen(QHostAddress(QHostAddress::LocalHost), m_requestedPort.value_or(0)))
        throw LoopbackError::unavailable(m_serviceName, m_server.errorString());
    // With 0 requested the system picks a free port, so the real number has to be read back from
    // the server.
    return m_server.serverPort();
}

quint16 LoopbackRedirectServer::port() const
{
    return m_server.isListening() ? m_server.serverPort() : 0;
}

QUrl LoopbackRedirectServer::redirectURI(quint16 port)
{
    return QUrl(u"http://127.0.0.1:%1/oauth/callback"_s.arg(port));
}

void LoopbackRedirectServer::stop()
{
    // Nothing sets this back, so a later start() throws instead of opening the port again.
    m_stopped = true;
    m_server.close();
    closeAllConnections();
    m_timeout = TaskHandle();
    finishWithError(std::make_exception_ptr(CancelledError()));
}

// Waiting.

QCoro::Task<LoopbackRedirectServer::Redirect> LoopbackRedirectServer::waitForRedirect(
    std::chrono::milliseconds timeout, std::stop_token token)
{
    // The server may be destroyed while the coroutine is suspended. After the co_await, members
    // are reached only through this guarded pointer.
    QPointer<LoopbackRedirectServer> self(this);
    OneShot<Redirect> waiter = m_result;
    if (!m_result.isResolved()) {
        Clock *clock = m_clock;
        m_timeout = TaskHandle::start([self, clock, timeout](std::stop_token stop) -> QCoro::Task<void> {
            co_await clock->sleep(timeout, stop);
            if (self)
                self->finishWithError(std::make_exception_ptr(LoopbackError::timedOut(self->m_serviceName)));
        });
    }
    // The cancellation may come from any thread; resolving the one-shot is safe from there.
    OneShot<Redirect> canceller = m_result;
    // If the token is stopped already, the callback runs right here in the constructor. It
    // captures a one-shot and not `this`, so it does not touch the server's members.
    const std::stop_callback onStop(
        token, [canceller]() mutable { canceller.resumeWithError(std::make_exception_ptr(CancelledError())); });

    std::exception_ptr failure;
    Redirect redirect;
    try {
        redirect = co_await waiter.wait();
    } catch (...) {
        // The failure is kept and thrown again later, so that the cleanup below runs for a result
        // and for an error alike.
        failure = std::current_exception();
    }
    if (self) {
        self->m_timeout = TaskHandle();
        // Whatever ended the wait, nobody reads these connections any more.
        self->closeAllConnections();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return redirect;
}

void LoopbackRedirectServer::finishWithRedirect(const Redirect &redirect)
{
    m_result.resume(redirect);
}

void LoopbackRedirectServer::finishWithError(std::exception_ptr error)
{
    m_result.resumeWithError(std::move(error));
}

// Connections.

LoopbackRedirectServer::Connection *LoopbackRedirectServer::find(QTcpSocket *socket)
{
    for (const auto &connection : m_connections)
        if (connection->socket == socket)
            return connection.get();
    return nullptr;
}

void LoopbackRedirectServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        QPointer<LoopbackRedirectServer> self(this);
        QPointer<QTcpSocket> guard(socket);
        Clock *clock = m_clock;
        connection->idle = TaskHandle::start([self, guard, clock](std::stop_token stop) -> QCoro::Task<void> {
            co_await clock->sleep(defaultIdleLimit, stop);
            if (self && guard)
                self->closeConnection(guard.data());
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received(socket); });
        // A peer that closes its side without finishing the request is answered from what came;
        // the answer is written while the socket is closing, and the close waits for it.
        connect(socket, &QAbstractSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
            if (state != QAbstractSocket::ClosingState)
                return;
            // Our own disconnectFromHost() in answer() also leads to this state; the `answered`
            // flag keeps that from producing a second page.
            if (Connection *connection = find(socket); connection && !connection->answered) {
                connection->buffer += socket->readAll();
                answer(*connection);
            }
        });
        connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { closeConnection(socket); });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
            // A peer closing its side is reported as an error too, but it is left to the state and
            // disconnected handlers, so that the page can still be written.
            if (error != QAbstractSocket::RemoteHostClosedError)
                closeConnection(socket);
        });
        m_connections.push_back(std::move(connection));
        // Bytes may have arrived before readyRead was connected, and no new signal is certain for
        // them. The entry must be in the list first, because received() looks it up.
        if (socket->bytesAvailable() > 0)
            received(socket);
    }
}

void LoopbackRedirectServer::received(QTcpSocket *socket)
{
    Connection *connection = find(socket);
    if (!connection)
        return;
    if (connection->answered) {
        socket->readAll(); // the rest of an answered request is read and dropped
        return;
    }
    // The size is tested before each read, so the buffer can pass the limit by one chunk: at
    // exactly 65,536 bytes another 16,384 may be added, giving 81,920 at most.
    while (socket->bytesAvailable() > 0 && connection->buffer.size() <= maximumRequestBytes)
        connection->buffer += socket->read(16'384);
    if (connection->buffer.contains("\r\n\r\n") || connection->buffer.size() > maximumRequestBytes)
        answer(*connection);
}

void LoopbackRedirectServer::answer(Connection &connection)
{
    if (connection.answered || !connection.socket)
        return;
    // Set before the disconnect below, whose state change calls back into the handler that checks
    // this flag. That disconnect may also end in closeConnection() and destroy `connection`, so
    // nothing may use the reference after it.
    connection.answered = true;
    connection.redirect = parseRedirect(connection.buffer);
    connection.buffer.clear();
    connection.socket->write(response(m_serviceName, connection.redirect));
    // The close waits until the page is written; the redirect is handed over when it is closed.
    connection.socket->disconnectFromHost();
}

void LoopbackRedirectServer::closeConnection(QTcpSocket *socket)
{
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
        [socket](const std::unique_ptr<Connection> &connection) { return connection->socket == socket; });
    if (found == m_connections.end())
        return;
    // The entry leaves the list before the socket is touched, so a nested call for the same socket
    // finds nothing. The local pointer keeps the redirect alive until it is handed over.
    std::unique_ptr<Connection> connection = std::move(*found);
    m_connections.erase(found);
    connection->idle = TaskHandle();
    if (connection->socket) {
        // Our handlers are detached first, since abort() can emit disconnected. The socket is
        // deleted later because this may be running inside one of its own signals.
        connection->socket->disconnect(this);
        connection->socket->abort();
        connection->socket->deleteLater();
    }
    // The page has been sent (or the send failed): only now does the wait learn the result.
    if (connection->answered && connection->redirect)
        finishWithRedirect(*connection->redirect);
}

void LoopbackRedirectServer::closeAllConnections()
{
    std::vector<std::unique_ptr<Connection>> connections;
    // The list is emptied in one step before any socket is aborted. Unlike closeConnection(), this
    // drops the redirect of a connection that was answered but not yet closed.
    connections.swap(m_connections);
    for (const auto &connection : connections) {
        connection->idle = TaskHandle();
        if (connection->socket) {
            connection->socket->disconnect(this);
            connection->socket->abort();
            connection->socket->deleteLater();
        }
    }
}
