#include "models/GeminiClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"
#include "base/text/TokenEstimate.h"
#include "models/AnthropicClient.h"
#include "models/RequestErrorText.h"
#include "models/Transport.h"
#include "models/anthropic/ClientSupport.h"
#include "models/anthropic/StreamReader.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

GeminiError::GeminiError(Case kind, QString message)
    : m_case(kind)
    , m_message(message.toStdString())
{
}

GeminiError GeminiError::httpError(int status, QString message)
{
    GeminiError error(Case::httpError, std::move(message));
    error.m_status = status;
    return error;
}

GeminiError GeminiError::promptTooLarge(qsizetype estimated, qsizetype limit)
{
    GeminiError error(Case::promptTooLarge, promptTooLargeText(estimated, limit));
    error.m_estimated = estimated;
    error.m_limit = limit;
    return error;
}

GeminiError GeminiError::missingAPIKey()
{
    return GeminiError(Case::missingAPIKey, u"Missing Google Gemini API key. Add it in Settings."_s);
}

namespace GeminiClient {

namespace {

QString errorText(int status, const QByteArray &body)
{
    return providerErrorText(status, AnthropicClient::utf8OrEmpty(body), ErrorService::provider(u"Google Gemini"_s));
}

/// The array member as a list of objects; throws JsonDecodeError when an element is not one.
QList<QJsonObject> objectList(const QJsonObject &object, const QString &key)
{
    QList<QJsonObject> out;
    const std::optional<QJsonArray> array = JsonCoding::optionalArray(object, key);
    if (!array)
        return out;
    for (const QJsonValue &value : *array) {
        if (!value.isObject())
            throw JsonDecodeError(key);
        out.append(value.toObject());
    }
    return out;
}

/// The members of a reply chunk this client reads, decoded strictly (a member of the wrong type
/// fails the whole chunk, a missing one is fine).
struct GenerateContentResponse {
    struct WebSource {
        std::optional<QString> uri;
        std::optional<QString> title;
    };
    /// The first candidate's text parts, in order.
    QStringList texts;
    /// The first candidate's grounding chunks' web entries (absent entries kept as empty).
    QList<WebSource> grounding;

    static GenerateContentResponse decode(const QJsonObject &reply)
    {
        GenerateContentResponse out;
        const QList<QJsonObject> candidates = objectList(reply, u"candidates"_s);
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const QJsonObject &candidate = candidates[i];
            QStringList texts;
            if (const auto content = JsonCoding::optionalObject(candidate, u"content"_s)) {
                for (const QJsonObject &part : objectList(*content, u"parts"_s)) {
                    if (auto text = JsonCoding::optionalString(part, u"text"_s))
                        texts.append(*text);
                }
            }
            QList<WebSource> grounding;
            if (const auto metadata = JsonCoding::optionalObject(candidate, u"groundingMetadata"_s)) {
                for (const QJsonObject &chunk : objectList(*metadata, u"groundingChunks"_s)) {
                    WebSource source;
                    if (const auto web = JsonCoding::optionalObject(chunk, u"web"_s)) {
                        source.uri = JsonCoding::optionalString(*web, u"uri"_s);
                        source.title = JsonCoding::optionalString(*web, u"title"_s);
                    }
                    grounding.append(std::move(source));
                }
            }
            if (i == 0) {
                out.texts = std::move(texts);
                out.grounding = std::move(grounding);
            }
        }
        return out;
    }
};

} // namespace

QUrl endpointURL(AIModel model, bool stream)
{
    const QString path
        = u"v1beta/models/"_s + model.rawValue() + (stream ? u":streamGenerateContent"_s : u":generateContent"_s);
    QUrl url = Endpoints::appending(Endpoints::shared().gemini, path);
    if (stream)
        url.setQuery(u"alt=sse"_s);
    return url;
}

QByteArray requestBody(const QList<AnthropicClient::Message> &messages, const std::optional<QString> &context,
    bool webSearch, const QList<QJsonObject> &tools)
{
    QJsonObject body {
        { u"system_instruction"_s,
            QJsonObject {
                { u"parts"_s, QJsonArray { QJsonObject { { u"text"_s, AnthropicClient::systemText(context) } } } } } },
        { u"contents"_s, contents(messages) },
        { u"generationConfig"_s, QJsonObject { { u"maxOutputTokens"_s, maxOutputTokens } } },
    };
    if (const std::optional<QJsonArray> declarations = GeminiToolTranslation::tools(tools))
        body.insert(u"tools"_s, *declarations);
    else if (webSearch)
        body.insert(u"tools"_s, QJsonArray { QJsonObject { { u"google_search"_s, QJsonObject() } } });
    return OrderedJson::write(body);
}

HttpRequest makeRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, bool webSearch, const std::optional<QList<QJsonObject>> &tools)
{
    QStringList texts;
    texts.reserve(messages.size());
    for (const AnthropicClient::Message &message : messages)
        texts.append(message.content);
    const qsizetype estimated = estimatedTokenCount(texts.join(u"\n\n"_s));
    if (estimated > promptTokenLimit)
        throw GeminiError::promptTooLarge(estimated, promptTokenLimit);

    const std::optional<QString> key = KeychainStore::providerKey(AIProvider::gemini);
    if (!key)
        throw GeminiError::missingAPIKey();
    HttpRequest request = HttpRequest::make(endpointURL(model, stream), "POST");
    request.setHeader("Content-Type", "application/json");
    request.setHeader("x-goog-api-key", key->toUtf8());
    request.body = GeminiClient::requestBody(messages, context, webSearch, tools.value_or(QList<QJsonObject>()));
    return request;
}

void validateResponse(const HttpReply &reply)
{
    if (reply.response.status == 200)
        return;
    const int status = AnthropicClient::reportedStatus(reply.response);
    throw GeminiError::httpError(status, errorText(status, reply.body));
}

QString completionText(const QByteArray &body)
{
    return GenerateContentResponse::decode(JsonCoding::parseObject(body)).texts.join(QString());
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    HttpRequest request = GeminiClient::makeRequest({ AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) },
        model, false, std::nullopt, false, std::nullopt);
    const HttpReply reply = co_await sendWithOneRetry(std::move(request), stop);
    validateResponse(reply);
    co_return completionText(reply.body);
}

void readStreamLine(QByteArrayView line, StreamState &state, QList<AssistantStreamChunk> &out)
{
    const QByteArrayView trimmed = AnthropicClient::trimmedLine(line);
    if (!trimmed.startsWith("data:"))
        return;
    const QByteArrayView payload = AnthropicClient::trimmedLine(trimmed.sliced(5));
    if (!payload.isValidUtf8())
        return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject chunk = document.object();
    GenerateContentResponse reply;
    try {
        reply = GenerateContentResponse::decode(chunk);
    } catch (const JsonDecodeError &) {
        return;
    }

    const QString text = reply.texts.join(QString());
    if (!text.isEmpty())
        out.append(AssistantStreamChunk::text(text));

    for (GeminiToolTranslation::StreamedCall &call :
        GeminiToolTranslation::streamedCalls(chunk, state.pendingCalls.size())) {
        out.append(AssistantStreamChunk::toolUseStarted(call.name));
        state.pendingCalls.append(std::move(call));
    }

    for (const GenerateContentResponse::WebSource &web : std::as_const(reply.grounding)) {
        if (!web.uri || state.seenURLs.contains(*web.uri))
            continue;
        state.seenURLs.insert(*web.uri);
        if (!state.searchStartedYielded) {
            state.searchStartedYielded = true;
            out.append(AssistantStreamChunk::webSearchStarted());
        }
        out.append(AssistantStreamChunk::source(WebSource::make(*web.uri, web.title)));
    }
}

void finishStream(StreamState &state, QList<AssistantStreamChunk> &out)
{
    if (state.pendingCalls.isEmpty())
        return;
    for (GeminiToolTranslation::StreamedCall &call : state.pendingCalls)
        out.append(AssistantStreamChunk::toolCall(
            ToolCallRequest { std::move(call.id), std::move(call.name), std::move(call.argumentsJSON) }));
    state.pendingCalls.clear();
    out.append(AssistantStreamChunk::stopReason(u"tool_use"_s));
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(QList<AnthropicClient::Message> messages, AIModel model,
    std::optional<QString> context, bool webSearch, std::optional<QList<QJsonObject>> tools, std::stop_token stop)
{
    StreamState state;
    HttpRequest request = GeminiClient::makeRequest(messages, model, true, context, webSearch, tools);
    ByteStream response = co_await streamWithOneRetry(std::move(request), stop);
    if (AnthropicClient::isHTTP(response.response) && response.response.status != 200) {
        const QByteArray body = co_await AnthropicClient::readWholeBody(response.lines);
        const int status = AnthropicClient::reportedStatus(response.response);
        throw GeminiError::httpError(status, errorText(status, body));
    }
    QList<AssistantStreamChunk> chunks;
    auto line = co_await response.lines.begin();
    while (line != response.lines.end()) {
        readStreamLine(*line, state, chunks);
        for (AssistantStreamChunk &chunk : chunks)
            co_yield std::move(chunk);
        chunks.clear();
        co_await ++line;
    }
    finishStream(state, chunks);
    for (AssistantStreamChunk &chunk : chunks)
        co_yield std::move(chunk);
}

} // namespace GeminiClient

QCoro::AsyncGenerator<AssistantStreamChunk> GeminiChatClient::stream(ChatRequest request, std::stop_token stop)
{
    return GeminiClient::stream(std::move(request.messages), request.model, std::move(request.system),
        request.webSearch, std::move(request.tools), std::move(stop));
}

QCoro::Task<QString> GeminiChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return GeminiClient::complete(std::move(prompt), model, std::move(stop));
}

GeminiChatClient &GeminiChatClient::shared()
{
    static GeminiChatClient client;
    return client;
}
