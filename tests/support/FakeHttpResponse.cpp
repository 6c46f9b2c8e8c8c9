#include "support/FakeHttpResponse.h"

#include <QJsonDocument>

namespace {

QByteArray sseLines(QByteArrayView data)
{
    QByteArray out;
    const QList<QByteArray> lines = data.toByteArray().split('\n');
    for (const QByteArray &line : lines)
        out += "data: " + line + '\n';
    return out;
}

} // namespace

FakeHttpResponse FakeHttpResponse::text(QByteArray body, int status)
{
    return bytes(std::move(body), "text/plain; charset=utf-8", status);
}

FakeHttpResponse FakeHttpResponse::json(QByteArray json, int status)
{
    return bytes(std::move(json), "application/json", status);
}

FakeHttpResponse FakeHttpResponse::json(const QJsonObject &object, int status)
{
    return json(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

FakeHttpResponse FakeHttpResponse::json(const QJsonArray &array, int status)
{
    return json(QJsonDocument(array).toJson(QJsonDocument::Compact), status);
}

FakeHttpResponse FakeHttpResponse::bytes(QByteArray body, QByteArray contentType, int status)
{
    FakeHttpResponse response;
    response.status = status;
    if (!contentType.isEmpty())
        response.headers.append({ "Content-Type", std::move(contentType) });
    if (!body.isEmpty())
        response.chunks.append({ std::move(body), {} });
    return response;
}

FakeHttpResponse FakeHttpResponse::empty(int status)
{
    FakeHttpResponse response;
    response.status = status;
    return response;
}

FakeHttpResponse FakeHttpResponse::noAnswer()
{
    FakeHttpResponse response;
    response.closeWithoutAnswer = true;
    return response;
}

FakeHttpResponse FakeHttpResponse::stream(QList<Chunk> chunks, QByteArray contentType, Framing framing)
{
    FakeHttpResponse response = bytes({}, std::move(contentType));
    response.chunks = std::move(chunks);
    response.framing = framing;
    return response;
}

FakeHttpResponse FakeHttpResponse::sse(QList<QByteArray> events, std::chrono::milliseconds gap)
{
    QList<Chunk> chunks;
    for (QByteArray &event : events)
        chunks.append({ std::move(event), gap });
    return stream(std::move(chunks), "text/event-stream").withHeader("Cache-Control", "no-cache");
}

FakeHttpResponse FakeHttpResponse::bytesWithRanges(QByteArray body, QByteArray contentType)
{
    FakeHttpResponse response = bytes(std::move(body), std::move(contentType));
    response.servesRanges = true;
    return response;
}

FakeHttpResponse FakeHttpResponse::withHeader(QByteArray name, QByteArray value) const
{
    FakeHttpResponse copy = *this;
    copy.headers.removeIf(
        [&name](const auto &header) { return QByteArrayView(header.first).compare(name, Qt::CaseInsensitive) == 0; });
    copy.headers.append({ std::move(name), std::move(value) });
    return copy;
}

FakeHttpResponse FakeHttpResponse::withReason(QByteArray reason) const
{
    FakeHttpResponse copy = *this;
    copy.reason = std::move(reason);
    return copy;
}

FakeHttpResponse FakeHttpResponse::withFraming(Framing framing) const
{
    FakeHttpResponse copy = *this;
    copy.framing = framing;
    return copy;
}

FakeHttpResponse FakeHttpResponse::withHeaderDelay(std::chrono::milliseconds delay) const
{
    FakeHttpResponse copy = *this;
    copy.headerDelay = delay;
    return copy;
}

FakeHttpResponse FakeHttpResponse::withStallAfterChunks(int count) const
{
    FakeHttpResponse copy = *this;
    copy.stallAfterChunks = count;
    return copy;
}

FakeHttpResponse FakeHttpResponse::withDropAfterChunks(int count) const
{
    FakeHttpResponse copy = *this;
    copy.dropAfterChunks = count;
    return copy;
}

FakeHttpResponse FakeHttpResponse::withDropAfterBytes(qsizetype count) const
{
    FakeHttpResponse copy = *this;
    copy.dropAfterBytes = count;
    return copy;
}

FakeHttpResponse FakeHttpResponse::withConnectionClose() const
{
    FakeHttpResponse copy = *this;
    copy.closeConnection = true;
    return copy;
}

FakeHttpResponse FakeHttpResponse::withChunkSize(qsizetype size, std::chrono::milliseconds delay) const
{
    Q_ASSERT(size > 0);
    FakeHttpResponse copy = *this;
    const QByteArray all = body();
    copy.chunks.clear();
    for (qsizetype at = 0; at < all.size(); at += size)
        copy.chunks.append({ all.mid(at, size), delay });
    return copy;
}

QByteArray FakeHttpResponse::body() const
{
    QByteArray all;
    for (const Chunk &chunk : chunks)
        all += chunk.data;
    return all;
}

QByteArray FakeHttpResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray sseEvent(QByteArrayView event, QByteArrayView data)
{
    return "event: " + event.toByteArray() + '\n' + sseLines(data) + '\n';
}

QByteArray sseData(QByteArrayView data)
{
    return sseLines(data) + '\n';
}
