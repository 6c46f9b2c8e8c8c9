// The OpenAI one-shot completion and the streaming exchange over both request forms.
#include "models/OpenAIClient.h"

#include "base/json/JsonCoding.h"
#include "models/RequestErrorText.h"
#include "models/Transport.h"
#include "models/anthropic/ClientSupport.h"

using namespace Qt::StringLiterals;

namespace OpenAIClient {

namespace {

QString errorText(int status, const QByteArray &body)
{
    return providerErrorText(status, AnthropicClient::utf8OrEmpty(body), ErrorService::provider(u"OpenAI"_s));
}

} // namespace

void validateResponse(const HttpResponse &response, const QByteArray &body)
{
    const int status = AnthropicClient::reportedStatus(response);
    if (status != 200)
        throw OpenAIError::httpError(status, errorText(status, body));
}

QString completionText(const QByteArray &body)
{
    const QJsonObject reply = JsonCoding::parseObject(body);
    const QJsonArray choices = JsonCoding::requireArray(reply, u"choices"_s);
    if (choices.isEmpty())
        return {};
    if (!choices.first().isObject())
        throw JsonDecodeError(u"choices"_s);
    const auto message = JsonCoding::optionalObject(choices.first().toObject(), u"message"_s);
    if (!message)
        return {};
    return JsonCoding::optionalString(*message, u"content"_s).value_or(QString());
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    HttpRequest request = makeChatRequest({ AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) }, model,
        false, std::nullopt, {}, std::nullopt);
    const HttpReply reply = co_await sendWithOneRetry(std::move(request), stop);
    validateResponse(reply.response, reply.body);
    co_return completionText(reply.body);
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(StreamOptions options, std::stop_token stop)
{
    ResponsesStreamState state(options.captureReasoning);
    OpenAIToolStreamAssembler assembler;
    HttpRequest request = options.useResponses
        ? makeResponsesRequest(options.messages, options.model, true, options.context, options.tools, options.effort,
            options.webSearch, options.captureReasoning)
        : makeChatRequest(options.messages, options.model, true, options.context, options.tools, options.effort);
    ByteStream response = co_await streamWithOneRetry(std::move(request), stop);
    if (AnthropicClient::isHTTP(response.response) && response.response.status != 200) {
        const QByteArray body = co_await AnthropicClient::readWholeBody(response.lines);
        throw OpenAIError::httpError(response.response.status, errorText(response.response.status, body));
    }

    const bool useResponses = options.useResponses;
    QList<AssistantStreamChunk> chunks;
    const auto handler = [&](QByteArrayView text) {
        return useResponses ? handleResponsesEvent(text, chunks, state, assembler)
                            : handleChatChunk(text, chunks, assembler);
    };
    ServerSentLines reader;
    auto line = co_await response.lines.begin();
    while (line != response.lines.end()) {
        reader.readLine(*line, handler);
        for (AssistantStreamChunk &chunk : chunks)
            co_yield std::move(chunk);
        chunks.clear();
        co_await ++line;
    }
    reader.finish(handler);
    assembler.flush(chunks);
    for (AssistantStreamChunk &chunk : chunks)
        co_yield std::move(chunk);
}

} // namespace OpenAIClient

QCoro::AsyncGenerator<AssistantStreamChunk> OpenAIChatClient::stream(ChatRequest request, std::stop_token stop)
{
    OpenAIClient::StreamOptions options;
    options.captureReasoning = request.reasoningWithTools;
    options.useResponses = request.responsesFlag;
    options.messages = std::move(request.messages);
    options.model = request.model;
    options.context = std::move(request.system);
    options.tools = request.tools.value_or(QList<QJsonObject>());
    options.effort = request.reasoning;
    options.webSearch = request.webSearch;
    return OpenAIClient::stream(std::move(options), std::move(stop));
}

QCoro::Task<QString> OpenAIChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return OpenAIClient::complete(std::move(prompt), model, std::move(stop));
}

OpenAIChatClient &OpenAIChatClient::shared()
{
    static OpenAIChatClient client;
    return client;
}
