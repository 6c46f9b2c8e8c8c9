// A local Granola for the tests: the meeting server on "/mcp" (JSON-RPC over HTTP, plain JSON or
// event-stream replies, session ids, tool pages), the OAuth documents, registration, the
// authorize page that sends the browser back to the loopback redirect, and the token endpoint.
#pragma once

#include "support/FakeHttpServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <functional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FakeHttpResponse)

namespace GranolaTesting {

inline QJsonObject toolObject(const QString &name, const QString &description = {})
{
    QJsonObject tool { { u"name"_s, name },
        { u"inputSchema"_s, QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, QJsonObject { { u"q"_s, QJsonObject { { u"type"_s, u"string"_s } } } } } } } };
    if (!description.isEmpty())
        tool.insert(u"description"_s, description);
    return tool;
}

inline QList<QByteArray> sseOf(const QJsonObject &reply)
{
    return { ": keep-alive\n\n", "event: message\ndata: " + QJsonDocument(reply).toJson(QJsonDocument::Compact) + "\n\n" };
}

/// @brief The meeting server's answers, by method.
struct MeetingServer {
    /// Pages of tools; page i is answered for cursor "c<i>" (the first for no cursor).
    QList<QJsonArray> pages { QJsonArray { toolObject(u"list_meetings"_s, u"List meetings."_s), toolObject(u"get_meetings"_s) } };
    /// Answer the JSON-RPC replies as event streams.
    bool eventStream = false;
    /// The session id handed out with the initialize reply; empty: none.
    QByteArray sessionID = "session-1";
    /// Tokens the server takes.
    QSet<QByteArray> acceptedTokens { "Bearer access-1" };
    /// The result object of tools/call.
    QJsonObject callResult { { u"content"_s, QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u"Standup notes"_s } } } } };
    /// Overrides the answer to a method (after the token check).
    QHash<QString, FakeHttpResponse> scripted;

    FakeHttpResponse reply(const QJsonObject &message, const QJsonObject &result) const
    {
        const QJsonObject body { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, message.value(u"id"_s) }, { u"result"_s, result } };
        return eventStream ? FakeHttpResponse::sse(sseOf(body)) : FakeHttpResponse::json(body);
    }

    FakeHttpResponse answer(const RecordedRequest &request) const
    {
        if (!acceptedTokens.contains(request.header("Authorization")))
            return FakeHttpResponse::json(R"({"error":"invalid_token"})", 401);
        const QJsonObject message = request.json().object();
        const QString method = message.value(u"method"_s).toString();
        if (scripted.contains(method))
            return scripted.value(method);
        if (method == u"initialize"_s) {
            FakeHttpResponse response = reply(message, QJsonObject { { u"protocolVersion"_s, u"2025-06-18"_s } });
            if (!sessionID.isEmpty())
                response = response.withHeader("MCP-Session-Id", sessionID);
            return response;
        }
        if (method == u"notifications/initialized"_s)
            return FakeHttpResponse::empty(202);
        if (method == u"tools/list"_s) {
            const QString cursor = message.value(u"params"_s).toObject().value(u"cursor"_s).toString();
            const qsizetype index = cursor.isEmpty() ? 0 : cursor.mid(1).toInt();
            QJsonObject result { { u"tools"_s, pages.value(index) } };
            if (index + 1 < pages.size())
                result.insert(u"nextCursor"_s, u"c%1"_s.arg(index + 1));
            return reply(message, result);
        }
        if (method == u"tools/call"_s)
            return reply(message, callResult);
        return FakeHttpResponse::json(R"({"jsonrpc":"2.0","error":{"code":-32601,"message":"Method not found"}})");
    }

    void install(FakeHttpServer &server)
    {
        server.on("POST", u"/mcp"_s).reply([this](const RecordedRequest &request) { return answer(request); });
    }
};

/// The JSON-RPC methods of the recorded requests to "/mcp", in order.
inline QStringList methodsOf(const QList<RecordedRequest> &requests)
{
    QStringList methods;
    for (const RecordedRequest &request : requests) {
        if (request.path == u"/mcp"_s)
            methods.append(request.json().object().value(u"method"_s).toString());
    }
    return methods;
}

/// The form fields of a recorded form post, decoded.
inline QHash<QString, QString> formOf(const RecordedRequest &request)
{
    QHash<QString, QString> fields;
    const QUrlQuery query(QString::fromUtf8(request.body));
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        fields.insert(name, value);
    return fields;
}

} // namespace GranolaTesting
