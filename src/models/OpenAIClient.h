// The OpenAI client: the chat-completions and Responses requests, their streamed replies and the
// one-shot completion.
#pragma once

#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ChatStreamingClient.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"
#include "models/OpenAIToolStreamAssembler.h"
#include "models/ProviderClient.h"
#include "models/ReasoningEffort.h"
#include "models/StreamJson.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>
#include <stop_token>

struct OpenAIErrorTag {
    [[nodiscard]] static QString missingKeyText();
};
/// @brief A failed OpenAI request; `what()` is the sentence for the user.
using OpenAIError = ProviderErrorOf<OpenAIErrorTag>;

namespace OpenAIClient {

inline constexpr qsizetype promptTokenLimit = 24000;
inline constexpr int maxOutputTokens = 4096;
inline constexpr char promptCacheKey[] = "quorvel";

/// The team's key ("org-api-key-openai") before the user's own ("openai-api-key"), read now.
/// Throws OpenAIError::missingAPIKey when neither is there.
[[nodiscard]] QString apiKey();

/// The chat-completions request. Only message contents count towards the size guard. Offering
/// tools sends "reasoning_effort": "none"; otherwise the effort, when one is given. Throws
/// OpenAIError (promptTooLarge before the key is read, then missingAPIKey).
[[nodiscard]] HttpRequest makeChatRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, const QList<QJsonObject> &tools, std::optional<ReasoningEffort> effort);

/// The Responses request. The size guard also counts tool inputs and results. "store" is always
/// false: nothing the request carries (screen text, memories) is kept by the provider. Throws as
/// makeChatRequest.
[[nodiscard]] HttpRequest makeResponsesRequest(const QList<AnthropicClient::Message> &messages, AIModel model,
    bool stream, const std::optional<QString> &context, const QList<QJsonObject> &tools,
    std::optional<ReasoningEffort> effort, bool webSearch, bool captureReasoning);

/// Throws OpenAIError::httpError (with the provider's masked words) unless the answer is HTTP 200.
void validateResponse(const HttpResponse &response, const QByteArray &body);

/// The first choice's message content of a one-shot reply; empty without one. Throws
/// JsonDecodeError when the body is not a reply.
[[nodiscard]] QString completionText(const QByteArray &body);

/// One answer to one user prompt, not streamed (chat completions).
QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {});

/// @brief The server-sent-event framing of one reply body.
///
/// A "data:" payload is offered to the handler alone at once; one it does not take waits for the
/// blank line that closes the event, where the waiting payloads are offered together, joined with
/// "\n" (at most Transport::maxLineBytes in all, else TransportError::Code::tooLarge). Other lines
/// are ignored. The handler takes the payload text (valid only during the call)
/// and answers whether it consumed it; what it throws ends the reading.
class ServerSentLines {
public:
    template <typename Handler> void readLine(QByteArrayView line, Handler &&handler)
    {
        QByteArrayView payload;
        switch (StreamJson::readEventLine(line, payload)) {
        case StreamJson::EventLine::blank:
            offerPending(handler);
            return;
        case StreamJson::EventLine::data:
            if (!handler(payload))
                m_pending.append(payload);
            return;
        case StreamJson::EventLine::other:
            return;
        }
    }

    /// The body ended: offers what is still waiting.
    template <typename Handler> void finish(Handler &&handler) { offerPending(handler); }

private:
    template <typename Handler> void offerPending(Handler &handler)
    {
        if (m_pending.isEmpty())
            return;
        const QByteArray joined = m_pending.take();
        handler(QByteArrayView(joined));
    }

    StreamJson::PendingEventData m_pending;
};

class ChatChunkFrames;

/// One chat-completions chunk: appends text and toolUseStarted chunks to `out` and feeds the
/// assembler. True for "[DONE]"; false when the text does not read as a chunk, or the chunk yields
/// nothing.
bool handleChatChunk(QByteArrayView text, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler);
/// The same within one stream, whose usual chunks are read faster with the frames of the ones before.
bool handleChatChunk(QByteArrayView text, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler,
    ChatChunkFrames &frames);

/// @brief What one streamed Responses reply remembers.
struct ResponsesStreamState {
    explicit ResponsesStreamState(bool captures)
        : capturesReasoning(captures)
    {
    }
    /// Cited addresses already yielded.
    QSet<QString> seenURLs;
    bool searchStartedYielded = false;
    bool yieldedText = false;
    /// Output indices whose call arguments arrived as deltas.
    QSet<int> streamedArguments;
    /// The index of the last argument delta (already in streamedArguments); -1 before the first.
    int lastStreamedArguments = -1;
    /// Reasoning items are yielded as replay items.
    bool capturesReasoning = false;
    /// The event that ends a whole response ("response.completed", "response.incomplete" that did
    /// not fail, or "[DONE]") arrived; a body that ends without it was cut off.
    bool ended = false;
};

/// One Responses event: appends its chunks to `out`. Throws OpenAIError::streamFailed for the
/// provider's failures. False only when the text does not read as an event ("[DONE]" does).
bool handleResponsesEvent(QByteArrayView text, QList<AssistantStreamChunk> &out, ResponsesStreamState &state,
    OpenAIToolStreamAssembler &assembler);

/// The sentence for a response that ended incomplete for `reason`.
[[nodiscard]] QString incompleteMessage(const std::optional<QString> &reason);

/// @brief Everything one streamed reply is asked with.
struct StreamOptions {
    /// Reasoning items are captured for replay (Responses only).
    bool captureReasoning = false;
    /// The Responses form; chat completions otherwise.
    bool useResponses = false;
    QList<AnthropicClient::Message> messages;
    AIModel model = AIModel::gpt6Luna;
    std::optional<QString> context;
    QList<QJsonObject> tools;
    std::optional<ReasoningEffort> effort;
    /// The provider's web search tool (Responses only).
    bool webSearch = false;
};

/// The streamed reply. Assembled tool calls come after the body has ended, followed by stopReason
/// "tool_use"; a reply without calls ends without a stop reason. Throws (from the stream)
/// OpenAIError, TransportError or CancelledError; calls still pending then are dropped. Nothing is
/// sent until the stream is first awaited; stopping `stop` or dropping the stream aborts the
/// transfer.
QCoro::AsyncGenerator<AssistantStreamChunk> stream(StreamOptions options, std::stop_token stop = {});

} // namespace OpenAIClient

/// @brief The OpenAI client as the chat entry calls it (both flags, messages, model, context,
/// tools, effort, web search).
class OpenAIChatClient : public ChatStreamingClient {
public:
    QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop) override;
    QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {}) override;

    /// The one instance the chat entry's client table holds.
    [[nodiscard]] static OpenAIChatClient &shared();
};
