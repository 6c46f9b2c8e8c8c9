// Shared helpers of the cloud client tests: reading reply streams to their end, SSE fixtures,
// and chunk shorthands for comparisons.
#pragma once

#include "base/async/Outcome.h"
#include "models/AssistantStreamChunk.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtTest/QTest>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <exception>
#include <functional>

namespace ClientTesting {

/// What a reply stream gave before it ended, and the error it ended with (null: a normal end).
struct StreamResult {
    QList<AssistantStreamChunk> chunks;
    std::exception_ptr error;

    /// The chunks with every source's id cleared (ids are fresh each run).
    [[nodiscard]] QList<AssistantStreamChunk> withoutSourceIds() const
    {
        QList<AssistantStreamChunk> out;
        for (const AssistantStreamChunk &chunk : chunks) {
            if (const auto *source = chunk.get<AssistantStreamChunk::Source>()) {
                WebSource plain = source->source;
                plain.id = QUuid();
                out.append(AssistantStreamChunk::source(plain));
            } else
                out.append(chunk);
        }
        return out;
    }
};

inline QCoro::Task<StreamResult> drainTask(
    QCoro::AsyncGenerator<AssistantStreamChunk> stream, std::function<void(const AssistantStreamChunk &)> onChunk)
{
    StreamResult result;
    try {
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            result.chunks.append(*it);
            if (onChunk)
                onChunk(*it);
            co_await ++it;
        }
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

/// Reads the stream to its end on the test's event loop.
inline StreamResult drain(
    QCoro::AsyncGenerator<AssistantStreamChunk> stream, std::function<void(const AssistantStreamChunk &)> onChunk = {})
{
    return QCoro::waitFor(drainTask(std::move(stream), std::move(onChunk)));
}

/// Runs a task to its end on the test's event loop, keeping what it threw.
template <typename T> Outcome<T> run(QCoro::Task<T> task) { return QCoro::waitFor(settle(std::move(task))); }

template <typename E> const E *errorAs(const std::exception_ptr &error, E &storage)
{
    if (!error)
        return nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const E &typed) {
        storage = typed;
        return &storage;
    } catch (...) {
        return nullptr;
    }
}

inline QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

/// A fixture of tests/fixtures/sse as server pieces, one event (ending in its blank line) a piece.
inline QList<QByteArray> sseFixture(const char *name)
{
    QFile file(QStringLiteral(QUORVEL_FIXTURES_DIR "/sse/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    const QByteArray text = file.readAll();
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf("\n\n", start);
        const qsizetype stop = end < 0 ? text.size() : end + 2;
        pieces.append(text.mid(start, stop - start));
        start = stop;
    }
    return pieces;
}

inline AssistantStreamChunk text(const char *piece) { return AssistantStreamChunk::text(QString::fromUtf8(piece)); }

inline AssistantStreamChunk source(const char *url, std::optional<QString> title = std::nullopt)
{
    return AssistantStreamChunk::source(WebSource { QUuid(), QString::fromUtf8(url), std::move(title) });
}

} // namespace ClientTesting

namespace QTest {
template <> inline char *toString(const AssistantStreamChunk &chunk)
{
    QByteArray out;
    std::visit(
        [&out](const auto &payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, AssistantStreamChunk::Text>)
                out = "text(" + payload.text.toUtf8() + ")";
            else if constexpr (std::is_same_v<T, AssistantStreamChunk::Source>)
                out = "source(" + payload.source.url.toUtf8() + ", " + payload.source.title.value_or(QString()).toUtf8() + ")";
            else if constexpr (std::is_same_v<T, AssistantStreamChunk::ToolUseStarted>)
                out = "toolUseStarted(" + payload.name.toUtf8() + ")";
            else if constexpr (std::is_same_v<T, AssistantStreamChunk::ToolCall>)
                out = "toolCall(" + payload.request.id.toUtf8() + ", " + payload.request.name.toUtf8() + ", "
                    + payload.request.inputJSON.toUtf8() + ")";
            else if constexpr (std::is_same_v<T, AssistantStreamChunk::StopReason>)
                out = "stopReason(" + payload.reason.toUtf8() + ")";
            else if constexpr (std::is_same_v<T, AssistantStreamChunk::ReplayItem>)
                out = "replayItem(" + payload.json.toUtf8() + ")";
            else if constexpr (std::is_same_v<T, AssistantStreamChunk::WebSearchStarted>)
                out = "webSearchStarted";
            else
                out = "searchPaused";
        },
        chunk.payload());
    return qstrdup(out.constData());
}
} // namespace QTest
