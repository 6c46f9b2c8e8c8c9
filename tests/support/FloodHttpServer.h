#pragma once

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>

/// @brief A local HTTP server on 127.0.0.1 that answers every request with one large body, for
/// tests of what a client does with a reply that would not fit in memory.
///
/// The body (the letter "x" over and over) is written as fast as the client takes it, a piece at a
/// time, so the server itself never holds more than a few pieces. It runs on the test's event loop;
/// every connection is closed after its answer.
class FloodHttpServer : public QObject {
public:
    enum class Framing {
        contentLength, ///< the whole size announced in Content-Length
        chunked, ///< Transfer-Encoding: chunked, no size announced
    };

    FloodHttpServer(Framing framing, qint64 bodyBytes, QObject *parent = nullptr);

    /// Listens on a free port; false when it cannot.
    [[nodiscard]] bool start();
    /// "http://127.0.0.1:<port>".
    [[nodiscard]] QUrl baseUrl() const;
    /// Body bytes written to every connection so far.
    [[nodiscard]] qint64 bodyBytesSent() const { return m_sent; }

private:
    void accept();

    Framing m_framing;
    qint64 m_bodyBytes;
    qint64 m_sent = 0;
    QTcpServer m_server;
};
