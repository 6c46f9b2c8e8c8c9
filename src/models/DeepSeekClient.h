// The DeepSeek client: OpenAI-style chat completions with the user's or the team's DeepSeek key.
#pragma once

#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ChatStreamingClient.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"
#include "models/OpenAIToolStreamAssembler.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <exception>
#include <optional>
#include <stop_token>
#include <string>

/// @brief A failed DeepSeek request; `what()` is the sentence for the user.
class DeepSeekError : public std::exception {
public:
    enum class Case { httpError, promptTooLarge, missingAPIKey };

    [[nodiscard]] static DeepSeekError httpError(int status, QString message);
    [[nodiscard]] static DeepSeekError promptTooLarge(qsizetype estimated, qsizetype limit);
    [[nodiscard]] static DeepSeekError missingAPIKey();

    [[nodiscard]] Case kind() const noexcept { return m_case; }
    /// The HTTP status of httpError; -1 when the answer was not HTTP.
    [[nodiscard]] int status() const noexcept { return m_status; }
    [[nodiscard]] qsizetype estimated() const noexcept { return m_estimated; }
    [[nodiscard]] QString message() const { return QString::fromStdString(m_message); }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

private:
    DeepSeekError(Case kind, QString message);

    Case m_case;
    int m_status = 0;
    qsizetype m_estimated = 0;
    std::string m_message;
};

namespace DeepSeekClient {

inline constexpr qsizetype promptTokenLimit = 24000;

/// The chat-completions request: "model", "stream", "messages" (the system message first), and
/// "tools" only when some are offered; nothing else. Only message contents count towards the size
/// guard. Throws DeepSeekError (promptTooLarge before the key is read, then missingAPIKey).
[[nodiscard]] HttpRequest makeRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, const QList<QJsonObject> &tools);

/// Throws DeepSeekError::httpError (with the provider's masked words) unless the answer is HTTP 200.
void validateResponse(const HttpResponse &response, const QByteArray &body);

/// One streamed line: appends its text and toolUseStarted chunks to `out` and feeds the assembler.
/// Each line stands alone; lines that are not readable chunks are skipped.
void readStreamLine(QByteArrayView line, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler);

/// One answer to one user prompt, not streamed.
QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {});

/// The streamed reply; assembled tool calls come after the body has ended, then stopReason
/// "tool_use". Throws (from the stream) DeepSeekError, TransportError or CancelledError; calls still
/// pending then are dropped. Nothing is sent until the stream is first awaited.
QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<AnthropicClient::Message> messages, AIModel model,
    std::optional<QString> context, std::optional<QList<QJsonObject>> tools, std::stop_token stop = {});

} // namespace DeepSeekClient

/// @brief The DeepSeek client as the chat entry calls it (messages, model, context, tools).
class DeepSeekChatClient : public ChatStreamingClient {
public:
    QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop) override;
    QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {}) override;

    /// The one instance the chat entry's client table holds.
    [[nodiscard]] static DeepSeekChatClient &shared();
};
