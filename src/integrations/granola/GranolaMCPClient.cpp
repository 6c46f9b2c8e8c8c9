#include "integrations/granola/GranolaMCPClient.h"

#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/text/ForeignText.h"
#include "integrations/granola/GranolaTokenStore.h"
#include "models/Transport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QUuid>

Q_LOGGING_CATEGORY(lcGranola, "tamsorvell.pravel.Granola")

using namespace Qt::StringLiterals;

namespace GranolaMCPClient {

namespace {

QString granolaDescription(MCPError::Kind kind, int status, const QString &message)
{
    switch (kind) {
    case MCPError::Kind::http:
        return u"Granola request failed ("_s + QString::number(status) + u"): "_s + message;
    case MCPError::Kind::rpc:
        return u"Granola couldn't complete the meeting request: "_s + message;
    case MCPError::Kind::notConnected:
        return u"Connect your Granola account in Settings \u25B8 Integrations first."_s;
    case MCPError::Kind::unauthorized:
        return u"Granola authorization has expired. Reconnect Granola in Settings \u25B8 Integrations."_s;
    case MCPError::Kind::forbidden:
        return u"Your Granola account or workspace does not allow that meeting tool."_s;
    case MCPError::Kind::rateLimited:
        return u"Granola is rate-limiting meeting requests. Try again in a moment."_s;
    case MCPError::Kind::malformedResponse:
        return u"Granola returned an unexpected MCP response."_s;
    case MCPError::Kind::noMeetingTools:
        return u"Granola connected, but did not make any meeting tools available to this account. Check the active workspace and its MCP access settings."_s;
    }
    return {};
}

MCPError malformed()
{
    return MCPError::of(MCPError::Kind::malformedResponse);
}

QString freshID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString prettyJSON(const QJsonValue &value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}

struct Session {
    std::optional<QByteArray> id;
    KeychainStore::GranolaAccount account;
};

struct Exchange {
    std::optional<QJsonObject> reply;
    std::optional<QByteArray> sessionID;
};

QCoro::Task<Exchange> post(QJsonObject message, KeychainStore::GranolaAccount account,
    std::optional<QByteArray> sessionID, bool expectsReply, std::stop_token stop)
{
    HttpRequest request = HttpRequest::make(endpoint(), "POST", QJsonDocument(message).toJson(QJsonDocument::Compact));
    request.setHeader("Authorization", "Bearer " + account.accessToken.toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json, text/event-stream");
    request.setHeader("MCP-Protocol-Version", QByteArray(protocolVersion.data(), protocolVersion.size()));
    request.setHeader("User-Agent", "Quorvel");
    if (sessionID)
        request.setHeader("MCP-Session-Id", *sessionID);
    HttpReply answer;
    try {
        answer = co_await Transport::data(std::move(request), stop);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &failure) {
        throw MCPError::http(0, QString::fromUtf8(failure.what()));
    }
    Exchange exchange;
    const QByteArray returnedID = answer.response.header("MCP-Session-Id");
    exchange.sessionID = returnedID.isEmpty() ? sessionID : std::optional(returnedID);
    const int status = answer.response.status;
    if (!answer.response.isSuccess()) {
        if (status == 429)
            throw MCPError::of(MCPError::Kind::rateLimited);
        if (status == 403)
            throw MCPError::of(MCPError::Kind::forbidden);
        if (status == 401)
            throw MCPError::of(MCPError::Kind::unauthorized);
        QString text = statusPhrase(status);
        if (const std::optional<QJsonObject> body = parseObject(answer.body)) {
            if (const QJsonValue top = body->value("message"_L1); top.isString())
                text = ForeignText::bounded(top.toString());
            else if (const std::optional<QString> rpc = rpcErrorMessage(*body))
                text = *rpc;
        }
        throw MCPError::http(status, text);
    }
    if (!expectsReply || answer.body.isEmpty())
        co_return exchange;
    const QByteArray contentType = answer.response.header("Content-Type").toLower();
    exchange.reply = contentType.contains("text/event-stream") ? eventStreamPayload(answer.body) : parseObject(answer.body);
    if (!exchange.reply)
        throw malformed();
    co_return exchange;
}

QCoro::Task<Session> startSession(KeychainStore::GranolaAccount account, std::stop_token stop)
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = u"1.0"_s;
    const QJsonObject initialize {
        { u"jsonrpc"_s, u"2.0"_s },
        { u"id"_s, freshID() },
        { u"method"_s, u"initialize"_s },
        { u"params"_s,
            QJsonObject { { u"protocolVersion"_s, QString(protocolVersion) }, { u"capabilities"_s, QJsonObject() },
                { u"clientInfo"_s, QJsonObject { { u"name"_s, u"Quorvel"_s }, { u"version"_s, version } } } } },
    };
    const Exchange opened = co_await post(initialize, account, std::nullopt, true, stop);
    if (!opened.reply || !opened.reply->value("result"_L1).isObject()) {
        if (opened.reply) {
            if (const std::optional<QString> message = rpcErrorMessage(*opened.reply))
                throw MCPError::rpc(*message);
        }
        throw malformed();
    }
    const QJsonObject initialized { { u"jsonrpc"_s, u"2.0"_s }, { u"method"_s, u"notifications/initialized"_s } };
    (void)co_await post(initialized, account, opened.sessionID, false, stop);
    co_return Session { opened.sessionID, account };
}

QCoro::Task<QList<ToolDefinition>> listTools(Session session, std::stop_token stop)
{
    QList<ToolDefinition> definitions;
    QJsonObject params;
    QSet<QString> cursors;
    for (int page = 0;; ++page) {
        // A server that never stops paging, or pages in a circle, gives no usable list.
        if (page >= maxToolPages)
            throw malformed();
        const QJsonObject request { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, freshID() }, { u"method"_s, u"tools/list"_s },
            { u"params"_s, params } };
        const Exchange exchange = co_await post(request, session.account, session.id, true, stop);
        if (!exchange.reply)
            throw malformed();
        if (const std::optional<QString> message = rpcErrorMessage(*exchange.reply))
            throw MCPError::rpc(*message);
        const QJsonValue result = exchange.reply->value("result"_L1);
        if (!result.isObject() || result.toObject().isEmpty() || !result.toObject().value("tools"_L1).isArray())
            throw malformed();
        const QJsonArray tools = result.toObject().value("tools"_L1).toArray();
        for (const QJsonValue &tool : tools) {
            if (!tool.isObject())
                throw malformed();
        }
        for (const QJsonValue &tool : tools) {
            if (std::optional<ToolDefinition> definition = toolDefinition(tool.toObject()))
                definitions.append(std::move(*definition));
        }
        const QJsonValue next = result.toObject().value("nextCursor"_L1);
        const QString cursor = next.isString() ? next.toString().trimmed() : QString();
        if (cursor.isEmpty())
            co_return definitions;
        if (cursors.contains(cursor))
            throw malformed();
        cursors.insert(cursor);
        params = QJsonObject { { u"cursor"_s, cursor } };
    }
}

QCoro::Task<QJsonObject> sendToolCall(Session session, QString name, QJsonObject arguments, std::stop_token stop)
{
    const QJsonObject request { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, freshID() }, { u"method"_s, u"tools/call"_s },
        { u"params"_s, QJsonObject { { u"name"_s, name }, { u"arguments"_s, arguments } } } };
    const Exchange exchange = co_await post(request, session.account, session.id, true, stop);
    if (!exchange.reply)
        throw malformed();
    if (const std::optional<QString> message = rpcErrorMessage(*exchange.reply))
        throw MCPError::rpc(*message);
    co_return *exchange.reply;
}

template <typename T> using Work = std::function<QCoro::Task<T>(Session, std::stop_token)>;

/// The account, a session and the work; one renewal and one retry after a 401.
template <typename T> QCoro::Task<T> authorized(Work<T> work, std::stop_token stop)
{
    try {
        GranolaTokenStore &tokens = GranolaTokenStore::shared();
        const KeychainStore::GranolaAccount account = co_await tokens.currentAccount();
        std::optional<QString> rejected;
        try {
            Session session = co_await startSession(account, stop);
            T value = co_await work(std::move(session), stop);
            co_return value;
        } catch (const MCPError &error) {
            if (error.kind() != MCPError::Kind::unauthorized)
                throw;
            rejected = account.accessToken;
        }
        const KeychainStore::GranolaAccount renewed = co_await tokens.currentAccount(rejected);
        Session session = co_await startSession(renewed, stop);
        T value = co_await work(std::move(session), stop);
        co_return value;
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &failure) {
        qCCritical(lcGranola, "Granola MCP request failed: %s", failure.what());
        throw;
    }
}

} // namespace

QUrl endpoint()
{
    return Endpoints::shared().granola;
}

MCPError::MCPError(Kind kind, int status, QString description)
    : m_kind(kind)
    , m_status(status)
    , m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}

MCPError MCPError::http(int status, const QString &message)
{
    return MCPError(Kind::http, status, granolaDescription(Kind::http, status, message));
}

MCPError MCPError::rpc(const QString &message)
{
    return MCPError(Kind::rpc, 0, granolaDescription(Kind::rpc, 0, message));
}

MCPError MCPError::of(Kind kind)
{
    return MCPError(kind, 0, granolaDescription(kind, 0, {}));
}

QJsonObject ToolDefinition::toJson() const
{
    QJsonObject object { { u"name"_s, name }, { u"inputSchemaJSON"_s, QString::fromLatin1(inputSchemaJSON.toBase64()) } };
    if (description)
        object.insert(u"description"_s, *description);
    return object;
}

std::optional<ToolDefinition> ToolDefinition::fromJson(const QJsonObject &object)
{
    const QJsonValue name = object.value("name"_L1);
    const QJsonValue schema = object.value("inputSchemaJSON"_L1);
    const QJsonValue description = object.value("description"_L1);
    if (!name.isString() || !schema.isString() || (!description.isUndefined() && !description.isString()))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(schema.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    ToolDefinition definition { name.toString(), std::nullopt, *decoded };
    if (description.isString())
        definition.description = description.toString();
    return definition;
}

QByteArray encodeDefinitions(const QList<ToolDefinition> &definitions)
{
    QJsonArray array;
    for (const ToolDefinition &definition : definitions)
        array.append(definition.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ToolDefinition>> decodeDefinitions(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<ToolDefinition> definitions;
    for (const QJsonValue &value : document.array()) {
        std::optional<ToolDefinition> definition = value.isObject() ? ToolDefinition::fromJson(value.toObject()) : std::nullopt;
        if (!definition)
            return std::nullopt;
        definitions.append(std::move(*definition));
    }
    return definitions;
}

std::optional<QJsonObject> eventStreamPayload(const QByteArray &body)
{
    if (!QUtf8StringView(body).isValidUtf8())
        return std::nullopt;
    QByteArray text = body;
    text.replace("\r\n", "\n");
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf("\n\n", start);
        if (end < 0)
            end = text.size();
        QByteArrayView event = QByteArrayView(text).sliced(start, end - start);
        // A lone carriage return also ends a line.
        QByteArray unified;
        if (event.contains('\r')) {
            unified = event.toByteArray();
            unified.replace('\r', '\n');
            event = unified;
        }
        QByteArray joined;
        bool any = false;
        qsizetype lineStart = 0;
        while (lineStart < event.size()) {
            qsizetype lineEnd = event.indexOf('\n', lineStart);
            if (lineEnd < 0)
                lineEnd = event.size();
            QByteArrayView line = event.sliced(lineStart, lineEnd - lineStart);
            if (line.startsWith("data:")) {
                line = line.sliced(5);
                while (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t'))
                    line = line.sliced(1);
                while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t'))
                    line.chop(1);
                if (any)
                    joined += '\n';
                joined += line;
                any = true;
            }
            lineStart = lineEnd + 1;
        }
        if (!joined.isEmpty()) {
            if (std::optional<QJsonObject> object = parseObject(joined))
                return object;
        }
        start = end + 2;
    }
    return std::nullopt;
}

std::optional<QString> rpcErrorMessage(const QJsonObject &reply)
{
    const QJsonValue error = reply.value("error"_L1);
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value("message"_L1);
    return message.isString() ? ForeignText::bounded(message.toString()) : u"Unknown MCP error"_s;
}

std::optional<ToolDefinition> toolDefinition(const QJsonObject &tool)
{
    const QJsonValue name = tool.value("name"_L1);
    if (!name.isString() || name.toString().isEmpty())
        return std::nullopt;
    QJsonObject schema { { u"type"_s, u"object"_s }, { u"properties"_s, QJsonObject() } };
    if (const QJsonValue camel = tool.value("inputSchema"_L1); camel.isObject())
        schema = camel.toObject();
    else if (const QJsonValue snake = tool.value("input_schema"_L1); snake.isObject())
        schema = snake.toObject();
    ToolDefinition definition { name.toString(), std::nullopt, QJsonDocument(schema).toJson(QJsonDocument::Compact) };
    if (const QJsonValue description = tool.value("description"_L1); description.isString()) {
        const QString trimmed = description.toString().trimmed();
        if (!trimmed.isEmpty())
            definition.description = trimmed;
    }
    return definition;
}

ToolResult resultText(const QJsonObject &reply)
{
    const QJsonValue resultValue = reply.value("result"_L1);
    if (!resultValue.isObject())
        throw malformed();
    const QJsonObject result = resultValue.toObject();
    ToolResult out;
    const QJsonValue flag = result.value("isError"_L1);
    out.isError = flag.isBool() && flag.toBool();
    QStringList parts;
    const QJsonValue content = result.value("content"_L1);
    if (content.isArray()) {
        for (const QJsonValue &item : content.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject object = item.toObject();
            if (object.value("type"_L1).toString() == u"text"_s && object.value("text"_L1).isString())
                parts.append(object.value("text"_L1).toString());
            else
                parts.append(prettyJSON(object));
        }
    }
    if (parts.isEmpty()) {
        const QJsonValue structured = result.value("structuredContent"_L1);
        if (structured.isObject() || structured.isArray())
            parts.append(prettyJSON(structured));
    }
    if (parts.isEmpty())
        throw malformed();
    out.text = parts.join(u"\n\n"_s);
    return out;
}

QString statusPhrase(int status)
{
    switch (status) {
    case 200: return u"no error"_s;
    case 201: return u"created"_s;
    case 202: return u"accepted"_s;
    case 204: return u"no content"_s;
    case 400: return u"bad request"_s;
    case 401: return u"unauthorized"_s;
    case 403: return u"forbidden"_s;
    case 404: return u"not found"_s;
    case 405: return u"method not allowed"_s;
    case 406: return u"unacceptable"_s;
    case 408: return u"request timed out"_s;
    case 409: return u"conflict"_s;
    case 410: return u"no longer exists"_s;
    case 413: return u"request too large"_s;
    case 415: return u"unsupported media type"_s;
    case 422: return u"unprocessable entity"_s;
    case 429: return u"too many requests"_s;
    case 500: return u"internal server error"_s;
    case 501: return u"unimplemented"_s;
    case 502: return u"bad gateway"_s;
    case 503: return u"service unavailable"_s;
    case 504: return u"gateway timed out"_s;
    default: break;
    }
    if (status >= 200 && status < 300)
        return u"success"_s;
    if (status >= 300 && status < 400)
        return u"redirected"_s;
    if (status >= 400 && status < 500)
        return u"client error"_s;
    if (status >= 500 && status < 600)
        return u"server error"_s;
    return u"unknown error"_s;
}

QCoro::Task<QList<ToolDefinition>> validate(std::stop_token stop)
{
    Work<QList<ToolDefinition>> work = [](Session session, std::stop_token token) {
        return listTools(std::move(session), std::move(token));
    };
    co_return co_await authorized<QList<ToolDefinition>>(std::move(work), std::move(stop));
}

QCoro::Task<ToolResult> callTool(QString name, QJsonObject arguments, std::stop_token stop)
{
    Work<ToolResult> work = [name, arguments](Session session, std::stop_token token) -> QCoro::Task<ToolResult> {
        const QJsonObject reply = co_await sendToolCall(std::move(session), name, arguments, std::move(token));
        co_return resultText(reply);
    };
    co_return co_await authorized<ToolResult>(std::move(work), std::move(stop));
}

} // namespace GranolaMCPClient
