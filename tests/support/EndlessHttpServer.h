#pragma once

#include <QtCore/QUrl>

#include <atomic>
#include <thread>

/// @brief A local HTTP server on 127.0.0.1 that answers every request with a chunked body that
/// never ends, written from a thread of its own as fast as the kernel takes it, so the client's
/// own event loop cannot slow it down (as a server on the test's loop would).
class EndlessHttpServer {
public:
    EndlessHttpServer() = default;
    EndlessHttpServer(const EndlessHttpServer &) = delete;
    EndlessHttpServer &operator=(const EndlessHttpServer &) = delete;
    /// Stops the thread and closes every connection.
    ~EndlessHttpServer();

    /// Listens on a free port and starts serving; false when it cannot.
    [[nodiscard]] bool start();
    /// "http://127.0.0.1:<port>".
    [[nodiscard]] QUrl baseUrl() const;
    /// Body bytes written so far, over every connection.
    [[nodiscard]] qint64 bodyBytesSent() const { return m_sent.load(); }

private:
    void serve();

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::atomic<qint64> m_sent { 0 };
    std::thread m_thread;
};
