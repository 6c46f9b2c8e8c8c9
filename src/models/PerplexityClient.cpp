#include "models/PerplexityClient.h"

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

PerplexityError::PerplexityError(Case kind, QString message)
    : m_case(kind)
    , m_message(message.toStdString())
{
}

PerplexityError PerplexityError::httpError(int status, QString message)
{
    PerplexityError error(Case::httpError, std::move(message));
    error.m_status = status;
    return error;
}

PerplexityError PerplexityError::promptTooLarge(qsizetype estimated, qsizetype limit)
{
    return PerplexityError(Case::promptTooLarge, promptTooLargeText(estimated, limit));
}

PerplexityError PerplexityError::missingAPIKey()
{
    return PerplexityError(Case::missingAPIKey, u"Missing Perplexity API key. Add it in Settings."_s);
}

namespace PerplexityClient {

namespace {

QString errorText(int status, const QByteArray &body)
{
    return providerErrorText(status, AnthropicClient::utf8OrEmpty(body), ErrorService::provider(u"Perplexity"_s));
}

} // namespace

HttpRequest makeRequest(
    const QList<AnthropicClient::Message> &messages, AIModel model, bool stream, const std::optional<QString> &context)
{
    QStringList texts;
    texts.reserve(messages.size());
    for (const AnthropicClient::Message &message : messages)
        texts.append(message.content);
    const qsizetype estimated = estimatedTokenCount(texts.join(u"\n\n"_s));
    if (estimated > promptTokenLimit)
        throw PerplexityError::promptTooLarge(estimated, promptTokenLimit);

    HttpRequest request
        = HttpRequest::make(Endpoints::appending(Endpoints::shared().perplexity, u"chat/completions"), "POST");
    request.setHeader("Content-Type", "application/json");
    const std::optional<QString> key = KeychainStore::providerKey(AIProvider::perplexity);
    if (!key)
        throw PerplexityError::missingAPIKey();
    request.setHeader("Authorization", QByteArray("Bearer " + key->toUtf8()));

    QString system = webSearchSystemPrompt();
    if (context && !context->trimmed().isEmpty())
        system = QString(system % u"\n\nContext for this conversation:\n"_s % *context);

    OrderedJson list = OrderedJson::array();
    list.append(OrderedJson::object().insert(u"role"_s, u"system"_s).insert(u"content"_s, system));
    for (const AnthropicClient::Message &message : messages)
        list.append(OrderedJson::object().insert(u"role"_s, message.role).insert(u"content"_s, message.content));
    OrderedJson body = OrderedJson::object();
    body.insert(u"model"_s, model.rawValue()).insert(u"stream"_s, stream).insert(u"messages"_s, std::move(list));
    request.body = body.toJson();
    return request;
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

void readStreamLine(QByteArrayView line, QSet<QString> &seenURLs, QList<AssistantStreamChunk> &out)
{
    const QByteArrayView trimmed = AnthropicClient::trimmedLine(line);
    if (!trimmed.startsWith("data:"))
        return;
    const QByteArrayView payload = AnthropicClient::trimmedLine(trimmed.sliced(5));
    if (payload == "[DONE]" || !payload.isValidUtf8())
        return;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject chunk = document.object();
    // Read the whole event strictly first, so that a malformed one yields nothing at all.
    QStringList urls;
    QStringList texts;
    const QJsonValue choices = chunk.value(u"choices"_s);
    if (!choices.isArray())
        return;
    for (const QJsonValue &choice : choices.toArray()) {
        if (!choice.isObject())
            return;
        const QJsonValue delta = choice.toObject().value(u"delta"_s);
        if (!delta.isObject())
            return;
        const QJsonValue content = delta.toObject().value(u"content"_s);
        if (content.isString())
            texts.append(content.toString());
        else if (!content.isUndefined() && !content.isNull())
            return;
    }
    const QJsonValue citations = chunk.value(u"citations"_s);
    if (citations.isArray()) {
        for (const QJsonValue &url : citations.toArray()) {
            if (!url.isString())
                return;
            urls.append(url.toString());
        }
    } else if (!citations.isUndefined() && !citations.isNull())
        return;

    for (const QString &url : std::as_const(urls)) {
        if (!seenURLs.contains(url)) {
            seenURLs.insert(url);
            out.append(AssistantStreamChunk::source(WebSource::make(url)));
        }
    }
    for (const QString &text : std::as_const(texts)) {
        if (!text.isEmpty())
            out.append(AssistantStreamChunk::text(text));
    }
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    HttpRequest request
        = makeRequest({ AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) }, model, false, std::nullopt);
    const HttpReply reply = co_await sendWithOneRetry(std::move(request), stop);
    if (!AnthropicClient::isHTTP(reply.response) || reply.response.status != 200) {
        const int status = AnthropicClient::reportedStatus(reply.response);
        throw PerplexityError::httpError(status, errorText(status, reply.body));
    }
    co_return completionText(reply.body);
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(
    QList<AnthropicClient::Message> messages, AIModel model, std::optional<QString> context, std::stop_token stop)
{
    QSet<QString> seenURLs;
    HttpRequest request = makeRequest(messages, model, true, context);
    ByteStream response = co_await streamWithOneRetry(std::move(request), stop);
    if (AnthropicClient::isHTTP(response.response) && response.response.status != 200) {
        const QByteArray body = co_await AnthropicClient::readWholeBody(response.lines);
        throw PerplexityError::httpError(response.response.status, errorText(response.response.status, body));
    }
    co_yield AssistantStreamChunk::webSearchStarted();
    QList<AssistantStreamChunk> chunks;
    auto line = co_await response.lines.begin();
    while (line != response.lines.end()) {
        readStreamLine(*line, seenURLs, chunks);
        for (AssistantStreamChunk &chunk : chunks)
            co_yield std::move(chunk);
        chunks.clear();
        co_await ++line;
    }
}

} // namespace PerplexityClient

QCoro::AsyncGenerator<AssistantStreamChunk> PerplexityChatClient::stream(ChatRequest request, std::stop_token stop)
{
    return PerplexityClient::stream(
        std::move(request.messages), request.model, std::move(request.system), std::move(stop));
}

QCoro::Task<QString> PerplexityChatClient::complete(QString prompt, AIModel model, std::stop_token stop)
{
    return PerplexityClient::complete(std::move(prompt), model, std::move(stop));
}

PerplexityChatClient &PerplexityChatClient::shared()
{
    static PerplexityChatClient client;
    return client;
}
