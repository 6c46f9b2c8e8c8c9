// Building the Messages request: body, cache markers, tool list and the prompt-size guard.
#include "models/AnthropicClient.h"

#include "account/KeychainStore.h"
#include "account/KeychainStoreReadAhead.h"
#include "base/Endpoints.h"
#include "base/json/OrderedJson.h"
#include "base/text/TokenEstimate.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

QString AnthropicErrorTag::missingKeyText()
{
    return u"Missing Anthropic API key. Add it to the keyring or to the build setting QUORVEL_DEFAULT_ANTHROPIC_KEY "
             "for development."_s;
}

std::optional<QString> toolSpecsJSONText(const QList<QJsonObject> &tools)
{
    QJsonArray array;
    for (const QJsonObject &tool : tools)
        array.append(tool);
    return QString::fromUtf8(OrderedJson::write(array));
}

namespace AnthropicClient {

namespace {

QJsonObject cacheMarker()
{
    return QJsonObject { { u"type"_s, u"ephemeral"_s } };
}

QJsonObject textBlock(const QString &text)
{
    return QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, text } };
}

/// The tool input as an object; anything but a JSON object gives {}.
QJsonObject toolInput(const QString &inputJSON)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(inputJSON.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

QJsonArray toolBlocks(const Message &message, bool isLast)
{
    QJsonArray blocks;
    for (const ToolResultBlock &result : message.toolResults) {
        QJsonObject block { { u"type"_s, u"tool_result"_s }, { u"tool_use_id"_s, result.toolUseID },
            { u"content"_s, result.content } };
        if (result.isError)
            block.insert(u"is_error"_s, true);
        blocks.append(block);
    }
    if (!message.content.isEmpty())
        blocks.append(textBlock(message.content));
    for (const ToolUseBlock &use : message.toolUses) {
        blocks.append(QJsonObject { { u"type"_s, u"tool_use"_s }, { u"id"_s, use.id }, { u"name"_s, use.name },
            { u"input"_s, toolInput(use.inputJSON) } });
    }
    if (isLast && !blocks.isEmpty()) {
        QJsonObject last = blocks.last().toObject();
        last.insert(u"cache_control"_s, cacheMarker());
        blocks.replace(blocks.size() - 1, last);
    }
    return blocks;
}

QJsonArray imageBlocks(const Message &message)
{
    QJsonArray blocks { textBlock(message.content) };
    for (const InlineImage &image : message.images) {
        blocks.append(QJsonObject { { u"type"_s, u"image"_s },
            { u"source"_s,
                QJsonObject { { u"type"_s, u"base64"_s }, { u"media_type"_s, image.mediaType },
                    { u"data"_s, image.base64 } } } });
    }
    return blocks;
}

} // namespace

QString systemText(const std::optional<QString> &context)
{
    if (context && !context->trimmed().isEmpty())
        return QString(defaultSystemPrompt() % u"\n\nContext for this conversation:\n"_s % *context);
    return defaultSystemPrompt();
}

QJsonValue messageContent(const Message &message, bool isLast)
{
    if (!message.toolUses.isEmpty() || !message.toolResults.isEmpty())
        return toolBlocks(message, isLast);
    if (!message.images.isEmpty())
        return imageBlocks(message);
    if (isLast) {
        QJsonObject block = textBlock(message.content);
        block.insert(u"cache_control"_s, cacheMarker());
        return QJsonArray { block };
    }
    return message.content;
}

qsizetype estimatedPromptTokens(const QList<Message> &messages, const QList<QJsonObject> &tools)
{
    QStringList texts;
    texts.reserve(messages.size() + 1);
    for (const Message &message : messages) {
        QString text = message.content;
        for (const ToolUseBlock &use : message.toolUses)
            text += use.inputJSON;
        for (const ToolResultBlock &result : message.toolResults)
            text += result.content;
        texts.append(std::move(text));
    }
    texts.append(tools.isEmpty() ? QString() : toolSpecsJSONText(tools).value_or(QString()));
    return estimatedTokenCount(texts.join(u"\n\n"_s));
}

QByteArray requestBody(const QList<Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, bool webSearch, const QList<QJsonObject> &tools)
{
    QJsonObject systemBlock = textBlock(systemText(context));
    systemBlock.insert(u"cache_control"_s, cacheMarker());

    QJsonArray messageList;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message &message = messages[i];
        messageList.append(QJsonObject {
            { u"role"_s, message.role }, { u"content"_s, messageContent(message, i == messages.size() - 1) } });
    }

    // QJsonObject keeps its keys sorted, which is the order this body is written in.
    QJsonObject body { { u"model"_s, model.rawValue() }, { u"system"_s, QJsonArray { systemBlock } },
        { u"max_tokens"_s, maxTokens }, { u"stream"_s, stream }, { u"messages"_s, messageList } };

    QJsonArray toolList;
    if (webSearch && model.acceptsImages())
        toolList.append(
            QJsonObject { { u"type"_s, QLatin1String(webSearchToolType) }, { u"name"_s, u"web_search"_s } });
    for (const QJsonObject &tool : tools)
        toolList.append(tool);
    if (!toolList.isEmpty())
        body.insert(u"tools"_s, toolList);
    return OrderedJson::write(body);
}

HttpRequest makeRequest(const QList<Message> &messages, AIModel model, bool stream,
    const std::optional<QString> &context, bool webSearch, const std::optional<QList<QJsonObject>> &tools,
    ProviderKeyReadAhead *keyReadAhead)
{
    const QList<QJsonObject> toolSpecs = tools.value_or(QList<QJsonObject>());
    const qsizetype estimated = estimatedPromptTokens(messages, toolSpecs);
    if (estimated > promptTokenLimit)
        throw AnthropicError::promptTooLarge(estimated, promptTokenLimit);

    HttpRequest request
        = HttpRequest::make(Endpoints::appending(Endpoints::shared().anthropic, u"v1/messages"), "POST");
    request.setHeader("Content-Type", "application/json");
    // The body is written before the key is taken, so that writing it overlaps a read still running.
    QByteArray body = requestBody(messages, model, stream, context, webSearch, toolSpecs);
    const std::optional<QString> key = keyReadAhead != nullptr && keyReadAhead->provider() == AIProvider::anthropic
        ? keyReadAhead->take()
        : KeychainStore::anthropicAPIKey();
    if (!key)
        throw AnthropicError::missingAPIKey();
    request.setHeader("x-api-key", key->toUtf8());
    request.setHeader("anthropic-version", apiVersion);
    request.body = std::move(body);
    return request;
}

} // namespace AnthropicClient
