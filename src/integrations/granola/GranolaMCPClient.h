// The Granola meeting server: JSON-RPC 2.0 over streamable HTTP. Every operation opens its own
// session (initialize, then the initialized notification), lists the tools page by page or calls
// one, turns the answer into text and ends the session; a session the server has let go of (a 404
// to a request that names it) is opened anew once and the operation sent again. A reply is read until the response to the
// request: notifications before it are skipped, and requests from the server are answered.
#pragma once

#include "account/KeychainStoreRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QLoggingCategory>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stop_token>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcGranola)

namespace GranolaMCPClient {

/// The version asked for in initialize; the server may choose another one this client speaks.
inline constexpr QLatin1StringView protocolVersion { "2025-06-18" };
/// Whether this client speaks a protocol version the server chose.
[[nodiscard]] bool speaks(const QString &version);
/// A tools/list that goes on past this many pages is taken as a server in a loop.
inline constexpr int maxToolPages = 50;

/// The server endpoint (path "/mcp"), from the endpoints table.
[[nodiscard]] QUrl endpoint();

/// @brief One tool as the server lists it.
struct ToolDefinition {
    QString name;
    std::optional<QString> description;
    /// Compact UTF-8 JSON of the input schema, object keys sorted.
    QByteArray inputSchemaJSON;

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<ToolDefinition> fromJson(const QJsonObject &object);
    friend bool operator==(const ToolDefinition &, const ToolDefinition &) = default;
};

/// A list of definitions as a JSON array (the cache's form) and back; none when it does not decode.
[[nodiscard]] QByteArray encodeDefinitions(const QList<ToolDefinition> &definitions);
[[nodiscard]] std::optional<QList<ToolDefinition>> decodeDefinitions(const QByteArray &data);

/// @brief A failed meeting request; `what()` is the sentence the user and the model see.
class MCPError : public std::exception {
public:
    enum class Kind {
        http,
        rpc,
        notConnected,
        unauthorized,
        forbidden,
        rateLimited,
        malformedResponse,
        noMeetingTools,
        unsupportedVersion,
    };

    [[nodiscard]] static MCPError http(int status, const QString &message);
    [[nodiscard]] static MCPError rpc(const QString &message);
    [[nodiscard]] static MCPError of(Kind kind);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] int status() const noexcept { return m_status; }
    [[nodiscard]] QString description() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    MCPError(Kind kind, int status, QString description);

    Kind m_kind;
    int m_status = 0;
    QString m_description;
    std::string m_what;
};

/// @brief A tool's answer: its text and the server's error flag.
struct ToolResult {
    QString text;
    bool isError = false;
};

/// Every tool the server lists, in its order across pages; proves that the stored credential works.
QCoro::Task<QList<ToolDefinition>> validate(std::stop_token stop = {});
/// Runs one server tool with the given arguments.
QCoro::Task<ToolResult> callTool(QString name, QJsonObject arguments, std::stop_token stop = {});

// The wire, exposed for the tests.

/// @brief Reads a server-sent-event body line by line and hands back each event's data: its
/// "data:" lines, each trimmed of spaces and tabs, joined with "\n". Comments, event names, ids
/// and retry fields are skipped, and so is a byte-order mark before the first line.
class EventStreamReader {
public:
    /// Takes one line without its line feed (a carriage return inside it also ends a line);
    /// returns the data of every event it ends that has any.
    [[nodiscard]] QList<QByteArray> feed(QByteArrayView line);
    /// The data of an event the body ended in without a blank line after it.
    [[nodiscard]] std::optional<QByteArray> finish();

private:
    void takeLine(QByteArrayView line, QList<QByteArray> &ended);

    QByteArray m_data;
    bool m_hasData = false;
    bool m_started = false;
};

/// The JSON-RPC messages of one body or event: an object, or the objects of a batch array; none
/// when it is not UTF-8 JSON.
[[nodiscard]] QList<QJsonObject> messagesOf(QByteArrayView data);
/// Every message of a whole event-stream body, in order.
[[nodiscard]] QList<QJsonObject> eventStreamMessages(const QByteArray &body);
/// What a server may send before its response: the answer to its request `message`. A ping gets
/// an empty result; every other method is one this client does not offer (method not found).
[[nodiscard]] QJsonObject answerToServerRequest(const QJsonObject &message);
/// The message of a JSON-RPC error member ("Unknown MCP error" without a text message); none
/// without an error object.
[[nodiscard]] std::optional<QString> rpcErrorMessage(const QJsonObject &reply);
[[nodiscard]] std::optional<ToolDefinition> toolDefinition(const QJsonObject &tool);
/// The text of a tools/call reply; throws MCPError.
[[nodiscard]] ToolResult resultText(const QJsonObject &reply);
/// The standard reason phrase of an HTTP status, lower case ("not found").
[[nodiscard]] QString statusPhrase(int status);

} // namespace GranolaMCPClient
