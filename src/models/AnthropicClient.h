// The Anthropic Messages client: request building, the one-shot completion and the streamed reply.
#pragma once

#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ChatStreamingClient.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"
#include "models/ProviderClient.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>
#include <stop_token>

struct AnthropicErrorTag {
    [[nodiscard]] static QString missingKeyText();
};
/// @brief A failed Anthropic request; `what()` is the sentence for the user.
using AnthropicError = ProviderErrorOf<AnthropicErrorTag>;

/// The tool specifications as compact JSON text in their own order; nothing when writing fails.
[[nodiscard]] std::optional<QString> toolSpecsJSONText(const QList<QJsonObject> &tools);

namespace AnthropicClient {

/// The estimated prompt size above which a request is refused before it is sent.
inline constexpr qsizetype promptTokenLimit = 24000;
inline constexpr int maxTokens = 4096;
inline constexpr char apiVersion[] = "2023-06-01";
inline constexpr char webSearchToolType[] = "web_search_20260209";

/// The fixed system text of every chat request (1862 characters).
[[nodiscard]] const QString &defaultSystemPrompt();

/// The system text with a non-blank context appended after "Context for this conversation:".
[[nodiscard]] QString systemText(const std::optional<QString> &context);

/// The value of a message's "content": a plain text or a list of content blocks. Only the final
/// message of a request (isLast) gets the prompt-cache marker.
[[nodiscard]] QJsonValue messageContent(const Message &message, bool isLast);

/// The prompt-size estimate of a request: message texts, tool inputs and results, then the tools.
[[nodiscard]] qsizetype estimatedPromptTokens(const QList<Message> &messages, const QList<QJsonObject> &tools);

/// The request body, with keys sorted at every level. The web search tool goes first when asked
/// for and the model can search (the Claude, GPT and Gemini models).
[[nodiscard]] QByteArray requestBody(const QList<Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, bool webSearch, const QList<QJsonObject> &tools);

/// The Messages request. Throws AnthropicError (promptTooLarge before the key is taken, then
/// missingAPIKey). The key is read from the keyring at every call (the team's first), or taken
/// from `keyReadAhead` when one for Anthropic is given.
[[nodiscard]] HttpRequest makeRequest(const QList<Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, bool webSearch, const std::optional<QList<QJsonObject>> &tools,
    ProviderKeyReadAhead *keyReadAhead = nullptr);

/// One answer to one user prompt, not streamed.
QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {});

/// The streamed answer. Throws (from the stream) AnthropicError, TransportError or CancelledError.
/// Nothing is sent until the stream is first awaited; stopping `stop` or dropping the stream aborts
/// the transfer.
QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<Message> messages, AIModel model,
    std::optional<QString> context, bool webSearch, std::optional<QList<QJsonObject>> tools,
    std::stop_token stop = {}, std::shared_ptr<ProviderKeyReadAhead> keyReadAhead = {});

/// The text of the first text block of a one-shot reply body; throws JsonDecodeError when the body
/// is not a reply.
[[nodiscard]] QString completionText(const QByteArray &body);

} // namespace AnthropicClient

/// @brief The Anthropic client as the chat entry calls it (messages, model, context, web search,
/// tools).
class AnthropicChatClient : public ChatStreamingClient {
public:
    QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop) override;
    QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {}) override;

    /// The one instance the composition root puts into ChatClients.
    [[nodiscard]] static AnthropicChatClient &shared();
};
