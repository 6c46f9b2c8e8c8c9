/*
 * Speaks MCP, JSON-RPC over HTTP, to Granola's meeting server, to list its tools and to call one.
 * Work passes through nested layers: authorized supplies the account and retries after a 401,
 * inSession retries after a lost session, and inOneSession performs the handshake, runs the work
 * and ends the session. Each message goes through post, which reads a reply as plain JSON or as an
 * event stream until the matching response arrives. Failures surface as MCPError, whose kind
 * steers the retries, while cancellation stays a CancelledError throughout. The remaining
 * functions turn JSON into tool definitions, results and readable messages.
 */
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

#include <chrono>
#include <utility>

Q_LOGGING_CATEGORY(lcGranola, "tamsorvell.pravel.Granola")

using namespace Qt::StringLiterals;

namespace GranolaMCPClient {

namespace {

// `status` is used by the http kind alone and `message` by http and rpc; the other kinds have
// fixed sentences. For example, http with 503 and "service unavailable" gives "Granola request
// failed (503): service unavailable".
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
    case MCPError::Kind::unsupportedVersion:
        return u"Granola's meeting server uses a protocol version this version of Quorvel can't speak. Update Quorvel and try again."_s;
    }
    return {};
}

MCPError malformed()
{
    return MCPError::of(MCPError::Kind::malformedResponse);
}

/// A 404 to a request that named the session: the server no longer knows the session and did not
/// take the request, so the work may go out once more in a new session.
class SessionLost : public MCPError {
public:
    // Keeps the kind, status and text of the error it wraps, so a handler for plain MCPError sees
    // an ordinary http 404.
    explicit SessionLost(MCPError sentence)
        : MCPError(std::move(sentence))
    {
    }
};

/// A UTF-8 byte-order mark opening a body, which is no part of it.
constexpr QByteArrayView byteOrderMark { "\xEF\xBB\xBF" };

// Each request gets its own id, because roleOf finds the response by comparing ids.
QString freshID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Valid JSON that is not an object, such as an array, is refused just like a parse error.
std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Expects an array or an object; any other value would print as an empty object.
QString prettyJSON(const QJsonValue &value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}

/// Who talks to the server and how: the account, the session id once the server gave one, and the
/// protocol version (the one asked for until initialize has answered).
struct Session {
    // Empty until the server names a session, and a server may never do so. Without it requests
    // omit the session header and endSession has nothing to do.
    std::optional<QByteArray> id;
    KeychainStore::GranolaAccount account;
    QString version = QString(protocolVersion);
};

// What one post brings back. `reply` stays empty for messages that expect none; `sessionID` is the
// id the server returned or, failing that, the one sent.
struct Exchange {
    std::optional<QJsonObject> reply;
    std::optional<QByteArray> sessionID;
};

/// The most of one reply the client reads, notifications before the response included.
constexpr qsizetype maxReplyBytes = HttpRequest::defaultMaxBodyBytes;
/// How long ending a session may take; its answer does not matter.
constexpr std::chrono::seconds sessionEndTimeout { 10 };

HttpRequest mcpRequest(QByteArray method, const Session &session, QByteArray body = {})
{
    HttpRequest request = HttpRequest::make(endpoint(), method, std::move(body));
    request.setHeader("Authorization", "Bearer " + session.account.accessToken.toUtf8());
    // Accept names both formats since the server chooses between one JSON body and an event
    // stream. A DELETE has no body and needs neither header.
    if (method == "POST") {
        request.setHeader("Content-Type", "application/json");
        request.setHeader("Accept", "application/json, text/event-stream");
    }
    request.setHeader("MCP-Protocol-Version", session.version.toUtf8());
    request.setHeader("User-Agent", "Quorvel");
    if (session.id)
        request.setHeader("MCP-Session-Id", *session.id);
    return request;
}

// Status 0 marks a failure in the transport itself, as opposed to a status the server answered
// with.
MCPError transportFailure(const std::exception &failure)
{
    return MCPError::http(0, QString::fromUtf8(failure.what()));
}

/// The error of a status outside 200 to 299.
MCPError statusError(int status, const QByteArray &body)
{
    // These three have fixed sentences, so their body is not read. The unauthorized kind also
    // matters to control flow: authorized renews the token on it.
    if (status == 429)
        return MCPError::of(MCPError::Kind::rateLimited);
    if (status == 403)
        return MCPError::of(MCPError::Kind::forbidden);
    if (status == 401)
        return MCPError::of(MCPError::Kind::unauthorized);
    // The text gets more specific where the body allows: first the general phrase, then a
    // top-level "message", or else the JSON-RPC error's message. A 500 with
    // {"error":{"message":"boom"}} reads "Granola request failed (500): boom".
    QString text = statusPhrase(status);
    const QByteArray json = body.startsWith(byteOrderMark) ? body.sliced(byteOrderMark.size()) : body;
    if (const std::optional<QJsonObject> object = parseObject(json)) {
        if (const QJsonValue top = object->value("message"_L1); top.isString())
            text = ForeignText::bounded(top.toString());
        else if (const std::optional<QString> rpc = rpcErrorMessage(*object))
            text = *rpc;
    }
    return MCPError::http(status, text);
}

/// Throws the error of a status outside 200 to 299 to a request of `session`.
[[noreturn]] void throwStatusError(int status, const QByteArray &body, const Session &session)
{
    // A 404 to a request without a session id, such as initialize, stays an ordinary error,
    // because there is no session to replace.
    if (status == 404 && session.id)
        throw SessionLost(statusError(status, body));
    throw statusError(status, body);
}

/// Where a message stands to the request with `id`.
enum class Role { response, notification, serverRequest, unrelated };

Role roleOf(const QJsonObject &message, const QJsonValue &id)
{
    // "method" is tested before the id: the server numbers its own requests, and one of its ids
    // could equal ours without being the response.
    if (message.contains("method"_L1)) {
        const QJsonValue own = message.value("id"_L1);
        return own.isUndefined() || own.isNull() ? Role::notification : Role::serverRequest;
    }
    // The comparison includes the JSON type, so the string "7" does not answer the number 7. The
    // ids made here are strings and must come back as strings.
    const QJsonValue answered = message.value("id"_L1);
    if (answered == id)
        return Role::response;
    // An error the server could not tie to a request (a parse error) answers the one it was sent.
    if ((answered.isUndefined() || answered.isNull()) && message.value("error"_L1).isObject())
        return Role::response;
    return Role::unrelated;
}

// Declared ahead because the calls form a circle: post reads through responseIn, which answers the
// server through answerServer, which posts again.
QCoro::Task<Exchange> post(QJsonObject message, Session session, bool expectsReply, std::stop_token stop);

/// Answers a request of the server; the operation goes on whatever the server makes of it.
QCoro::Task<void> answerServer(QJsonObject request, Session session, std::stop_token stop)
{
    // Only an MCPError is swallowed. A cancellation passes through and ends the read that was
    // waiting on this answer.
    try {
        (void)co_await post(answerToServerRequest(request), std::move(session), false, stop);
    } catch (const MCPError &error) {
        qCInfo(lcGranola, "Granola did not take the answer to its request: %s", error.what());
    }
}

/// Reads the messages of a reply until the response to `id`: notifications are skipped, requests
/// of the server answered, and a reply that ends without the response is malformed.
QCoro::Task<QJsonObject> responseIn(ByteStream &stream, bool eventStream, QJsonValue id, Session session, std::stop_token stop)
{
    // An event stream is cut into events by `reader`; a plain JSON body is gathered in `whole` and
    // parsed once, at its end.
    EventStreamReader reader;
    QByteArray whole;
    qsizetype read = 0;
    bool ended = false;
    auto line = co_await stream.lines.begin();
    while (!ended) {
        QList<QByteArray> pieces;
        // The end still yields a piece: the complete JSON body, or an event that no blank line had
        // closed.
        if (line == stream.lines.end()) {
            ended = true;
            if (!eventStream)
                pieces.append(whole);
            else if (std::optional<QByteArray> last = reader.finish())
                pieces.append(*last);
        } else {
            // The extra byte stands for the newline that was removed, so a flood of empty lines
            // reaches the limit as well. A line of 8 bytes counts as 9.
            read += (*line).size() + 1;
            if (read > maxReplyBytes)
                throw malformed();
            if (eventStream) {
                pieces = reader.feed(*line);
            } else {
                QByteArrayView piece = *line;
                // True for the first line alone, when nothing had been counted before. A first
                // line of 20 bytes makes `read` 21, which matches; a second of 5 makes it 27, not
                // 6.
                if (read == piece.size() + 1 && piece.startsWith(byteOrderMark))
                    piece = piece.sliced(byteOrderMark.size());
                if (!whole.isEmpty())
                    whole += '\n';
                whole += piece;
            }
        }
        // One piece may be a batch of several messages. Returning at the response leaves the rest
        // unread, while a server request ahead of it is answered first, in case the server waits
        // for that answer before it responds.
        for (const QByteArray &piece : std::as_const(pieces)) {
            for (const QJsonObject &message : messagesOf(piece)) {
                switch (roleOf(message, id)) {
                case Role::response:
                    co_return message;
                case Role::serverRequest:
                    co_await answerServer(message, session, stop);
                    break;
                case Role::notification:
                case Role::unrelated:
                    break;
                }
            }
        }
        // The iterator must not be advanced once it has reached the end.
        if (!ended)
            co_await ++line;
    }
    throw malformed();
}

QCoro::Task<Exchange> post(QJsonObject message, Session session, bool expectsReply, std::stop_token stop)
{
    HttpRequest request = mcpRequest("POST", session, QJsonDocument(message).toJson(QJsonDocument::Compact));
    Exchange exchange;
    if (!expectsReply) {
        // A notification or an answer: the server takes it with 202 and no body.
        HttpReply answer;
        try {
            answer = co_await Transport::data(std::move(request), stop);
        } catch (const CancelledError &) {
            // Rethrown separately so that a stop keeps its type; the handler below would report it
            // as a failed request.
            throw;
        } catch (const std::exception &failure) {
            throw transportFailure(failure);
        }
        const QByteArray returnedID = answer.response.header("MCP-Session-Id");
        // A reply without the header keeps the id that was sent, so callers can take over
        // `sessionID` without a check of their own.
        exchange.sessionID = returnedID.isEmpty() ? session.id : std::optional(returnedID);
        if (!answer.response.isSuccess())
            throwStatusError(answer.response.status, answer.body, session);
        co_return exchange;
    }
    // The reply is read as a stream, to its response among notifications, yet it answers one
    // request: it keeps a whole read's overall deadline, so a trickle ends.
    request.deadline = request.usualDeadline();
    try {
        ByteStream stream = co_await Transport::bytes(std::move(request), stop);
        const QByteArray returnedID = stream.response.header("MCP-Session-Id");
        exchange.sessionID = returnedID.isEmpty() ? session.id : std::optional(returnedID);
        if (!stream.response.isSuccess()) {
            QByteArray body;
            auto line = co_await stream.lines.begin();
            // The size is tested before each line is added, so the last line may exceed the limit.
            // A body cut short normally fails to parse, and the error then keeps the general
            // status phrase.
            while (line != stream.lines.end() && body.size() < maxReplyBytes) {
                body += *line + '\n';
                co_await ++line;
            }
            throwStatusError(stream.response.status, body, session);
        }
        // Lower-casing and searching within the value accept other spellings and parameters, as in
        // "Text/Event-Stream; charset=utf-8".
        const bool eventStream = stream.response.header("Content-Type").toLower().contains("text/event-stream");
        // Requests of the server before the response go out within the session this reply opens.
        Session replying = session;
        replying.id = exchange.sessionID;
        exchange.reply = co_await responseIn(stream, eventStream, message.value("id"_L1), std::move(replying), stop);
    } catch (const CancelledError &) {
        throw;
    } catch (const MCPError &) {
        // Must stand before the general handler. Wrapped by transportFailure, a 401 or a
        // SessionLost would become an http error with status 0, and the retries that depend on
        // them would not happen.
        throw;
    } catch (const std::exception &failure) {
        throw transportFailure(failure);
    }
    co_return exchange;
}

/// Ends a session the server gave an id, so it can let go of it; a refusal (405: the server keeps
/// sessions until they expire) or a failure changes nothing.
QCoro::Task<void> endSession(Session session, std::stop_token stop)
{
    if (!session.id)
        co_return;
    HttpRequest request = mcpRequest("DELETE", session);
    // The timeout is passed as whole milliseconds: 10 seconds become 10000.
    request.request.setTransferTimeout(int(std::chrono::milliseconds(sessionEndTimeout).count()));
    try {
        (void)co_await Transport::data(std::move(request), stop);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &failure) {
        qCInfo(lcGranola, "Granola session not ended: %s", failure.what());
    }
}

// The handshake, in fixed order: initialize, check the version the server chose, then confirm with
// the initialized notification. The session is handed out after all three, ready for requests.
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
    // `version` keeps its default here, the version asked for, because the server has not chosen
    // one yet.
    Session session { std::nullopt, std::move(account) };
    const Exchange opened = co_await post(initialize, session, true, stop);
    session.id = opened.sessionID;
    if (!opened.reply || !opened.reply->value("result"_L1).isObject()) {
        // A JSON-RPC error is reported in the server's words; a reply with neither a result object
        // nor such an error is malformed.
        if (opened.reply) {
            if (const std::optional<QString> message = rpcErrorMessage(*opened.reply))
                throw MCPError::rpc(*message);
        }
        throw malformed();
    }
    // The server answers with the version it chose; every later request carries that one.
    const QJsonValue chosen = opened.reply->value("result"_L1).toObject().value("protocolVersion"_L1);
    // The session id is already set, so the session can be ended before the throw. A version
    // string this client does not speak gives unsupportedVersion; a missing or non-string one
    // gives malformedResponse.
    if (!chosen.isString() || !speaks(chosen.toString())) {
        co_await endSession(session, stop);
        throw MCPError::of(chosen.isString() ? MCPError::Kind::unsupportedVersion : MCPError::Kind::malformedResponse);
    }
    session.version = chosen.toString();
    // Having no id makes this a notification, so it is posted without expecting a reply.
    const QJsonObject initialized { { u"jsonrpc"_s, u"2.0"_s }, { u"method"_s, u"notifications/initialized"_s } };
    (void)co_await post(initialized, session, false, stop);
    co_return session;
}

// Follows the server's cursors page by page and returns the tools of all pages together. An error
// on a later page discards the earlier ones too, so a caller never gets part of a list.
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
        const Exchange exchange = co_await post(request, session, true, stop);
        if (!exchange.reply)
            throw malformed();
        if (const std::optional<QString> message = rpcErrorMessage(*exchange.reply))
            throw MCPError::rpc(*message);
        const QJsonValue result = exchange.reply->value("result"_L1);
        if (!result.isObject() || result.toObject().isEmpty() || !result.toObject().value("tools"_L1).isArray())
            throw malformed();
        const QJsonArray tools = result.toObject().value("tools"_L1).toArray();
        // The whole page is checked before any of it is kept: an entry that is not an object fails
        // the listing. An object without a usable name is merely left out by toolDefinition below.
        for (const QJsonValue &tool : tools) {
            if (!tool.isObject())
                throw malformed();
        }
        for (const QJsonValue &tool : tools) {
            if (std::optional<ToolDefinition> definition = toolDefinition(tool.toObject()))
                definitions.append(std::move(*definition));
        }
        const QJsonValue next = result.toObject().value("nextCursor"_L1);
        // A missing, non-string or blank cursor marks the last page.
        const QString cursor = next.isString() ? next.toString().trimmed() : QString();
        if (cursor.isEmpty())
            co_return definitions;
        // A cursor seen before means a circle: with cursors A, B and again A, the third page ends
        // in an error instead of another request.
        if (cursors.contains(cursor))
            throw malformed();
        cursors.insert(cursor);
        params = QJsonObject { { u"cursor"_s, cursor } };
    }
}

// Returns the whole reply after ruling out a JSON-RPC error. A tool that reports its own failure
// inside the result does not throw here; resultText passes that on as a flag.
QCoro::Task<QJsonObject> sendToolCall(Session session, QString name, QJsonObject arguments, std::stop_token stop)
{
    const QJsonObject request { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, freshID() }, { u"method"_s, u"tools/call"_s },
        { u"params"_s, QJsonObject { { u"name"_s, name }, { u"arguments"_s, arguments } } } };
    const Exchange exchange = co_await post(request, session, true, stop);
    if (!exchange.reply)
        throw malformed();
    if (const std::optional<QString> message = rpcErrorMessage(*exchange.reply))
        throw MCPError::rpc(*message);
    co_return *exchange.reply;
}

// Kept as a std::function so that the same work can be copied and run again by the retrying
// layers.
template <typename T> using Work = std::function<QCoro::Task<T>(Session, std::stop_token)>;

/// One session for the work, ended once the work is done (or has failed other than by a rejected
/// token, which would only be rejected again, or by a lost session, which is gone).
template <typename T> QCoro::Task<T> inOneSession(KeychainStore::GranolaAccount account, Work<T> work, std::stop_token stop)
{
    // Outside the try, because if the handshake fails there is no session here to end. Its
    // exceptions go straight to the callers, a SessionLost included.
    const Session session = co_await startSession(std::move(account), stop);
    std::exception_ptr failure;
    std::optional<T> value;
    // C++ forbids co_await inside a catch handler, and ending the session needs one. The exception
    // is therefore kept, sorted below and thrown again afterwards.
    try {
        value = co_await work(session, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    bool rejected = false;
    bool cancelled = false;
    if (failure) {
        try {
            // SessionLost derives from MCPError, so its handler must come first, or the http kind
            // would send an end request for a session already gone.
            std::rethrow_exception(failure);
        } catch (const SessionLost &) {
            rejected = true;
        } catch (const MCPError &error) {
            rejected = error.kind() == MCPError::Kind::unauthorized;
        } catch (const CancelledError &) {
            cancelled = true;
        } catch (...) {
        }
    }
    // After a cancel no end request is sent either, since it would run under the stop token that
    // has just fired.
    if (!rejected && !cancelled)
        co_await endSession(session, stop);
    // The original exception continues with its exact type, which inSession and authorized need in
    // order to choose their retry.
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*value);
}

/// The work in a session; when the server has let go of the session (a 404 to a request that
/// named it, which it did not take), once more in a new one. A second loss ends it: the 404's
/// sentence, not a loop.
template <typename T> QCoro::Task<T> inSession(KeychainStore::GranolaAccount account, Work<T> work, std::stop_token stop)
{
    try {
        // Account and work are passed as copies because a second attempt may need them; that
        // attempt can move them.
        T value = co_await inOneSession<T>(account, work, stop);
        co_return value;
    } catch (const SessionLost &lost) {
        // The handler only logs. The second attempt follows outside it, since co_await is not
        // allowed in a handler.
        qCInfo(lcGranola, "Granola no longer knows the session (%s); opening a new one.", lost.what());
    }
    try {
        T value = co_await inOneSession<T>(std::move(account), std::move(work), stop);
        co_return value;
    } catch (const SessionLost &lost) {
        // Copying to the base class deliberately drops the SessionLost type. Callers get a plain
        // http error with the 404's text and no sign to try again.
        throw MCPError(lost);
    }
}

/// The account, a session and the work; one renewal and one retry after a 401.
template <typename T> QCoro::Task<T> authorized(Work<T> work, std::stop_token stop)
{
    try {
        GranolaTokenStore &tokens = GranolaTokenStore::shared();
        const KeychainStore::GranolaAccount account = co_await tokens.currentAccount();
        std::optional<QString> rejected;
        try {
            T value = co_await inSession<T>(account, work, stop);
            co_return value;
        } catch (const MCPError &error) {
            if (error.kind() != MCPError::Kind::unauthorized)
                throw;
            // The refused token is noted and the renewal is left for after the handler, where
            // awaiting is allowed.
            rejected = account.accessToken;
        }
        // Passing the refused token tells the store which one failed. This second attempt has no
        // inner handler, so another 401 goes to the caller instead of starting a further renewal.
        const KeychainStore::GranolaAccount renewed = co_await tokens.currentAccount(rejected);
        T value = co_await inSession<T>(renewed, std::move(work), stop);
        co_return value;
    } catch (const CancelledError &) {
        // A cancellation is passed on without being logged as a failure.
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

// `m_what` is built from the member, as the parameter has been moved from by then. Members are
// initialized in the order the class declares them, so m_description must stay declared before
// m_what.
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

// For the kinds with fixed sentences. With http or rpc it would leave the message part of the
// sentence empty.
MCPError MCPError::of(Kind kind)
{
    return MCPError(kind, 0, granolaDescription(kind, 0, {}));
}

// The schema's bytes are stored as Base64, so they come back exactly, without being reparsed. A
// missing description leaves out its key, which fromJson reads back as none.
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
    // An absent description is allowed, but one that is present must be a string; even a JSON null
    // makes the record invalid.
    if (!name.isString() || !schema.isString() || (!description.isUndefined() && !description.isString()))
        return std::nullopt;
    // Decoding stops at the first invalid character instead of skipping it, so a damaged schema is
    // refused, not shortened.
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
    // One unreadable entry refuses the whole list, so callers never get a partial one. An empty
    // array is valid and gives an empty list, distinct from nullopt.
    for (const QJsonValue &value : document.array()) {
        std::optional<ToolDefinition> definition = value.isObject() ? ToolDefinition::fromJson(value.toObject()) : std::nullopt;
        if (!definition)
            return std::nullopt;
        definitions.append(std::move(*definition));
    }
    return definitions;
}

// Takes a line without its newline and returns the data of the events it ended, often none. An
// event may span several calls, so one reader must see the lines of a stream in order.
QList<QByteArray> EventStreamReader::feed(QByteArrayView line)
{
    QList<QByteArray> ended;
    // A byte-order mark may open the stream, never a later line.
    if (!std::exchange(m_started, true) && line.startsWith(byteOrderMark))
        line = line.sliced(byteOrderMark.size());
    // A carriage return alone ends a line too.
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '\r') {
            takeLine(line.sliced(start, i - start), ended);
            start = i + 1;
        }
    }
    takeLine(line.sliced(start), ended);
    return ended;
}

// Hands over the open event and resets the reader for the next. `m_hasData` tells an event with
// empty data from no event at all, which the length of m_data could not.
std::optional<QByteArray> EventStreamReader::finish()
{
    if (!m_hasData)
        return std::nullopt;
    m_hasData = false;
    return std::exchange(m_data, {});
}

void EventStreamReader::takeLine(QByteArrayView line, QList<QByteArray> &ended)
{
    // A blank line closes the event. Blank lines in a row, or an event whose data is empty, report
    // nothing.
    if (line.isEmpty()) {
        if (std::optional<QByteArray> data = finish(); data && !data->isEmpty())
            ended.append(std::move(*data));
        return;
    }
    // Other fields, such as event names and ids, and comment lines are skipped, as the messages
    // travel in the data alone.
    if (!line.startsWith("data:"))
        return;
    // Five is the length of "data:". Blanks are then stripped from both ends, so "data:  {} "
    // yields "{}".
    line = line.sliced(5);
    while (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t'))
        line = line.sliced(1);
    while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t'))
        line.chop(1);
    // Several data lines form one text: "data: {" followed by "data: }" gives an opening and a
    // closing brace on separate lines, which still parses as one object.
    if (m_hasData)
        m_data += '\n';
    m_data += line;
    m_hasData = true;
}

// Accepts a single message or a batch and returns the objects in order, leaving out array items
// that are not objects. Data that cannot be read gives an empty list instead of an error, so
// responseIn simply reads on.
QList<QJsonObject> messagesOf(QByteArrayView data)
{
    if (data.isEmpty() || !QUtf8StringView(data).isValidUtf8())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    if (document.isObject())
        return { document.object() };
    QList<QJsonObject> messages;
    for (const QJsonValue &item : document.array()) {
        if (item.isObject())
            messages.append(item.toObject());
    }
    return messages;
}

// Does for a complete body what responseIn does for a live one: splits it at newlines, feeds one
// reader and parses each event.
QList<QJsonObject> eventStreamMessages(const QByteArray &body)
{
    EventStreamReader reader;
    QList<QJsonObject> messages;
    qsizetype start = 0;
    // `<=` lets a body that ends in a newline yield one last empty line, which closes the event.
    // For the 9 bytes of "data: {}" plus newline, the second round starts at 9 and feeds an empty
    // line.
    while (start <= body.size()) {
        qsizetype end = body.indexOf('\n', start);
        if (end < 0)
            end = body.size();
        for (const QByteArray &data : reader.feed(QByteArrayView(body).sliced(start, end - start)))
            messages.append(messagesOf(data));
        start = end + 1;
    }
    // Without a final newline nothing closes the last event: "data: {}" is 8 bytes, the next start
    // is 9 and the loop ends, so the event is fetched here.
    if (const std::optional<QByteArray> last = reader.finish())
        messages.append(messagesOf(*last));
    return messages;
}

// The id is returned exactly as received, type included, so the server can match it. A ping gets
// an empty result and everything else the JSON-RPC code for an unknown method, in line with the
// empty capabilities sent in initialize.
QJsonObject answerToServerRequest(const QJsonObject &message)
{
    QJsonObject answer { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, message.value("id"_L1) } };
    if (message.value("method"_L1) == QJsonValue(u"ping"_s))
        answer.insert(u"result"_s, QJsonObject());
    else
        answer.insert(u"error"_s, QJsonObject { { u"code"_s, -32601 }, { u"message"_s, u"Method not found"_s } });
    return answer;
}

bool speaks(const QString &version)
{
    // The earlier version differs only in what this client does not use (structured tool output,
    // elicitation) and in batches, which the reader takes too.
    return version == protocolVersion || version == u"2025-03-26"_s;
}

// Nullopt means the reply holds no error object. An error object without a text message still
// yields a sentence, so the callers that throw on a value do not miss it.
std::optional<QString> rpcErrorMessage(const QJsonObject &reply)
{
    const QJsonValue error = reply.value("error"_L1);
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value("message"_L1);
    return message.isString() ? ForeignText::bounded(message.toString()) : u"Unknown MCP error"_s;
}

// A tool without a name cannot be called and gives nullopt. The other parts are optional and get
// defaults.
std::optional<ToolDefinition> toolDefinition(const QJsonObject &tool)
{
    const QJsonValue name = tool.value("name"_L1);
    if (!name.isString() || name.toString().isEmpty())
        return std::nullopt;
    // Starts from a schema for an object without properties and replaces it with "inputSchema" or,
    // if that is not an object, "input_schema". The stored schema is therefore always a JSON
    // object.
    QJsonObject schema { { u"type"_s, u"object"_s }, { u"properties"_s, QJsonObject() } };
    if (const QJsonValue camel = tool.value("inputSchema"_L1); camel.isObject())
        schema = camel.toObject();
    else if (const QJsonValue snake = tool.value("input_schema"_L1); snake.isObject())
        schema = snake.toObject();
    ToolDefinition definition { name.toString(), std::nullopt, QJsonDocument(schema).toJson(QJsonDocument::Compact) };
    if (const QJsonValue description = tool.value("description"_L1); description.isString()) {
        // A description of blanks alone counts as none.
        const QString trimmed = description.toString().trimmed();
        if (!trimmed.isEmpty())
            definition.description = trimmed;
    }
    return definition;
}

// Flattens a tool's reply into one text. A failure reported by the tool comes back as text with
// isError set; an exception is kept for replies without a usable result.
ToolResult resultText(const QJsonObject &reply)
{
    const QJsonValue resultValue = reply.value("result"_L1);
    if (!resultValue.isObject())
        throw malformed();
    const QJsonObject result = resultValue.toObject();
    ToolResult out;
    const QJsonValue flag = result.value("isError"_L1);
    // Only a real boolean true counts; the string "true" or the number 1 leaves the flag false.
    out.isError = flag.isBool() && flag.toBool();
    QStringList parts;
    const QJsonValue content = result.value("content"_L1);
    if (content.isArray()) {
        for (const QJsonValue &item : content.toArray()) {
            if (!item.isObject())
                continue;
            const QJsonObject object = item.toObject();
            // Items that are not plain text, images or links for instance, are kept as indented
            // JSON, so the reader of the text still learns of them.
            if (object.value("type"_L1).toString() == u"text"_s && object.value("text"_L1).isString())
                parts.append(object.value("text"_L1).toString());
            else
                parts.append(prettyJSON(object));
        }
    }
    // The structured form serves as a fallback, so that a result carrying both is not repeated. An
    // empty text item already counts as a part: it prevents the fallback and yields an empty text,
    // not an error.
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

// Specific phrases come first, then one per hundred: 404 gives "not found", 418 "client error",
// 304 "redirected", and 0 or 700 "unknown error".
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
    // The lambda is no coroutine itself; it moves its arguments into the task of listTools, which
    // owns them from then on.
    Work<QList<ToolDefinition>> work = [](Session session, std::stop_token token) {
        return listTools(std::move(session), std::move(token));
    };
    co_return co_await authorized<QList<ToolDefinition>>(std::move(work), std::move(stop));
}

QCoro::Task<ToolResult> callTool(QString name, QJsonObject arguments, std::stop_token stop)
{
    // The captures live in the function object, not in the coroutine's frame. inOneSession holds
    // its own copy while it awaits the work, which keeps name and arguments alive, and a retry
    // sends the same call again.
    Work<ToolResult> work = [name, arguments](Session session, std::stop_token token) -> QCoro::Task<ToolResult> {
        const QJsonObject reply = co_await sendToolCall(std::move(session), name, arguments, std::move(token));
        // Reading the result is part of the work, so a malformed one is thrown while the session
        // is open and inOneSession still ends it.
        co_return resultText(reply);
    };
    co_return co_await authorized<ToolResult>(std::move(work), std::move(stop));
}

} // namespace GranolaMCPClient
