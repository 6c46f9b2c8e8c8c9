// The chat relay of the account backend: a conversation streamed through the backend's edge
// function with the signed-in session instead of a provider key.
#pragma once

#include "base/json/OrderedJson.h"
#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ChatStreamingClient.h"
#include "models/ManagedClientError.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"
#include "models/anthropic/StreamReader.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>
#include <stop_token>

namespace ManagedClient {

inline constexpr qsizetype promptTokenLimit = 24000;
/// What every image adds to the size estimate.
inline constexpr qsizetype tokensPerImage = 1600;

/// Whether the relay serves the model: all but Fable and the Sonar models.
[[nodiscard]] bool isAccepted(AIModel model);
/// Whether "web_search" may be true for the model (the Claude, GPT and Gemini models).
[[nodiscard]] bool supportsWebSearch(AIModel model);
/// The five GPT models, which can replay their reasoning around tool calls.
[[nodiscard]] bool replaysToolReasoning(AIModel model);

/// The value sent as one message's "content".
[[nodiscard]] OrderedJson messageContent(const AnthropicClient::Message &message);

/// The size estimate of a request: tools first, then every message's texts, plus every image.
[[nodiscard]] qsizetype estimatedPromptTokens(const ChatRequest &request);

/// The body of a request.
[[nodiscard]] QByteArray requestBody(const ChatRequest &request);

/// The whole HTTP request for one attempt. Throws ManagedClientError (modelNotManaged, then
/// promptTooLarge, then notSignedIn, all before anything is sent). Asks the account for a valid
/// access token (AccountTokenProvider::shared()); main thread.
QCoro::Task<HttpRequest> makeRequest(ChatRequest request, QString idempotencyKey);

/// Handles the data texts of one event; false when they do not read as an event.
bool parseEvent(QByteArrayView data, QList<AssistantStreamChunk> &out, AnthropicClient::StreamState &state);

/// The sentence for a failed answer. Tool rejections tighten the tool ceiling.
[[nodiscard]] QString errorMessage(int status, const QByteArray &body);

/// The relayed answer. Throws (from the stream) ManagedClientError, TransportError, CancelledError.
/// A 401 is answered by one token refresh and one repeat with the same idempotency key.
QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop = {});

/// The joined answer text to one user message (no system text, web search or tools).
QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {});

} // namespace ManagedClient

/// @brief The relay as the chat entry calls it (all seven inputs).
class ManagedChatClient : public ChatStreamingClient {
public:
    QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop) override;
    QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {}) override;

    /// The one instance the composition root puts into ChatClients.
    [[nodiscard]] static ManagedChatClient &shared();
};
