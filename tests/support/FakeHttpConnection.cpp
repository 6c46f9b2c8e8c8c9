#include "support/FakeHttpConnection.h"

#include "support/FakeHttpRequestParser.h"
#include "support/FakeHttpServer.h"

#include <QPointer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Content Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    case 529:
        return "Overloaded";
    default:
        return "Status";
    }
}

bool isServerHeader(QByteArrayView name)
{
    for (QByteArrayView own : { "Content-Length", "Transfer-Encoding", "Connection" }) {
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool statusAllowsBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

// How long a refused client may go on sending before the connection is cut.
constexpr std::chrono::seconds drainTime(2);

// What a client may have sent beyond the request being answered before we stop reading it.
constexpr qsizetype maxBufferedBytes = FakeHttpRequestParser::maxHeadBytes + FakeHttpRequestParser::maxBodyBytes;

} // namespace

FakeHttpConnection::FakeHttpConnection(QTcpSocket *socket, int id, FakeHttpServer *server)
    : QObject(server)
    , m_server(server)
    , m_socket(socket)
    , m_id(id)
{
    m_socket->setParent(this);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FakeHttpConnection::timerFired);
    connect(m_socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::readIncoming);
    connect(m_socket, &QTcpSocket::disconnected, this, &FakeHttpConnection::disconnected);
}

void FakeHttpConnection::release()
{
    if (m_phase != Phase::stalled)
        return;
    m_phase = Phase::sending;
    advance();
}

void FakeHttpConnection::shutdown()
{
    m_timer.stop();
    m_phase = Phase::closing;
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void FakeHttpConnection::readIncoming()
{
    m_buffer += m_socket->readAll();
    if (m_phase == Phase::closing || m_phase == Phase::draining) {
        m_buffer.clear();
        return;
    }
    if (m_buffer.size() > maxBufferedBytes) {
        m_buffer.clear();
        close();
        return;
    }
    processBuffer();
}

void FakeHttpConnection::processBuffer()
{
    if (m_phase != Phase::idle || m_buffer.isEmpty())
        return;
    FakeHttpRequestParser::Result parsed = FakeHttpRequestParser::parse(m_buffer);
    switch (parsed.status) {
    case FakeHttpRequestParser::Result::Status::needMore:
        return;
    case FakeHttpRequestParser::Result::Status::malformed:
        refuse(parsed.error);
        return;
    case FakeHttpRequestParser::Result::Status::complete:
        break;
    }
    m_buffer.remove(0, parsed.consumed);
    RecordedRequest request = std::move(parsed.request);
    request.connectionId = m_id;
    const bool headOnly = request.method == "HEAD";
    const bool keepAlive = FakeHttpRequestParser::wantsKeepAlive(request);

    // A handler or a slot may stop or destroy the server while it answers.
    const QPointer<FakeHttpConnection> self(this);
    FakeHttpResponse response = m_server->respond(std::move(request));
    if (!self || m_phase == Phase::closing)
        return;
    startAnswer(std::move(response), headOnly, keepAlive);
}

void FakeHttpConnection::startAnswer(FakeHttpResponse response, bool headOnly, bool keepAlive)
{
    m_response = std::move(response);
    m_hasBody = !headOnly && statusAllowsBody(m_response.status);
    m_keepAlive
        = keepAlive && !m_response.closeConnection && m_response.framing != FakeHttpResponse::Framing::closeDelimited;
    m_nextChunk = 0;
    m_bytesSent = 0;
    m_stallPassed = false;
    m_delayPassed = false;
    if (m_response.headerDelay.count() > 0) {
        m_phase = Phase::delayingHead;
        m_timer.start(m_response.headerDelay);
        return;
    }
    writeHead();
}

void FakeHttpConnection::timerFired()
{
    if (m_phase == Phase::delayingHead) {
        writeHead();
    } else if (m_phase == Phase::waitingChunk) {
        m_phase = Phase::sending;
        advance();
    } else if (m_phase == Phase::draining) {
        close();
    }
}

void FakeHttpConnection::writeHead()
{
    const FakeHttpResponse &r = m_response;
    if (r.closeWithoutAnswer) {
        close();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' '
        + (r.reason.isEmpty() ? reasonPhrase(r.status) : r.reason) + "\r\n";
    for (const auto &[name, value] : r.headers) {
        if (!isServerHeader(name))
            head += name + ": " + value + "\r\n";
    }
    if (statusAllowsBody(r.status)) {
        switch (r.framing) {
        case FakeHttpResponse::Framing::contentLength:
            head += "Content-Length: " + QByteArray::number(r.body().size()) + "\r\n";
            break;
        case FakeHttpResponse::Framing::chunked:
            head += "Transfer-Encoding: chunked\r\n";
            break;
        case FakeHttpResponse::Framing::closeDelimited:
            break;
        }
    }
    if (!m_keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    m_socket->write(head);

    m_phase = Phase::sending;
    if (!m_hasBody) {
        finishAnswer();
        return;
    }
    advance();
}

void FakeHttpConnection::advance()
{
    const FakeHttpResponse &r = m_response;
    while (m_phase == Phase::sending) {
        if (r.stallAfterChunks == m_nextChunk && !m_stallPassed) {
            m_stallPassed = true;
            m_phase = Phase::stalled;
            m_server->connectionStalled();
            return;
        }
        const bool dropNow = (r.dropAfterChunks >= 0 && m_nextChunk >= r.dropAfterChunks)
            || (r.dropAfterBytes >= 0 && m_bytesSent >= r.dropAfterBytes);
        if (dropNow) {
            close();
            return;
        }
        if (m_nextChunk >= r.chunks.size()) {
            finishAnswer();
            return;
        }
        const FakeHttpResponse::Chunk &chunk = r.chunks.at(m_nextChunk);
        if (chunk.delay.count() > 0 && !m_delayPassed) {
            m_delayPassed = true;
            m_phase = Phase::waitingChunk;
            m_timer.start(chunk.delay);
            return;
        }
        m_delayPassed = false;
        QByteArrayView data = chunk.data;
        if (r.dropAfterBytes >= 0)
            data = data.first(std::min(data.size(), r.dropAfterBytes - m_bytesSent));
        writePiece(data);
        ++m_nextChunk;
    }
}

void FakeHttpConnection::writePiece(QByteArrayView data)
{
    if (data.isEmpty())
        return;
    if (m_response.framing == FakeHttpResponse::Framing::chunked)
        m_socket->write(QByteArray::number(data.size(), 16) + "\r\n" + data.toByteArray() + "\r\n");
    else
        m_socket->write(data.data(), data.size());
    m_bytesSent += data.size();
}

void FakeHttpConnection::finishAnswer()
{
    if (m_hasBody && m_response.framing == FakeHttpResponse::Framing::chunked)
        m_socket->write("0\r\n\r\n");
    m_response = {};
    if (!m_keepAlive) {
        close();
        return;
    }
    m_phase = Phase::idle;
    // The next request may already be buffered; read it from a fresh stack.
    QMetaObject::invokeMethod(this, &FakeHttpConnection::processBuffer, Qt::QueuedConnection);
}

void FakeHttpConnection::close()
{
    m_timer.stop();
    m_phase = Phase::closing;
    // Sends what is written, then closes; may emit disconnected() right here.
    m_socket->disconnectFromHost();
}

void FakeHttpConnection::refuse(const QByteArray &error)
{
    const QByteArray body = "malformed request: " + error + '\n';
    m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    m_buffer.clear();
    // Closing with unread input would reset the connection, and the client could lose the answer. So end only
    // our side, and read on until the client closes (or the drain time is up).
    m_phase = Phase::draining;
    m_timer.start(drainTime);
    m_socket->flush();
    if (m_socket->bytesToWrite() == 0) {
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        return;
    }
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_phase == Phase::draining && m_socket->bytesToWrite() == 0)
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    });
}

void FakeHttpConnection::disconnected()
{
    m_timer.stop();
    m_phase = Phase::closing;
    m_server->connectionClosed(this);
}
