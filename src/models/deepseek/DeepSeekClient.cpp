#include "models/DeepSeekClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/text/TokenEstimate.h"
#include "models/AnthropicClient.h"
#include "models/OpenAIClient.h"
#include "models/OpenAIToolTranslation.h"
#include "models/RequestErrorText.h"
#include "models/StreamJson.h"
#include "models/Transport.h"
#include "models/anthropic/ClientSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

DeepSeekError::DeepSeekError(Case kind, QString message)
    : m_case(kind)
    , m_message(message.toStdString())
{
}

DeepSeekError DeepSeekError::httpError(int status, QString message)
{
    DeepSeekError error(Case::httpError, std::move(message));
    error.m_status = status;
    return error;
}

DeepSeekError DeepSeekError::promptTooLarge(qsizetype estimated, qsizetype limit)
{
    DeepSeekError error(Case::promptTooLarge, promptTooLargeText(estimated, limit));
    error.m_estimated = estimated;
    return error;
}

DeepSeekError DeepSeekError::missingAPIKey()
{
    return DeepSeekError(Case::missingAPIKey, u"Missing DeepSeek API key. Add it in Settings."_s);
}

namespace DeepSeekClient {

namespace {

QString errorText(int status, const QByteArray &body)
{
    return providerErrorText(status, AnthropicClient::utf8OrEmpty(body), ErrorService::provider(u"DeepSeek"_s));
}

} // namespace

HttpRequest makeRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, const QList<QJsonObject> &tools)
{
    QStringList texts;
    texts.reserve(messages.size());
    for (const AnthropicClient::Message &message : messages)
        texts.append(message.content);
    const qsizetype estimated = estimatedTokenCount(texts.join(u"\n\n"_s));
    if (estimated > promptTokenLimit)
        throw DeepSeekError::promptTooLarge(estimated, promptTokenLimit);

    HttpRequest request
        = HttpRequest::make(Endpoints::appending(Endpoints::shared().deepseek, u"chat/completions"), "POST");
    request.setHeader("Content-Type", "application/json");
    const std::optional<QString> key = KeychainStore::providerKey(AIProvider::deepseek);
    if (!key)
        throw DeepSeekError::missingAPIKey();
    request.setHeader("Authorization", QByteArray("Bearer " + key->toUtf8()));

    QJsonArray list { QJsonObject {
        { u"role"_s, u"system"_s }, { u"content"_s, AnthropicClient::systemText(context) } } };
    for (const QJsonValue &message : OpenAIToolTranslation::chatMessages(OpenAIToolTranslation::turns(messages)))
        list.append(message);
    QJsonObject body { { u"model"_s, model.rawValue() }, { u"stream"_s, stream }, { u"messages"_s, list } };
    const QJsonArray toolList = OpenAIToolTranslation::chatTools(tools);
    if (!toolList.isEmpty())
        body.insert(u"tools"_s, toolList);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

void validateResponse(const HttpResponse &response, const QByteArray &body)
{
    const int status = AnthropicClient::reportedStatus(response);
    if (status != 200)
        throw DeepSeekError::httpError(status, errorText(status, body));
}

void readStreamLine(QByteArrayView line, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler)
{
    QByteArrayView payload;
    if (StreamJson::readEventLine(line, payload) != StreamJson::EventLine::data || StreamJson::isDoneMarker(payload))
        return;
    // The chat-chunk reading of the OpenAI client, one line at a time: a line it does not take is
    // simply dropped, never joined with the next.
    OpenAIClient::handleChatChunk(payload, out, assembler);
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    HttpRequest request = makeRequest(
        { AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) }, model, false, std::nullopt, {});
    const HttpReply reply = co_await sendWithOneRetry(std::move(request), stop);
    validateResponse(reply.response, reply.body);
    co_return OpenAIClient::completionText(reply.body);
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<AnthropicClient::Message> messages, AIModel model,
    std::optional<QString> context, std::optional<QList<QJsonObject>> tools, std::stop_token stop)
{
    OpenAIToolStreamAssembler assembler;
    HttpRequest request = makeRequest(messages, model, true, context, tools.value_or(QList<QJsonObject>()));
    ByteStream response = co_await streamWithOneRetry(std::move(request), stop);
    if (AnthropicClient::isHTTP(response.response) && response.response.status != 200) {
        const QByteArray body = co_await AnthropicClient::readWholeBody(response.lines);
        throw DeepSeekError::httpError(response.response.status, errorText(response.response.status, body));
    }
    QList<AssistantStreamChunk> chunks;
    auto line = co_await response.lines.begin();
    while (line != response.lines.end()) {
        readStreamLine(*line, chunks, assembler);
        for (AssistantStreamChunk &chunk : chunks)
            co_yield std::move(chunk);
        chunks.clear();
        co_await ++line;
    }
    assembler.flush(chunks);
    for (AssistantStreamChunk &chunk : chunks)
        co_yield std::move(chunk);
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

DeepSeekChatClient &DeepSeekChatClient::shared()
{
    static DeepSeekChatClient client;
    return client;
}
