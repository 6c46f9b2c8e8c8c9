#include "conversation/StreamReveal.h"

#include "base/async/Clock.h"
#include "base/text/Graphemes.h"

#include <QtCore/QPointer>

#include <algorithm>

using namespace std::chrono_literals;

qsizetype revealStepSize(qsizetype pendingBytes, bool transportFinished)
{
    if (pendingBytes <= 0)
        return 0;
    const qsizetype running = 1 + std::min<qsizetype>(std::max<qsizetype>(pendingBytes - 12, 0) / 4, 11);
    qsizetype step = running;
    if (transportFinished) {
        const qsizetype e = (pendingBytes + 11) / 12;
        if (e <= 2)
            step = pendingBytes < 24 ? 3 : running;
        else if (e >= 64)
            step = 64;
        else
            step = std::max(e, running);
    }
    return std::min(step, pendingBytes);
}

StreamReveal::StreamReveal(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
}

StreamReveal::~StreamReveal()
{
    stopTask();
}

namespace {

qsizetype revealUtf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3; // also a lone surrogate, which UTF-8 encoding replaces by U+FFFD
    }
    return bytes;
}

} // namespace

void StreamReveal::append(const QString &piece)
{
    m_tokenBuffer += piece;
    m_pendingUtf8Bytes += revealUtf8Length(piece);
    ensureRevealTask();
}

void StreamReveal::clearPending()
{
    m_tokenBuffer.clear();
    m_pendingStart = 0;
    m_pendingUtf8Bytes = 0;
}

QString StreamReveal::takePending(qsizetype characters)
{
    const QStringView pending = pendingText();
    // The boundary finder reads its whole input: give it a window just past the characters wanted, and
    // a wider one only when a cluster runs to the window's end.
    qsizetype window = std::min(pending.size(), characters * 8 + 32);
    qsizetype cut = Graphemes::offsetAfter(pending.first(window), characters);
    while (cut == window && window < pending.size()) {
        window = std::min(pending.size(), window * 2);
        cut = Graphemes::offsetAfter(pending.first(window), characters);
    }
    const QString chunk = pending.first(cut).toString();
    m_pendingStart += cut;
    m_pendingUtf8Bytes -= revealUtf8Length(chunk);
    if (m_pendingStart == m_tokenBuffer.size()) {
        clearPending();
    } else if (m_pendingStart > 4096 && m_pendingStart * 2 > m_tokenBuffer.size()) {
        m_tokenBuffer.remove(0, m_pendingStart);
        m_pendingStart = 0;
    }
    return chunk;
}

void StreamReveal::ensureRevealTask()
{
    if (m_revealTask.isRunning())
        return;
    m_revealGeneration = QUuid::createUuid();
    const QUuid generation = m_revealGeneration;
    QPointer<StreamReveal> self(this);
    m_revealTask = TaskHandle::start([self, generation](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->run(generation, std::move(stop));
    });
}

void StreamReveal::stopTask()
{
    m_revealGeneration = QUuid::createUuid();
    m_transportFinished = false;
    m_revealTask.cancel();
    m_revealTask = TaskHandle();
}

void StreamReveal::reset()
{
    stopTask();
    clearPending();
}

void StreamReveal::flush()
{
    stopTask();
    const QString pending = pendingText().toString();
    clearPending();
    m_buffer.append(pending);
    updateHasStreamingText();
}

void StreamReveal::setStreamingText(const QString &text)
{
    m_buffer.replace(text);
    updateHasStreamingText();
}

QCoro::Task<void> StreamReveal::awaitDrain()
{
    QPointer<StreamReveal> self(this);
    m_transportFinished = true;
    auto joining = m_revealTask.join();
    co_await joining;
    if (self)
        self->m_transportFinished = false;
}

void StreamReveal::updateHasStreamingText()
{
    const bool has = m_buffer.length() > 0;
    if (has == m_hasStreamingText)
        return;
    m_hasStreamingText = has;
    Q_EMIT hasStreamingTextChanged();
}

QCoro::Task<void> StreamReveal::run(QUuid generation, std::stop_token stop)
{
    QPointer<StreamReveal> self(this);
    Clock &clock = m_clock;
    auto deadline = clock.now() + 45ms;
    int idle = 0;
    while (!stop.stop_requested()) {
        try {
            co_await clock.sleep(deadline - clock.now(), stop);
        } catch (...) {
            break;
        }
        if (!self || stop.stop_requested())
            break;
        const auto stepStart = clock.now();
        if (!self->pendingText().isEmpty()) {
            const qsizetype k = revealStepSize(self->m_pendingUtf8Bytes, self->m_transportFinished);
            const QString chunk = self->takePending(k);
            if (!chunk.isEmpty()) {
                Q_EMIT self->textRevealed();
                self->m_buffer.append(chunk);
            }
            self->updateHasStreamingText();
            idle = 0;
        } else if (self->m_transportFinished) {
            break;
        } else if (++idle > 2) {
            break;
        }
        const qint64 length = self->m_buffer.length();
        const auto interval = 16ms + std::chrono::milliseconds(length < 0 ? 0 : std::min<qint64>(length / 1000, 17));
        deadline = stepStart + interval;
        if (deadline < clock.now())
            deadline = clock.now() + interval;
    }
    if (self && self->m_revealGeneration == generation)
        self->m_revealTask = TaskHandle();
}
