// The interface every chat client offers the chat entry, and the registry the entry picks from.
#pragma once

#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ConversationMessage.h"
#include "models/ReasoningEffort.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <memory>
#include <optional>
#include <stop_token>

class ProviderKeyReadAhead;

/// @brief One chat request as the chat entry hands it to a client. The entry fills only what the
/// chosen client takes; the rest stays at its default.
struct ChatRequest {
    /// The conversation so far, oldest first.
    QList<AnthropicClient::Message> messages;
    AIModel model = AIModel::gpt6Luna;
    /// The engine's context for this turn; each client puts it after its fixed opening prompt.
    std::optional<QString> system;
    /// Whether the provider's own web search may be used.
    bool webSearch = false;
    /// Tool specifications already fitted to the tool budget; none when the route takes no tools.
    std::optional<QList<QJsonObject>> tools;
    std::optional<ReasoningEffort> reasoning;
    /// Per-turn metadata for the relay, passed unchanged.
    std::optional<QJsonObject> turnMeta;
    /// OpenAI only: reason with tools (the "openAIToolReasoning" setting with a non-empty tool list).
    bool reasoningWithTools = false;
    /// OpenAI only: use the Responses API (web search or reasoning with tools).
    bool responsesFlag = false;
    /// Anthropic only: the key for this one request, already being read; none reads it when sending.
    std::shared_ptr<ProviderKeyReadAhead> keyReadAhead;
};

/// @brief A chat client: one streamed reply per request, or a one-shot completion.
class ChatStreamingClient {
public:
    ChatStreamingClient() = default;
    ChatStreamingClient(const ChatStreamingClient &) = delete;
    ChatStreamingClient &operator=(const ChatStreamingClient &) = delete;
    virtual ~ChatStreamingClient();

    /// Returns at once; the request starts at the first iteration. The stream ends when the reply
    /// ends, or throws the client's error (HTTP failures as providerErrorText sentences, transport
    /// failures after the one retry). When `stop` is stopped the client aborts its transfer and
    /// ends the stream (CancelledError is fine). Main thread.
    virtual QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop) = 0;
    /// The whole answer to `prompt` sent as a single user message to `model`; throws the client's
    /// error.
    virtual QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {}) = 0;
};

/// @brief The clients the chat entry hands requests to; the composition root fills it at start-up.
/// Null entries are clients this build lacks. Not owned.
struct ChatClients {
    ChatStreamingClient *anthropic = nullptr;
    ChatStreamingClient *openAI = nullptr;
    ChatStreamingClient *gemini = nullptr;
    ChatStreamingClient *perplexity = nullptr;
    ChatStreamingClient *deepSeek = nullptr;
    /// The account backend's chat relay.
    ChatStreamingClient *relay = nullptr;

    /// The client of a provider's direct route (none for OpenRouter).
    [[nodiscard]] ChatStreamingClient *direct(AIProvider provider) const;

    /// The table in use (main thread); it starts with the OpenAI, Gemini and DeepSeek clients filled in, the
    /// composition root adds the rest.
    [[nodiscard]] static ChatClients &shared();
};
