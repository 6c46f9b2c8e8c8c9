#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <chrono>
#include <utility>

/// @brief One scripted answer of FakeHttpServer: a status line, headers and a body sent at once or in
/// timed chunks, with optional faults (a delay before the headers, a stall, a connection dropped mid-body).
///
/// A value type. The `with...` functions return a changed copy, so an answer reads as one expression:
/// @code
///   FakeHttpResponse::json(R"({"error":"busy"})", 529).withHeader("retry-after", "1")
///   FakeHttpResponse::sse({sseData("a"), sseData("b")}, 5ms).withDropAfterChunks(1)
/// @endcode
/// The fields are public for the rare case no factory fits.
struct FakeHttpResponse {
    /// How the client learns where the body ends.
    enum class Framing {
        contentLength, ///< a Content-Length header; the connection stays open for the next request
        chunked, ///< Transfer-Encoding: chunked; the connection stays open
        closeDelimited, ///< no length: the server closes the connection after the last byte
    };

    /// A piece of the body, sent `delay` after the previous piece (the first one: after the headers).
    /// An empty piece only waits.
    struct Chunk {
        QByteArray data;
        std::chrono::milliseconds delay { 0 };
    };

    int status = 200;
    QByteArray reason; ///< empty: the standard phrase for `status`
    /// Sent as given. Content-Length, Transfer-Encoding and Connection belong to the server (they follow
    /// `framing` and `closeConnection`): the same names given here are left out.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QList<Chunk> chunks; ///< the body, in pieces; a plain body is one piece
    Framing framing = Framing::contentLength;
    std::chrono::milliseconds headerDelay { 0 }; ///< wait before sending the status line
    /// After this many pieces, send nothing (the connection stays open) until FakeHttpServer::releaseStalled()
    /// or stop(); -1: never. 0 stalls right after the headers.
    int stallAfterChunks = -1;
    /// Close the connection (without ending the body) once this many pieces are sent; -1: never.
    /// Under closeDelimited framing a drop reads as a normal end. Note: QNetworkAccessManager (Qt 6.4) reports
    /// most cut bodies as RemoteHostClosedError but now and then as a normal finish, so a client must check the
    /// length or the stream's closing event itself, and a test should assert on what the client makes of it.
    int dropAfterChunks = -1;
    /// Close the connection (without ending the body) once this many body bytes are sent; -1: never.
    /// A piece is cut to fit; 0 closes right after the headers.
    qsizetype dropAfterBytes = -1;
    bool closeConnection = false; ///< close after this answer even when the client keeps connections alive
    /// Read the whole request, then close the connection without sending a byte of answer (after
    /// `headerDelay`, when one is given): a service that may have acted on the request while its
    /// answer was lost.
    bool closeWithoutAnswer = false;
    /// Answer a GET or HEAD with a Range header from the body: 206 with Content-Range, 416 when the range
    /// lies past the end, the whole body (200) for a range it cannot serve (several ranges, a bad header, an
    /// If-Range that does not equal this answer's ETag). Every answer carries Accept-Ranges: bytes.
    bool servesRanges = false;

    /// A text/plain answer.
    [[nodiscard]] static FakeHttpResponse text(QByteArray body, int status = 200);
    /// An application/json answer; `json` is sent as given (it need not be valid JSON).
    [[nodiscard]] static FakeHttpResponse json(QByteArray json, int status = 200);
    [[nodiscard]] static FakeHttpResponse json(const QJsonObject &object, int status = 200);
    [[nodiscard]] static FakeHttpResponse json(const QJsonArray &array, int status = 200);
    /// Any body with the given Content-Type (none when `contentType` is empty).
    [[nodiscard]] static FakeHttpResponse bytes(
        QByteArray body, QByteArray contentType = "application/octet-stream", int status = 200);
    /// An answer with no body (e.g. 204, 401, 500).
    [[nodiscard]] static FakeHttpResponse empty(int status);
    /// A body streamed in pieces, chunked unless another framing is given.
    [[nodiscard]] static FakeHttpResponse stream(
        QList<Chunk> chunks, QByteArray contentType, Framing framing = Framing::chunked);
    /// Server-sent events: text/event-stream, chunked, one piece per entry of `events`, each sent `gap`
    /// after the previous one. Build the entries with sseEvent() and sseData().
    [[nodiscard]] static FakeHttpResponse sse(QList<QByteArray> events, std::chrono::milliseconds gap = {});
    /// No answer at all: the connection is closed once the request has been read (see
    /// `closeWithoutAnswer`).
    [[nodiscard]] static FakeHttpResponse noAnswer();
    /// A download that honours Range requests (see `servesRanges`).
    [[nodiscard]] static FakeHttpResponse bytesWithRanges(
        QByteArray body, QByteArray contentType = "application/octet-stream");

    /// Sets a header, replacing one of the same name (case-insensitive).
    [[nodiscard]] FakeHttpResponse withHeader(QByteArray name, QByteArray value) const;
    [[nodiscard]] FakeHttpResponse withReason(QByteArray reason) const;
    [[nodiscard]] FakeHttpResponse withFraming(Framing framing) const;
    [[nodiscard]] FakeHttpResponse withHeaderDelay(std::chrono::milliseconds delay) const;
    [[nodiscard]] FakeHttpResponse withStallAfterChunks(int count) const;
    [[nodiscard]] FakeHttpResponse withDropAfterChunks(int count) const;
    [[nodiscard]] FakeHttpResponse withDropAfterBytes(qsizetype count) const;
    [[nodiscard]] FakeHttpResponse withConnectionClose() const;
    /// Splits the body into pieces of `size` bytes, each sent `delay` after the previous one.
    [[nodiscard]] FakeHttpResponse withChunkSize(qsizetype size, std::chrono::milliseconds delay = {}) const;

    /// The whole body: every piece joined.
    [[nodiscard]] QByteArray body() const;
    /// The value of the header `name` (case-insensitive); empty when absent.
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

/// One server-sent event with an event name: "event: <event>\ndata: <line>\n...\n\n" (a data line per line).
[[nodiscard]] QByteArray sseEvent(QByteArrayView event, QByteArrayView data);
/// One unnamed server-sent event: "data: <line>\n...\n\n".
[[nodiscard]] QByteArray sseData(QByteArrayView data);
