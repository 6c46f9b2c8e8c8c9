// A local stand-in for Linear's GraphQL endpoint, and the account backend's "linear-oauth"
// function laid over a FakeAccountBackend.
#pragma once

#include "support/FakeAccountBackend.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <functional>

using namespace Qt::StringLiterals;

/// @brief "/graphql" answering by operation name (the word after "query"/"mutation"), recording
/// every body. An operation without an answer gets {"data":{}}.
class FakeLinear {
public:
    using Answer = std::function<FakeHttpResponse(const QJsonObject &body)>;

    FakeHttpServer server;
    /// Scripted answers in order per operation; the last one repeats.
    QHash<QString, QList<Answer>> answers;
    QHash<QString, int> calls;
    /// Asked before the answers; a response it gives is sent instead (a refused credential, say).
    std::function<std::optional<FakeHttpResponse>(const RecordedRequest &)> gate;

    bool start()
    {
        if (!server.start())
            return false;
        server.on("POST", u"/graphql"_s).reply([this](const RecordedRequest &request) {
            if (gate) {
                if (std::optional<FakeHttpResponse> answer = gate(request))
                    return *answer;
            }
            const QJsonObject body = request.json().object();
            const QString name = operationName(body.value(u"query"_s).toString());
            const int index = calls[name]++;
            const QList<Answer> &scripted = answers[name];
            if (scripted.isEmpty())
                return FakeHttpResponse::json(R"({"data":{}})"_ba);
            return scripted.at(std::min<qsizetype>(index, scripted.size() - 1))(body);
        });
        return true;
    }

    /// Answers `operation` with `data` (as {"data": data}).
    void onData(const QString &operation, const QJsonObject &data)
    {
        answers[operation] = { [data](const QJsonObject &) {
            return FakeHttpResponse::json(QJsonObject { { u"data"_s, data } });
        } };
    }
    void on(const QString &operation, QList<Answer> scripted) { answers[operation] = std::move(scripted); }

    static Answer json(QByteArray body, int status = 200)
    {
        return [body, status](const QJsonObject &) { return FakeHttpResponse::json(body, status); };
    }
    static Answer data(QJsonObject object)
    {
        return [object](const QJsonObject &) { return FakeHttpResponse::json(QJsonObject { { u"data"_s, object } }); };
    }
    /// The connection closes right after the headers.
    static Answer drop()
    {
        return [](const QJsonObject &) {
            FakeHttpResponse response = FakeHttpResponse::json(R"({"data":{}})"_ba);
            response.dropAfterBytes = 0;
            return response;
        };
    }

    [[nodiscard]] static QString operationName(const QString &query)
    {
        const QStringList words = query.split(QRegularExpression(u"[\\s({]+"_s), Qt::SkipEmptyParts);
        return words.size() >= 2 ? words.at(1) : QString();
    }
    /// The recorded GraphQL bodies, in order.
    [[nodiscard]] QList<QJsonObject> bodies() const
    {
        QList<QJsonObject> sent;
        for (const RecordedRequest &request : server.requests())
            sent.append(request.json().object());
        return sent;
    }
    [[nodiscard]] QStringList operations() const
    {
        QStringList names;
        for (const QJsonObject &body : bodies())
            names.append(operationName(body.value(u"query"_s).toString()));
        return names;
    }
};

/// @brief The "linear-oauth" function on a FakeAccountBackend: refresh, start and poll, each
/// scripted by the test; every call must carry the publishable key and an accepted session.
class FakeLinearOAuth {
public:
    using Reply = std::function<FakeHttpResponse(const RecordedRequest &)>;
    static constexpr QStringView path = u"/functions/v1/linear-oauth";

    explicit FakeLinearOAuth(FakeAccountBackend &backend)
        : m_backend(backend)
    {
        backend.server().on("*", path.toString()).reply([this](const RecordedRequest &request) {
            if (request.header("apikey") != FakeAccountBackend::publishableKey().toUtf8() || !m_backend.bearerUser(request))
                return FakeHttpResponse::json(R"({"error":"unauthorized"})"_ba, 401);
            if (request.method == "POST" && request.query.hasQueryItem(u"refresh"_s)) {
                ++refreshes;
                return refresh ? refresh(request) : FakeHttpResponse::json(R"({"error":"invalid_grant"})"_ba, 400);
            }
            if (request.method == "POST")
                return start ? start(request) : FakeHttpResponse::empty(500);
            ++polls;
            if (pollAnswers.isEmpty())
                return FakeHttpResponse::json(R"({"status":"pending"})"_ba);
            const qsizetype index = std::min<qsizetype>(polls - 1, pollAnswers.size() - 1);
            return pollAnswers.at(index)(request);
        });
    }

    Reply refresh;
    Reply start;
    QList<Reply> pollAnswers;
    int refreshes = 0;
    int polls = 0;

    static Reply json(QByteArray body, int status = 200)
    {
        return [body, status](const RecordedRequest &) { return FakeHttpResponse::json(body, status); };
    }

private:
    FakeAccountBackend &m_backend;
};
