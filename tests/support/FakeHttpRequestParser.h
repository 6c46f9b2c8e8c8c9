#pragma once

#include "support/RecordedRequest.h"

#include <QByteArray>

/// Reads one HTTP/1.x request from the front of a connection's buffer. Strict where leniency lets a
/// malformed request through (both Content-Length and Transfer-Encoding, folded headers, a bad chunk size);
/// sizes are capped so garbage cannot make the buffer grow without end.
namespace FakeHttpRequestParser {

inline constexpr qsizetype maxHeadBytes = 64 * 1024;
inline constexpr qsizetype maxBodyBytes = 64 * 1024 * 1024;

struct Result {
    enum class Status { needMore, complete, malformed };
    Status status = Status::needMore;
    qsizetype consumed = 0; ///< bytes of the buffer the request took (complete only)
    RecordedRequest request; ///< method, target, path, query, version, headers, body (complete only)
    QByteArray error; ///< why it is malformed, for the 400 body
};

[[nodiscard]] Result parse(const QByteArray &buffer);

/// True when the request asks to keep its connection open (HTTP/1.1 without "Connection: close").
[[nodiscard]] bool wantsKeepAlive(const RecordedRequest &request);

} // namespace FakeHttpRequestParser
