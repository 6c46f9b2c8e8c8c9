#include "support/FloodHttpServer.h"

#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 floodPieceBytes = 1024 * 1024;
// What may wait in a socket's write buffer before the next piece is written.
constexpr qint64 floodBufferedBytes = 4 * floodPieceBytes;

} // namespace

FloodHttpServer::FloodHttpServer(Framing framing, qint64 bodyBytes, QObject *parent)
    : QObject(parent)
    , m_framing(framing)
    , m_bodyBytes(bodyBytes)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FloodHttpServer::accept);
}

bool FloodHttpServer::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl FloodHttpServer::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_server.serverPort()));
}

void FloodHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        struct State {
            QByteArray request;
            bool answering = false;
            qint64 left = 0;
            bool ended = false;
        };
        auto state = std::make_shared<State>();
        state->left = m_bodyBytes;
        const QByteArray piece(floodPieceBytes, 'x');
        const auto pump = [this, socket, state, piece] {
            if (!state->answering || state->ended)
                return;
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < floodBufferedBytes
                && state->left > 0) {
                const qint64 size = std::min(state->left, floodPieceBytes);
                const QByteArrayView data(piece.constData(), size);
                if (m_framing == Framing::chunked)
                    socket->write(QByteArray::number(size, 16) + "\r\n" + data.toByteArray() + "\r\n");
                else
                    socket->write(data.toByteArray());
                state->left -= size;
                m_sent += size;
            }
            if (state->left == 0) {
                state->ended = true;
                if (m_framing == Framing::chunked)
                    socket->write("0\r\n\r\n");
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state, pump] {
            state->request += socket->readAll();
            if (state->answering || !state->request.contains("\r\n\r\n"))
                return;
            state->answering = true;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
            if (m_framing == Framing::chunked)
                head += "Transfer-Encoding: chunked\r\n";
            else
                head += "Content-Length: " + QByteArray::number(m_bodyBytes) + "\r\n";
            socket->write(head + "\r\n");
            pump();
        });
    }
}
