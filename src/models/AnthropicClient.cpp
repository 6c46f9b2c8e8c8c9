#include "models/AnthropicClient.h"

#include "base/json/JsonCoding.h"
#include "models/RequestErrorText.h"
#include "models/Transport.h"
#include "models/anthropic/ClientSupport.h"
#include "models/anthropic/StreamReader.h"

#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

namespace AnthropicClient {

namespace {

QString errorText(int status, const QByteArray &body)
{
    return providerErrorText(status, utf8OrEmpty(body), ErrorService::provider(u"Anthropic"_s));
}

} // namespace

QString completionText(const QByteArray &body)
{
    const QJsonObject reply = JsonCoding::parseObject(body);
    const QJsonArray content = JsonCoding::requireArray(reply, u"content"_s);
    for (const QJsonValue &value : content) {
        if (!value.isObject())
            throw JsonDecodeError(u"content"_s);
        const QJsonObject block = value.toObject();
        if (JsonCoding::requireString(block, u"type"_s) == u"text")
            return JsonCoding::optionalString(block, u"text"_s).value_or(QString());
    }
    return {};
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    HttpRequest request
        = makeRequest({ Message::plain(u"user"_s, std::move(prompt)) }, model, false, std::nullopt, false, std::nullopt);
    const HttpReply reply = co_await sendWithOneRetry(std::move(request), stop);
    if (!isHTTP(reply.response) || !reply.response.isSuccess()) {
        const int status = reportedStatus(reply.response);
        throw AnthropicError::httpError(status, errorText(status, reply.body));
    }
    co_return completionText(reply.body);
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<Message> messages, AIModel model,
    std::optional<QString> context, bool webSearch, std::optional<QList<QJsonObject>> tools, std::stop_token stop)
{
    StreamLineReader reader(EventDialect::anthropic);
    HttpRequest request = makeRequest(messages, model, true, context, webSearch, tools);
    ByteStream response = co_await streamWithOneRetry(std::move(request), stop);
    if (isHTTP(response.response) && !response.response.isSuccess()) {
        const QByteArray body = co_await readWholeBody(response.lines);
        throw AnthropicError::httpError(response.response.status, errorText(response.response.status, body));
    }
    QList<AssistantStreamChunk> chunks;
    auto line = co_await response.lines.begin();
    while (line != response.lines.end()) {
        reader.readLine(*line, chunks);
        for (AssistantStreamChunk &chunk : chunks)
            co_yield std::move(chunk);
        chunks.clear();
        co_await ++line;
    }
    reader.finish(chunks);
    for (AssistantStreamChunk &chunk : chunks)
        co_yield std::move(chunk);
}

} // namespace AnthropicClient

QCoro::AsyncGenerator<AssistantStreamChunk> AnthropicChatClient::stream(ChatRequest request, std::stop_token stop)
{
    return AnthropicClient::stream(std::move(request.messages), request.model, std::move(request.system),
        request.webSearch, std::move(request.tools), std::move(stop));
}

QCoro::Task<QString> AnthropicChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return AnthropicClient::complete(std::move(prompt), model, std::move(stop));
}

AnthropicChatClient &AnthropicChatClient::shared()
{
    static AnthropicChatClient client;
    return client;
}
