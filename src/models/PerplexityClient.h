// The Perplexity chat-completions client for the Sonar models: text only, answers with web citations.
#pragma once

#include "models/AIModel.h"
#include "models/AssistantStreamChunk.h"
#include "models/ChatStreamingClient.h"
#include "models/ConversationMessage.h"
#include "models/HttpTypes.h"
#include "models/ProviderClient.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoroAsyncGenerator>
#include <QCoroTask>

#include <optional>
#include <stop_token>

struct PerplexityErrorTag {
    [[nodiscard]] static QString missingKeyText();
};
/// @brief A failed Perplexity request; `what()` is the sentence for the user.
using PerplexityError = ProviderErrorOf<PerplexityErrorTag>;

namespace PerplexityClient {

inline constexpr qsizetype promptTokenLimit = 24000;

/// The default system text followed by the paragraph on live search results (2392 characters).
[[nodiscard]] const QString &webSearchSystemPrompt();

/// The chat-completions request. Throws PerplexityError (promptTooLarge before the key is read).
/// Only the message texts are sent.
[[nodiscard]] HttpRequest makeRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context);

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {});

/// The streamed answer: webSearchStarted first, then sources (each URL once) and text.
QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<AnthropicClient::Message> messages, AIModel model,
    std::optional<QString> context, std::stop_token stop = {});

/// The first choice's message content of a one-shot reply; throws JsonDecodeError when the body is
/// not a reply.
[[nodiscard]] QString completionText(const QByteArray &body);

/// One line of the event stream: appends its sources and text to `out`. Lines that are not readable
/// events are skipped. True when the line closes a whole reply: "[DONE]", or a chunk whose choice
/// gives its finish reason.
[[nodiscard]] bool readStreamLine(QByteArrayView line, QSet<QString> &seenURLs, QList<AssistantStreamChunk> &out);

} // namespace PerplexityClient

/// @brief The Perplexity client as the chat entry calls it (messages, model, context).
class PerplexityChatClient : public ChatStreamingClient {
public:
    QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token stop) override;
    QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop = {}) override;

    /// The one instance the composition root puts into ChatClients.
    [[nodiscard]] static PerplexityChatClient &shared();
};
