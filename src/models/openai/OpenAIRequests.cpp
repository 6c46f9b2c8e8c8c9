// Building the two OpenAI requests: key, headers, system text, bodies and the prompt-size guards.
#include "models/OpenAIClient.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/text/TokenEstimate.h"
#include "models/AnthropicClient.h"
#include "models/OpenAIToolTranslation.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

QString OpenAIErrorTag::missingKeyText()
{
    return u"Missing OpenAI API key. Add it in Settings."_s;
}

namespace OpenAIClient {

namespace {

// The texts are joined with blank lines and estimated as one. An estimate equal to the limit still
// passes; one token more throws.
void guardPromptSize(const QStringList &texts)
{
    const qsizetype estimated = estimatedTokenCount(texts.join(u"\n\n"_s));
    if (estimated > promptTokenLimit)
        throw OpenAIError::promptTooLarge(estimated, promptTokenLimit);
}

// apiKey() throws when no key is stored, so no request leaves here without its bearer header.
HttpRequest jsonPost(QStringView path)
{
    HttpRequest request = ProviderClient::jsonPost(Endpoints::appending(Endpoints::shared().openAI, path));
    ProviderClient::setBearer(request, apiKey());
    return request;
}

QByteArray written(const QJsonObject &body)
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

QString apiKey()
{
    // Looked up again for each request; no copy of the key is kept here.
    if (std::optional<QString> key = KeychainStore::providerKey(AIProvider::openAI))
        return *key;
    throw OpenAIError::missingAPIKey();
}

HttpRequest makeChatRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, const QList<QJsonObject> &tools, std::optional<ReasoningEffort> effort)
{
    QStringList texts;
    texts.reserve(messages.size());
    for (const AnthropicClient::Message &message : messages)
        texts.append(message.content);
    // Runs before jsonPost, so a prompt that is too large is reported as such even when the key is
    // missing as well.
    guardPromptSize(texts);

    HttpRequest request = jsonPost(u"v1/chat/completions");
    // In this form the system text travels as the first message, ahead of the conversation; the
    // Responses form puts it in "instructions".
    QJsonArray list { QJsonObject {
        { u"role"_s, u"system"_s }, { u"content"_s, AnthropicClient::systemText(context) } } };
    for (const QJsonValue &message : OpenAIToolTranslation::chatMessages(OpenAIToolTranslation::turns(messages)))
        list.append(message);
    QJsonObject body { { u"model"_s, model.rawValue() }, { u"stream"_s, stream },
        { u"max_completion_tokens"_s, maxOutputTokens }, { u"prompt_cache_key"_s, QLatin1String(promptCacheKey) },
        { u"messages"_s, list } };
    const QJsonArray toolList = OpenAIToolTranslation::chatTools(tools);
    // Tools decide before the effort does. With tools and a high effort the body says "none";
    // without tools the same effort is sent as given; with neither, the member is left out.
    if (!toolList.isEmpty()) {
        body.insert(u"tools"_s, toolList);
        body.insert(u"reasoning_effort"_s, u"none"_s);
    } else if (effort) {
        body.insert(u"reasoning_effort"_s, rawValue(*effort));
    }
    // The bytes are a snapshot of the body, so each member has to be inserted before this point.
    request.body = written(body);
    return request;
}

HttpRequest makeResponsesRequest(const QList<AnthropicClient::Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, const QList<QJsonObject> &tools, std::optional<ReasoningEffort> effort,
    bool webSearch, bool captureReasoning)
{
    QStringList texts;
    texts.reserve(messages.size());
    // Tool inputs and tool results go out as part of the input, so their text counts towards the
    // estimate along with the message's own.
    for (const AnthropicClient::Message &message : messages) {
        QString text = message.content;
        for (const AnthropicClient::ToolUseBlock &use : message.toolUses)
            text += use.inputJSON;
        for (const AnthropicClient::ToolResultBlock &result : message.toolResults)
            text += result.content;
        texts.append(std::move(text));
    }
    guardPromptSize(texts);

    HttpRequest request = jsonPost(u"v1/responses");
    QJsonArray toolList;
    // Web search is a tool entry of its own and comes first. With no web search and no other
    // tools, "tools" is sent as an empty array.
    if (webSearch)
        toolList.append(QJsonObject { { u"type"_s, u"web_search"_s } });
    for (const QJsonValue &tool : OpenAIToolTranslation::responsesTools(tools))
        toolList.append(tool);
    QJsonObject body { { u"model"_s, model.rawValue() }, { u"stream"_s, stream },
        { u"max_output_tokens"_s, maxOutputTokens }, { u"prompt_cache_key"_s, QLatin1String(promptCacheKey) },
        { u"instructions"_s, AnthropicClient::systemText(context) },
        { u"input"_s, OpenAIToolTranslation::responsesInput(OpenAIToolTranslation::turns(messages)) },
        { u"tools"_s, toolList }, { u"store"_s, false } };
    // With "store" false the service keeps no reply to refer back to, so the reasoning has to come
    // back inside the stream, in encrypted form.
    if (captureReasoning)
        body.insert(u"include"_s, QJsonArray { u"reasoning.encrypted_content"_s });
    // Tools force the effort to "none" only while reasoning is not captured. With tools and a high
    // effort, capturing sends the high effort and not capturing sends "none". The test looks at
    // the caller's tools, not at toolList, so web search alone leaves the chosen effort in place.
    // With no effort given and nothing forced, the member is absent.
    if (!captureReasoning && !tools.isEmpty())
        body.insert(u"reasoning"_s, QJsonObject { { u"effort"_s, u"none"_s } });
    else if (effort)
        body.insert(u"reasoning"_s, QJsonObject { { u"effort"_s, rawValue(*effort) } });
    request.body = written(body);
    return request;
}

} // namespace OpenAIClient
