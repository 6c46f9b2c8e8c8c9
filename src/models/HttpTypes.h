// Requests and responses of the HTTP send layer.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

#include <QCoroAsyncGenerator>

#include <chrono>
#include <optional>
#include <utility>

/// @brief One HTTP request: address, headers and time-out on the QNetworkRequest, with the method
/// and body beside it.
struct HttpRequest {
    /// The usual time-out of a request: how long the transfer may go without any progress.
    static constexpr std::chrono::milliseconds defaultTimeout { std::chrono::seconds(60) };
    /// The usual bound of a whole answer's body.
    static constexpr qint64 defaultMaxBodyBytes = 32 * 1024 * 1024;
    /// The shortest overall deadline of a whole read when none is given.
    static constexpr std::chrono::milliseconds defaultDeadline { std::chrono::minutes(2) };

    QNetworkRequest request;
    /// Empty counts as "GET".
    QByteArray method = "GET";
    QByteArray body;
    /// The most of the answer's body a whole read takes: an answer that announces more, or sends
    /// more, is aborted as it arrives and ends with TransportError::Code::tooLarge. Streams read
    /// line by line have their own bound.
    qint64 maxBodyBytes = defaultMaxBodyBytes;
    /// How long a whole read may take from send to its body's last byte, however steadily bytes
    /// come (the time-out on `request` only bounds silence); it then ends with
    /// TransportError::Code::timedOut. None: twice the silence time-out, and at least
    /// `defaultDeadline`. A stream read line by line keeps this deadline only when it is set (from
    /// send to its body's last byte, however slowly its reader reads); none: no overall deadline.
    std::optional<std::chrono::milliseconds> deadline;

    /// A request to `url` with the default time-out.
    [[nodiscard]] static HttpRequest make(QUrl url, QByteArray method = "GET", QByteArray body = {});

    /// The deadline a whole read keeps when none is set: twice the silence time-out, and at least
    /// `defaultDeadline`.
    [[nodiscard]] std::chrono::milliseconds usualDeadline() const;

    [[nodiscard]] QUrl url() const { return request.url(); }
    void setHeader(const QByteArray &name, const QByteArray &value) { request.setRawHeader(name, value); }
};

/// @brief The status line and headers of an answer. Any status is an answer, not an error.
struct HttpResponse {
    int status = 0;
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;

    /// Status 200 to 299.
    [[nodiscard]] bool isSuccess() const { return status >= 200 && status < 300; }
    /// The header's value (case-insensitive name); empty when absent.
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

/// @brief A whole answer: its body and its head.
struct HttpReply {
    QByteArray body;
    HttpResponse response;
};

/// @brief An answer whose body is read as it arrives.
///
/// `lines` yields the body's lines without their line break ("\n" or "\r\n"); a last line without
/// one is yielded too. It throws TransportError when the connection fails while the body is read,
/// and CancelledError when the token given to the opening call is stopped. Destroying the
/// generator, or no longer iterating it and dropping it, aborts the transfer.
struct ByteStream {
    HttpResponse response;
    QCoro::AsyncGenerator<QByteArray> lines;
};
