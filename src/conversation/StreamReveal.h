// The paced reveal of streamed answer text: pieces wait in a pending text and a reveal task moves
// them into the visible buffer in small steps on a steady clock.
#pragma once

#include "conversation/StreamingResponseBuffer.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <QCoroTask>

class Clock;

/// Characters to reveal next for `pendingBytes` of pending UTF-8 text: 1 to 12 while the stream
/// runs, up to 64 once the transport has finished; never more than what is pending.
[[nodiscard]] qsizetype revealStepSize(qsizetype pendingBytes, bool transportFinished);

/// @brief The reveal state of one view model: the pending text, the reveal task and its
/// generation. Main thread.
class StreamReveal : public QObject {
    Q_OBJECT

public:
    explicit StreamReveal(Clock &clock, QObject *parent = nullptr);
    ~StreamReveal() override;

    [[nodiscard]] StreamingResponseBuffer *buffer() { return &m_buffer; }
    /// True exactly when the buffer holds text.
    [[nodiscard]] bool hasStreamingText() const { return m_hasStreamingText; }
    [[nodiscard]] QStringView pendingText() const { return QStringView(m_tokenBuffer).sliced(m_pendingStart); }
    [[nodiscard]] bool isRevealing() const { return m_revealTask.isRunning(); }

    /// Queues a piece and starts the reveal task unless one runs.
    void append(const QString &piece);
    /// Starts the reveal task unless one runs.
    void ensureRevealTask();
    /// Drops the pending text and stops the reveal; the buffer stays.
    void reset();
    /// Shows the whole pending text at once and stops the reveal.
    void flush();
    /// Replaces the visible text.
    void setStreamingText(const QString &text);
    /// Lets the reveal drain what is pending with growing steps and resumes once it has.
    QCoro::Task<void> awaitDrain();

Q_SIGNALS:
    void hasStreamingTextChanged();
    /// A step revealed answer text (a running web search is over once text shows).
    void textRevealed();

private:
    QCoro::Task<void> run(QUuid generation, std::stop_token stop);
    void updateHasStreamingText();
    void stopTask();
    void clearPending();
    /// Takes the next `characters` user-perceived characters off the pending text.
    QString takePending(qsizetype characters);

    Clock &m_clock;
    StreamingResponseBuffer m_buffer;
    bool m_hasStreamingText = false;
    /// Text still to reveal is m_tokenBuffer from m_pendingStart on; revealed text is cut off the front only
    /// now and then, so that a long answer drains in linear time.
    QString m_tokenBuffer;
    qsizetype m_pendingStart = 0;
    qsizetype m_pendingUtf8Bytes = 0;
    TaskHandle m_revealTask;
    QUuid m_revealGeneration = QUuid::createUuid();
    bool m_transportFinished = false;
};
