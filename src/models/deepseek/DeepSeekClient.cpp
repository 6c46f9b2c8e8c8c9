/*
 * Talks to the DeepSeek chat endpoint, either for one whole answer or as a stream of chunks. Both
 * ways build their HTTP request in makeRequest and leave sending to ProviderClient, with profile
 * supplying the provider's name and error type. While streaming, DeepSeekLineReader passes each
 * line to readStreamLine and keeps the tool-call assembler alive between lines. DeepSeekChatClient
 * only unpacks its arguments and forwards them to the free functions.
 */
#include "models/DeepSeekClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "models/AnthropicClient.h"
#include "models/OpenAIClient.h"
#include "models/OpenAIToolTranslation.h"
#include "models/StreamJson.h"
#include "models/anthropic/ClientSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

QString DeepSeekErrorTag::missingKeyText()
{
    return u"Missing DeepSeek API key. Add it in Settings."_s;
}

namespace DeepSeekClient {

namespace {

const ProviderClient::Profile &profile()
{
    // Built once and shared; the function in it wraps an HTTP status and message as a
    // DeepSeekError that can be thrown later.
    static const ProviderClient::Profile deepSeek { u"DeepSeek"_s,
        [](int status, QString message) { return std::make_exception_ptr(DeepSeekError::httpError(status, message)); } };
    return deepSeek;
}

/// Each line stands alone; the assembled calls come at the end. A whole reply ends with "[DONE]".
class DeepSeekLineReader final : public ProviderClient::LineReader {
public:
    void readLine(QByteArrayView line, QList<AssistantStreamChunk> &out) override
    {
        // The flag is only ever set, so lines after the end marker cannot undo it.
        if (readStreamLine(line, out, m_assembler))
            m_done = true;
    }
    void finish(QList<AssistantStreamChunk> &out) override { m_assembler.flush(out); }
    [[nodiscard]] bool sawClosingEvent() const override { return m_done; }

private:
    // Lives as long as the reply, because the pieces of one tool call may be spread over several
    // lines.
    OpenAIToolStreamAssembler m_assembler;
    bool m_done = false;
};

} // namespace

HttpRequest makeRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, const QList<QJsonObject> &tools)
{
    const qsizetype estimated = ProviderClient::estimatedTokens(messages);
    // The estimate covers the messages but not the context or the tools. A prompt exactly at the
    // limit passes, and one over it is reported before the key is even looked up.
    if (estimated > promptTokenLimit)
        throw DeepSeekError::promptTooLarge(estimated, promptTokenLimit);

    HttpRequest request = ProviderClient::jsonPost(Endpoints::appending(Endpoints::shared().deepseek, u"chat/completions"));
    const std::optional<QString> key = KeychainStore::providerKey(AIProvider::deepseek);
    if (!key)
        throw DeepSeekError::missingAPIKey();
    ProviderClient::setBearer(request, *key);

    // The system text is the first entry of the message list, ahead of the translated conversation
    // turns.
    QJsonArray list { QJsonObject {
        { u"role"_s, u"system"_s }, { u"content"_s, AnthropicClient::systemText(context) } } };
    for (const QJsonValue &message : OpenAIToolTranslation::chatMessages(OpenAIToolTranslation::turns(messages)))
        list.append(message);
    QJsonObject body { { u"model"_s, model.rawValue() }, { u"stream"_s, stream }, { u"messages"_s, list } };
    const QJsonArray toolList = OpenAIToolTranslation::chatTools(tools);
    // Without tools the member is left out of the body instead of being sent as an empty array.
    if (!toolList.isEmpty())
        body.insert(u"tools"_s, toolList);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

void validateResponse(const HttpResponse &response, const QByteArray &body)
{
    if (AnthropicClient::reportedStatus(response) != 200)
        profile().fail(response, body);
}

// True means the end marker was read. Lines that carry no data and ordinary chunks both give
// false.
bool readStreamLine(QByteArrayView line, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler)
{
    QByteArrayView payload;
    if (StreamJson::readEventLine(line, payload) != StreamJson::EventLine::data)
        return false;
    // Tested before the chunk reading, since the marker is not a JSON chunk.
    if (StreamJson::isDoneMarker(payload))
        return true;
    // The chat-chunk reading of the OpenAI client, one line at a time: a line it does not take is
    // simply dropped, never joined with the next.
    OpenAIClient::handleChatChunk(payload, out, assembler);
    return false;
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    // A single user message, with no streaming, extra context or tools.
    HttpRequest request = makeRequest(
        { AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) }, model, false, std::nullopt, {});
    const QByteArray body = co_await ProviderClient::sendForBody(profile(), std::move(request), std::move(stop));
    co_return ProviderClient::chatCompletionText(body);
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<AnthropicClient::Message> messages, AIModel model,
    std::optional<QString> context, std::optional<QList<QJsonObject>> tools, std::stop_token stop)
{
    // The request is built by this callable, so a missing key or an oversized prompt is thrown
    // when it is run, not here. It owns its captures because the parameters are gone once this
    // function returns.
    auto request = [messages = std::move(messages), model, context = std::move(context), tools = std::move(tools)] {
        // Absent tools are treated like an empty list.
        return makeRequest(messages, model, true, context, tools.value_or(QList<QJsonObject>()));
    };
    return ProviderClient::stream(profile(), std::move(request), std::make_unique<DeepSeekLineReader>(), std::move(stop));
}

} // namespace DeepSeekClient

QCoro::AsyncGenerator<AssistantStreamChunk> DeepSeekChatClient::stream(ChatRequest request, std::stop_token stop)
{
    return DeepSeekClient::stream(std::move(request.messages), request.model, std::move(request.system),
        std::move(request.tools), std::move(stop));
}

QCoro::Task<QString> DeepSeekChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return DeepSeekClient::complete(std::move(prompt), model, std::move(stop));
}

// One instance for the whole process, created on first use.
DeepSeekChatClient &DeepSeekChatClient::shared()
{
    static DeepSeekChatClient client;
    return client;
}
