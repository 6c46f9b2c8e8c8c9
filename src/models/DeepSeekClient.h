// The DeepSeek client: OpenAI-style chat completions with the user's or the team's DeepSeek key.
#pragma once

#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ChatStreamingClient.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"
#include "models/OpenAIToolStreamAssembler.h"
#include "models/ProviderClient.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>
#include <stop_token>

struct DeepSeekErrorTag {
    [[nodiscard]] static QString missingKeyText();
};
/// @brief A failed DeepSeek request; `what()` is the sentence for the user.
using DeepSeekError = ProviderErrorOf<DeepSeekErrorTag>;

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
/// Each line stands alone; lines that are not readable chunks are skipped. True when the line is
/// the "[DONE]" that closes a whole reply.
[[nodiscard]] bool readStreamLine(QByteArrayView line, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler);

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
