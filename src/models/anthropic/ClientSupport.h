// Small helpers shared by the streaming clients of this folder.
#pragma once

#include "models/HttpTypes.h"

#include <QtCore/QByteArray>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

namespace AnthropicClient {

/// Whether the head is an HTTP answer (a status line was read).
[[nodiscard]] inline bool isHTTP(const HttpResponse &response)
{
    return response.status > 0;
}

/// The status as the error cases carry it: -1 for an answer that is not HTTP.
[[nodiscard]] inline int reportedStatus(const HttpResponse &response)
{
    return isHTTP(response) ? response.status : -1;
}

/// The body's text when it is valid UTF-8, else empty.
[[nodiscard]] QString utf8OrEmpty(const QByteArray &body);

/// Reads the rest of a streamed body, lines joined with "\n" (at most Transport::maxLineBytes,
/// else TransportError::Code::tooLarge). Throws what reading throws.
QCoro::Task<QByteArray> readWholeBody(QCoro::AsyncGenerator<QByteArray> &lines);

} // namespace AnthropicClient
