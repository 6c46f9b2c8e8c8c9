#include "models/PerplexityClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"
#include "models/AnthropicClient.h"
#include "models/anthropic/ClientSupport.h"
#include "models/anthropic/StreamReader.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

QString PerplexityErrorTag::missingKeyText()
{
    return u"Missing Perplexity API key. Add it in Settings."_s;
}

namespace PerplexityClient {

namespace {

const ProviderClient::Profile &profile()
{
    static const ProviderClient::Profile perplexity { u"Perplexity"_s, [](int status, QString message) {
                                                         return std::make_exception_ptr(
                                                             PerplexityError::httpError(status, message));
                                                     } };
    return perplexity;
}

/// Every answer searches the web: the search is announced as soon as the stream is open.
/// A whole reply ends with "[DONE]" or, before it, a chunk whose choice gives its finish reason.
class PerplexityLineReader final : public ProviderClient::LineReader {
public:
    void begin(QList<AssistantStreamChunk> &out) override { out.append(AssistantStreamChunk::webSearchStarted()); }
    void readLine(QByteArrayView line, QList<AssistantStreamChunk> &out) override
    {
        if (readStreamLine(line, m_seenURLs, out))
            m_finished = true;
    }
    [[nodiscard]] bool sawClosingEvent() const override { return m_finished; }

private:
    QSet<QString> m_seenURLs;
    bool m_finished = false;
};

} // namespace

HttpRequest makeRequest(
    const QList<AnthropicClient::Message> &messages, AIModel model, bool stream, const std::optional<QString> &context)
{
    const qsizetype estimated = ProviderClient::estimatedTokens(messages);
    if (estimated > promptTokenLimit)
        throw PerplexityError::promptTooLarge(estimated, promptTokenLimit);

    HttpRequest request
        = ProviderClient::jsonPost(Endpoints::appending(Endpoints::shared().perplexity, u"chat/completions"));
    const std::optional<QString> key = KeychainStore::providerKey(AIProvider::perplexity);
    if (!key)
        throw PerplexityError::missingAPIKey();
    ProviderClient::setBearer(request, *key);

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
    return ProviderClient::chatCompletionText(body);
}

bool readStreamLine(QByteArrayView line, QSet<QString> &seenURLs, QList<AssistantStreamChunk> &out)
{
    const QByteArrayView trimmed = AnthropicClient::trimmedLine(line);
    if (!trimmed.startsWith("data:"))
        return false;
    const QByteArrayView payload = AnthropicClient::trimmedLine(trimmed.sliced(5));
    if (payload == "[DONE]")
        return true;
    if (!payload.isValidUtf8())
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject chunk = document.object();
    // Read the whole event strictly first, so that a malformed one yields nothing at all.
    QStringList urls;
    QStringList texts;
    bool finished = false;
    const QJsonValue choices = chunk.value(u"choices"_s);
    if (!choices.isArray())
        return false;
    for (const QJsonValue &choice : choices.toArray()) {
        if (!choice.isObject())
            return false;
        if (choice.toObject().value(u"finish_reason"_s).isString())
            finished = true;
        const QJsonValue delta = choice.toObject().value(u"delta"_s);
        if (!delta.isObject())
            return false;
        const QJsonValue content = delta.toObject().value(u"content"_s);
        if (content.isString())
            texts.append(content.toString());
        else if (!content.isUndefined() && !content.isNull())
            return false;
    }
    const QJsonValue citations = chunk.value(u"citations"_s);
    if (citations.isArray()) {
        for (const QJsonValue &url : citations.toArray()) {
            if (!url.isString())
                return false;
            urls.append(url.toString());
        }
    } else if (!citations.isUndefined() && !citations.isNull())
        return false;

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
    return finished;
}

QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token stop)
{
    HttpRequest request
        = makeRequest({ AnthropicClient::Message::plain(u"user"_s, std::move(prompt)) }, model, false, std::nullopt);
    const QByteArray body = co_await ProviderClient::sendForBody(profile(), std::move(request), std::move(stop));
    co_return completionText(body);
}

QCoro::AsyncGenerator<AssistantStreamChunk> stream(
    QList<AnthropicClient::Message> messages, AIModel model, std::optional<QString> context, std::stop_token stop)
{
    auto request = [messages = std::move(messages), model, context = std::move(context)] {
        return makeRequest(messages, model, true, context);
    };
    return ProviderClient::stream(
        profile(), std::move(request), std::make_unique<PerplexityLineReader>(), std::move(stop));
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
