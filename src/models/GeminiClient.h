// The Gemini generate-content client for the two Gemini chat models: request building, the
// one-shot completion and the streamed reply with grounding sources and function calls.
#pragma once

#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ChatStreamingClient.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"
#include "models/ProviderClient.h"
#include "models/gemini/GeminiToolTranslation.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>
#include <stop_token>

struct GeminiErrorTag {
    [[nodiscard]] static QString missingKeyText();
};
/// @brief A failed Gemini request; `what()` is the sentence for the user.
using GeminiError = ProviderErrorOf<GeminiErrorTag>;

namespace GeminiClient {

inline constexpr qsizetype promptTokenLimit = 24000;
inline constexpr int maxOutputTokens = 4096;

/// ".../v1beta/models/<model>:streamGenerateContent?alt=sse" or ":generateContent".
[[nodiscard]] QUrl endpointURL(AIModel model, bool stream);

/// The request body: system instruction, contents, generation settings, and either the function
/// declarations or (when there are none and web search is on) Google Search, never both.
[[nodiscard]] QByteArray requestBody(const QList<AnthropicClient::Message> &messages,
    const std::optional<QString> &context, bool webSearch, const QList<QJsonObject> &tools);

/// The generate-content request. Throws GeminiError (promptTooLarge before the key is read, then
/// missingAPIKey). The key is read from the keyring at every call (the team's first).
[[nodiscard]] HttpRequest makeRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, bool webSearch, const std::optional<QList<QJsonObject>> &tools);

/// Passes a 200 answer; throws GeminiError::httpError with the masked provider sentence otherwise.
void validateResponse(const HttpReply &reply);

/// The first candidate's text parts of a one-shot reply joined; "" when there is none. Throws
/// JsonDecodeError when the body is not a reply.
[[nodiscard]] QString completionText(const QByteArray &body);

/// One answer to one user prompt, not streamed; never offers tools.
QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {});

/// @brief What one streamed reply remembers between its lines.
struct StreamState {
    QSet<QString> seenURLs;
    bool searchStartedYielded = false;
    /// Calls announced so far; handed out whole when the body ends.
    QList<GeminiToolTranslation::StreamedCall> pendingCalls;
    /// A candidate gave its finish reason: the reply is whole. A body that ends before one was cut off.
    bool finished = false;
};

/// One line of the event stream: appends its text, announced calls and new sources to `out`.
/// Lines that are not "data:" lines or do not read as a reply chunk are skipped.
void readStreamLine(QByteArrayView line, StreamState &state, QList<AssistantStreamChunk> &out);
/// The body ended: the pending calls as toolCall chunks, then stopReason "tool_use" when there were any.
void finishStream(StreamState &state, QList<AssistantStreamChunk> &out);

/// The streamed answer. Throws (from the stream) GeminiError, TransportError or CancelledError.
/// Nothing is sent until the stream is first awaited; stopping `stop` or dropping the stream aborts
/// the transfer.
QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<AnthropicClient::Message> messages, AIModel model,
    std::optional<QString> context, bool webSearch, std::optional<QList<QJsonObject>> tools, std::stop_token stop = {});

} // namespace GeminiClient

/// @brief The Gemini client as the chat entry calls it (messages, model, context, web search, tools).
class GeminiChatClient : public ChatStreamingClient {
public:
    QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop) override;
    QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {}) override;

    /// The one instance the chat entry's table holds.
    [[nodiscard]] static GeminiChatClient &shared();
};
