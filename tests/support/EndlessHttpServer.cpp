/*
 * Serves an endless chunked HTTP response to each client from a single background thread. start()
 * binds a loopback port and launches serve(), which polls the listener and the open connections
 * together, collects a request until its header ends, then sends the response head followed by the
 * same chunk over and over. Sockets are non-blocking, so a client that reads slowly does not hold
 * up the others. The connections belong to the thread alone; the stop flag and the byte counter
 * are atomic because other threads use them too.
 */
#include "support/EndlessHttpServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

using namespace Qt::StringLiterals;

EndlessHttpServer::~EndlessHttpServer()
{
    // The order matters: raise the flag, wait for the thread, then close the listener. Closing it
    // earlier would leave serve() polling a descriptor that is closed or already reused.
    m_stopping = true;
    // Not joinable when start() was never called or failed before launching the thread.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

bool EndlessHttpServer::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() below reads back which one it was.
    address.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listener, 8) != 0)
        return false;
    socklen_t length = sizeof address;
    if (::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    // Set before the thread starts and not changed by it, so baseUrl() can read it without a lock.
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

QUrl EndlessHttpServer::baseUrl() const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_port));
}

void EndlessHttpServer::serve()
{
    // One chunk of 1 MiB of "x", written again and again.
    const QByteArray piece(1024 * 1024, 'x');
    // A chunk is its size in hex, a line break, the data and another line break: 1048576 bytes
    // give "100000" as the size line. No chunk of size 0 is ever sent, so the body has no end.
    const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                            "Connection: close\r\n\r\n";
    struct Connection {
        int fd;
        QByteArray request;
        bool answering = false;
        qsizetype offset = 0; // into the piece of output under way
        QByteArray pending;
    };
    std::vector<Connection> connections;
    while (!m_stopping) {
        // Rebuilt on each turn: entry 0 is the listener and entry i belongs to connections[i - 1].
        std::vector<pollfd> watched { { m_listener, POLLIN, 0 } };
        for (const Connection &c : connections)
            watched.push_back({ c.fd, short(c.answering ? POLLOUT : POLLIN), 0 });
        // The 50 ms limit lets an idle loop look at the stop flag again; without it the destructor
        // could wait forever.
        if (::poll(watched.data(), watched.size(), 50) <= 0)
            continue;
        if (watched[0].revents & POLLIN) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            // The new connection has no entry in `watched` yet. The loop below runs over
            // `watched`, so it is first served on the next turn.
            if (fd >= 0)
                connections.push_back({ fd, {}, false, 0, {} });
        }
        for (std::size_t i = 1; i < watched.size(); ++i) {
            Connection &c = connections[i - 1];
            if (watched[i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                ::close(c.fd);
                // Only marked here and erased after the loop, since erasing now would shift the
                // pairing of indexes.
                c.fd = -1;
                continue;
            }
            if (!c.answering && (watched[i].revents & POLLIN)) {
                char buffer[4096];
                const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    ::close(c.fd);
                    c.fd = -1;
                    continue;
                }
                c.request.append(buffer, got);
                // The blank line that ends the header is enough to start answering; a request body
                // is not waited for.
                if (c.request.contains("\r\n\r\n")) {
                    c.answering = true;
                    c.pending = head;
                    c.offset = 0;
                }
            }
            if (c.answering && (watched[i].revents & POLLOUT)) {
                // At most 16 writes per turn, so one fast reader cannot keep the thread from the
                // other connections or from the stop flag.
                for (int round = 0; round < 16; ++round) {
                    // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise
                    // SIGPIPE could end the test program.
                    const ssize_t put
                        = ::send(c.fd, c.pending.constData() + c.offset, c.pending.size() - c.offset, MSG_NOSIGNAL);
                    if (put <= 0) {
                        // A full socket buffer is no failure: the offset stays, and the write
                        // resumes there when poll() reports room.
                        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                            ::close(c.fd);
                            c.fd = -1;
                        }
                        break;
                    }
                    c.offset += put;
                    m_sent += put;
                    if (c.offset == c.pending.size()) {
                        c.pending = chunk;
                        c.offset = 0;
                    }
                }
            }
        }
        std::erase_if(connections, [](const Connection &c) { return c.fd < 0; });
    }
    for (const Connection &c : connections)
        ::close(c.fd);
}
