#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <utility>

/// @brief One request as FakeHttpServer received it, kept for the test to inspect.
struct RecordedRequest {
    QByteArray method; ///< as sent, e.g. "GET"
    QByteArray target; ///< the request target as sent: percent-encoded path and query
    QString path; ///< the path, percent-decoded, without the query
    QUrlQuery query; ///< the query; read values with QUrl::FullyDecoded to get them decoded
    QByteArray version; ///< "HTTP/1.1" or "HTTP/1.0"
    QList<std::pair<QByteArray, QByteArray>> headers; ///< in the order sent, names spelled as sent
    QByteArray body; ///< the whole body, de-chunked when it came with Transfer-Encoding: chunked
    int connectionId = -1; ///< the TCP connection that carried it; equal ids mean a reused connection
    bool matched = false; ///< false when no route matched and the server answered 404

    /// The value of the header `name` (case-insensitive); several values are joined with ", ";
    /// empty when the header is absent.
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
    /// Each value of the header `name`, in the order sent.
    [[nodiscard]] QList<QByteArray> headerValues(QByteArrayView name) const;
    /// The body parsed as JSON; a null document when it is not JSON.
    [[nodiscard]] QJsonDocument json() const;
};
