#pragma once

#include "support/FakeHttpResponse.h"
#include "support/RecordedRequest.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <utility>
#include <variant>

/// @brief A scripted route of FakeHttpServer: which requests it takes and the answers it gives.
///
/// Created by FakeHttpServer::on(), onPrefix() or onRegex(), configured by chaining:
/// @code
///   server.on("GET", u"/v1/models"_s).withQueryItem(u"limit"_s, u"10"_s).reply(FakeHttpResponse::json(list));
/// @endcode
/// Each matching request takes the next queued answer; the last one repeats, unless the route is once():
/// then, when every answer has been given, the route stops matching and requests fall through to older routes.
/// A route with no answer queued answers 200 with an empty body.
class FakeHttpRoute {
public:
    /// Computes an answer from the request (echoing it, counting calls, failing the third time...).
    using Handler = std::function<FakeHttpResponse(const RecordedRequest &)>;

    enum class PathMatch { exact, prefix, regex };

    FakeHttpRoute(QByteArray method, PathMatch match, QString path, QRegularExpression pattern);
    FakeHttpRoute(const FakeHttpRoute &) = delete;
    FakeHttpRoute &operator=(const FakeHttpRoute &) = delete;

    /// Queues an answer.
    FakeHttpRoute &reply(FakeHttpResponse response);
    /// Queues a handler; it is called for each request that reaches it.
    FakeHttpRoute &reply(Handler handler);
    /// Queues FakeHttpResponse::bytesWithRanges(body).
    FakeHttpRoute &serveBytesWithRanges(QByteArray body);
    /// Makes each queued answer serve one request only.
    FakeHttpRoute &once();
    /// Takes only requests whose query has `key` with this (decoded) value; calls add up.
    FakeHttpRoute &withQueryItem(QString key, QString value);

    /// How many requests this route has answered.
    [[nodiscard]] int hits() const { return m_hits; }
    /// True when the route is once() and has given every answer.
    [[nodiscard]] bool exhausted() const;

    [[nodiscard]] bool matches(const RecordedRequest &request) const;
    /// The answer for a matching request; advances the queue.
    [[nodiscard]] FakeHttpResponse take(const RecordedRequest &request);

private:
    QByteArray m_method; // "*" takes every method
    PathMatch m_match;
    QString m_path;
    QRegularExpression m_pattern;
    QList<std::pair<QString, QString>> m_queryItems;
    QList<std::variant<FakeHttpResponse, Handler>> m_answers;
    qsizetype m_next = 0;
    bool m_once = false;
    int m_hits = 0;
};
