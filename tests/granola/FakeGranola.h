// A local Granola for the tests: the meeting server on "/mcp" (JSON-RPC over HTTP, plain JSON or
// event-stream replies, session ids, tool pages), the OAuth documents, registration, the
// authorize page that sends the browser back to the loopback redirect, and the token endpoint.
#pragma once

#include "support/FakeHttpServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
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

/// @brief The meeting server's answers, by method, as a Streamable HTTP server gives them: the
/// version it chose and its capabilities in the initialize result, a fresh session per initialize
/// that later requests must name and DELETE ends, the chosen version checked on every later
/// request, and (in an event stream) notifications and requests of its own before the response.
struct MeetingServer {
    /// Pages of tools; page i is answered for cursor "c<i>" (the first for no cursor).
    QList<QJsonArray> pages { QJsonArray { toolObject(u"list_meetings"_s, u"List meetings."_s), toolObject(u"get_meetings"_s) } };
    /// Answer the JSON-RPC replies as event streams (each opening with a log message).
    bool eventStream = false;
    /// Hand out a session id ("session-<n>") with each initialize reply.
    bool handsOutSessions = true;
    /// The versions the server speaks, preferred first: it keeps the client's when it speaks it.
    QStringList versions { u"2025-06-18"_s, u"2025-03-26"_s };
    /// The status of DELETE /mcp (405: the server does not let clients end sessions).
    int deleteStatus = 200;
    /// Sent before each tools/call response, in an event stream. A message with an id is a request
    /// of the server: the stream waits until the client has answered it.
    QList<QJsonObject> beforeCallResponse;
    /// Tokens the server takes.
    QSet<QByteArray> acceptedTokens { "Bearer access-1" };
    /// The result object of tools/call.
    QJsonObject callResult { { u"content"_s, QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u"Standup notes"_s } } } } };
    /// Overrides the answer to a method (after the token and session checks).
    QHash<QString, FakeHttpResponse> scripted;

    /// Sessions open now, the version each chose, and every session handed out.
    QHash<QByteArray, QString> live;
    int sessionsOpened = 0;
    /// The answers the client posted to the server's requests.
    QList<QJsonObject> answers;
    FakeHttpServer *server = nullptr;

    static FakeHttpResponse rpcError(int status, int code, const char *message)
    {
        return FakeHttpResponse::json(QJsonObject { { u"jsonrpc"_s, u"2.0"_s },
                                          { u"error"_s, QJsonObject { { u"code"_s, code }, { u"message"_s, QString::fromLatin1(message) } } } },
            status);
    }

    FakeHttpResponse reply(const QJsonObject &message, const QJsonObject &result, const QList<QJsonObject> &before = {}) const
    {
        const QJsonObject body { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, message.value(u"id"_s) }, { u"result"_s, result } };
        if (!eventStream && before.isEmpty())
            return FakeHttpResponse::json(body);
        // A streaming server logs as it works: every stream opens with a log message.
        const QJsonObject log { { u"jsonrpc"_s, u"2.0"_s }, { u"method"_s, u"notifications/message"_s },
            { u"params"_s, QJsonObject { { u"level"_s, u"debug"_s }, { u"data"_s, message.value(u"method"_s) } } } };
        QList<QByteArray> events { ": keep-alive\n\n", "data: " + QJsonDocument(log).toJson(QJsonDocument::Compact) + "\n\n" };
        int awaited = -1;
        for (const QJsonObject &sent : before) {
            events.append("event: message\ndata: " + QJsonDocument(sent).toJson(QJsonDocument::Compact) + "\n\n");
            if (sent.contains(u"id"_s) && sent.contains(u"method"_s))
                awaited = int(events.size());
        }
        events.append("event: message\ndata: " + QJsonDocument(body).toJson(QJsonDocument::Compact) + "\n\n");
        FakeHttpResponse response = FakeHttpResponse::sse(events);
        return awaited < 0 ? response : response.withStallAfterChunks(awaited);
    }

    FakeHttpResponse answer(const RecordedRequest &request)
    {
        if (!acceptedTokens.contains(request.header("Authorization")))
            return FakeHttpResponse::json(R"({"error":"invalid_token"})", 401);
        const QByteArray session = request.header("MCP-Session-Id");
        if (request.method == "DELETE") {
            if (deleteStatus >= 200 && deleteStatus < 300)
                live.remove(session);
            return FakeHttpResponse::empty(deleteStatus);
        }
        const QJsonObject message = request.json().object();
        const QString method = message.value(u"method"_s).toString();
        if (method == u"initialize"_s) {
            const QString asked = message.value(u"params"_s).toObject().value(u"protocolVersion"_s).toString();
            const QString chosen = versions.contains(asked) ? asked : versions.value(0);
            FakeHttpResponse response = reply(message,
                QJsonObject { { u"protocolVersion"_s, chosen },
                    { u"capabilities"_s, QJsonObject { { u"tools"_s, QJsonObject { { u"listChanged"_s, false } } }, { u"logging"_s, QJsonObject() } } },
                    { u"serverInfo"_s, QJsonObject { { u"name"_s, u"granola-meetings"_s }, { u"version"_s, u"1.4.0"_s } } } });
            QString &opened = live[handsOutSessions ? "session-" + QByteArray::number(++sessionsOpened) : QByteArray()];
            opened = chosen;
            if (handsOutSessions)
                response = response.withHeader("MCP-Session-Id", "session-" + QByteArray::number(sessionsOpened));
            return response;
        }
        if (handsOutSessions && session.isEmpty())
            return rpcError(400, -32000, "Bad Request: Mcp-Session-Id header is required");
        if (!live.contains(session))
            return rpcError(404, -32001, "Session not found");
        if (QString::fromUtf8(request.header("MCP-Protocol-Version")) != live.value(session))
            return rpcError(400, -32000, "Bad Request: Unsupported protocol version");
        if (!message.contains(u"method"_s)) {
            // The client's answer to a request of the server: the waiting stream goes on.
            answers.append(message);
            if (server)
                QTimer::singleShot(0, server, [target = server] { target->releaseStalled(); });
            return FakeHttpResponse::empty(202);
        }
        if (scripted.contains(method))
            return scripted.value(method);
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
            return reply(message, callResult, beforeCallResponse);
        return rpcError(200, -32601, "Method not found");
    }

    void install(FakeHttpServer &onto)
    {
        server = &onto;
        onto.on("*", u"/mcp"_s).reply([this](const RecordedRequest &request) { return answer(request); });
    }
};

/// The JSON-RPC methods of the recorded requests to "/mcp", in order; "DELETE" for a session's
/// end and "answer" for the client's answer to a request of the server.
inline QStringList methodsOf(const QList<RecordedRequest> &requests)
{
    QStringList methods;
    for (const RecordedRequest &request : requests) {
        if (request.path != u"/mcp"_s)
            continue;
        const QJsonObject message = request.json().object();
        if (request.method == "DELETE")
            methods.append(u"DELETE"_s);
        else if (!message.contains(u"method"_s))
            methods.append(u"answer"_s);
        else
            methods.append(message.value(u"method"_s).toString());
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
