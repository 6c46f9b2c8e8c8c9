#pragma once

#include "support/FakeHttpResponse.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class FakeHttpServer;
class QTcpSocket;

/// @brief One client connection of FakeHttpServer: reads requests one after another and plays each
/// scripted answer (delays, pieces, stalls, drops) on the event loop. Internal to FakeHttpServer.
class FakeHttpConnection : public QObject {
    Q_OBJECT

public:
    /// Takes ownership of `socket`.
    FakeHttpConnection(QTcpSocket *socket, int id, FakeHttpServer *server);

    [[nodiscard]] int id() const { return m_id; }
    [[nodiscard]] bool isStalled() const { return m_phase == Phase::stalled; }
    /// Goes on with a stalled answer.
    void release();
    /// Closes the socket at once; the connection does nothing more.
    void shutdown();

private:
    enum class Phase {
        idle, // waiting for (the rest of) a request
        delayingHead, // an answer waits before its status line
        sending, // writing an answer
        waitingChunk, // an answer waits before its next piece
        stalled, // an answer holds until released
        draining, // a refusal is sent; what the client still sends is read and dropped until it closes
        closing, // closed or closing; nothing more is read or written
    };

    void readIncoming();
    void processBuffer();
    void startAnswer(FakeHttpResponse response, bool headOnly, bool keepAlive);
    void timerFired();
    void writeHead();
    void advance();
    void writePiece(QByteArrayView data);
    void finishAnswer();
    void close();
    void refuse(const QByteArray &error);
    void disconnected();

    FakeHttpServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    QByteArray m_buffer;
    QTimer m_timer;
    Phase m_phase = Phase::idle;

    // The answer being sent.
    FakeHttpResponse m_response;
    bool m_hasBody = false;
    bool m_keepAlive = false;
    qsizetype m_nextChunk = 0;
    qsizetype m_bytesSent = 0;
    bool m_stallPassed = false;
    bool m_delayPassed = false;
};
