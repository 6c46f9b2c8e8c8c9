#include "models/OpenAIToolTranslation.h"

#include "models/ConversationMessage.h"

#include <QtCore/QJsonDocument>

#include <optional>

using namespace Qt::StringLiterals;

namespace OpenAIToolTranslation {

namespace {

QString dataURL(const Image &image)
{
    return u"data:"_s % image.mediaType % u";base64,"_s % image.base64;
}

QString argumentsOrEmptyObject(const QString &arguments)
{
    return arguments.isEmpty() ? u"{}"_s : arguments;
}

/// The name, the description (when usable) and the parameters of a specification; none without a
/// usable name.
struct ToolParts {
    QString name;
    std::optional<QString> description;
    QJsonObject parameters;
};

std::optional<ToolParts> toolParts(const QJsonObject &specification)
{
    const QJsonValue name = specification.value(u"name"_s);
    if (!name.isString() || name.toString().isEmpty())
        return std::nullopt;
    ToolParts parts;
    parts.name = name.toString();
    const QJsonValue description = specification.value(u"description"_s);
    if (description.isString() && !description.toString().isEmpty())
        parts.description = description.toString();
    const QJsonValue schema = specification.value(u"input_schema"_s);
    parts.parameters = schema.isObject()
        ? schema.toObject()
        : QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, QJsonObject() } };
    return parts;
}

} // namespace

Turn turn(const AnthropicClient::Message &message)
{
    return message.openAITurn();
}

QList<Turn> turns(const QList<AnthropicClient::Message> &messages)
{
    QList<Turn> out;
    out.reserve(messages.size());
    for (const AnthropicClient::Message &message : messages)
        out.append(turn(message));
    return out;
}

QString resultText(const Result &result)
{
    return result.isError ? QString(u"Error: "_s % result.content) : result.content;
}

QJsonValue chatContent(const Turn &turn)
{
    if (turn.images.isEmpty())
        return turn.text;
    QJsonArray parts { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, turn.text } } };
    for (const Image &image : turn.images) {
        parts.append(QJsonObject {
            { u"type"_s, u"image_url"_s }, { u"image_url"_s, QJsonObject { { u"url"_s, dataURL(image) } } } });
    }
    return parts;
}

QJsonArray chatMessages(const QList<Turn> &turns)
{
    QJsonArray messages;
    for (const Turn &turn : turns) {
        if (!turn.results.isEmpty()) {
            for (const Result &result : turn.results) {
                messages.append(QJsonObject {
                    { u"role"_s, u"tool"_s }, { u"tool_call_id"_s, result.id }, { u"content"_s, resultText(result) } });
            }
            if (!turn.text.isEmpty())
                messages.append(QJsonObject { { u"role"_s, turn.role }, { u"content"_s, turn.text } });
        } else if (!turn.calls.isEmpty()) {
            QJsonArray calls;
            for (const Call &call : turn.calls) {
                calls.append(QJsonObject { { u"id"_s, call.id }, { u"type"_s, u"function"_s },
                    { u"function"_s,
                        QJsonObject { { u"name"_s, call.name },
                            { u"arguments"_s, argumentsOrEmptyObject(call.argumentsJSON) } } } });
            }
            QJsonObject message { { u"role"_s, u"assistant"_s }, { u"tool_calls"_s, calls } };
            if (!turn.text.isEmpty())
                message.insert(u"content"_s, turn.text);
            messages.append(message);
        } else {
            messages.append(QJsonObject { { u"role"_s, turn.role }, { u"content"_s, chatContent(turn) } });
        }
    }
    return messages;
}

QJsonValue responsesContent(const Turn &turn)
{
    if (turn.images.isEmpty())
        return turn.text;
    QJsonArray parts;
    if (!turn.text.isEmpty())
        parts.append(QJsonObject { { u"type"_s, u"input_text"_s }, { u"text"_s, turn.text } });
    for (const Image &image : turn.images)
        parts.append(QJsonObject { { u"type"_s, u"input_image"_s }, { u"image_url"_s, dataURL(image) } });
    return parts;
}

QJsonArray responsesInput(const QList<Turn> &turns)
{
    QJsonArray items;
    for (const Turn &turn : turns) {
        for (const Result &result : turn.results) {
            items.append(QJsonObject { { u"type"_s, u"function_call_output"_s }, { u"call_id"_s, result.id },
                { u"output"_s, resultText(result) } });
        }
        if (!turn.calls.isEmpty()) {
            for (const QString &replay : turn.replayItems) {
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(replay.toUtf8(), &error);
                if (error.error == QJsonParseError::NoError && document.isObject())
                    items.append(document.object());
            }
            if (!turn.text.isEmpty())
                items.append(QJsonObject { { u"role"_s, u"assistant"_s }, { u"content"_s, turn.text } });
            for (const Call &call : turn.calls) {
                items.append(QJsonObject { { u"type"_s, u"function_call"_s }, { u"call_id"_s, call.id },
                    { u"name"_s, call.name }, { u"arguments"_s, argumentsOrEmptyObject(call.argumentsJSON) } });
            }
        } else if (!turn.text.isEmpty() || !turn.images.isEmpty()) {
            items.append(QJsonObject { { u"role"_s, turn.role }, { u"content"_s, responsesContent(turn) } });
        }
    }
    return items;
}

QJsonArray chatTools(const QList<QJsonObject> &specifications)
{
    QJsonArray tools;
    for (const QJsonObject &specification : specifications) {
        const std::optional<ToolParts> parts = toolParts(specification);
        if (!parts)
            continue;
        QJsonObject function { { u"name"_s, parts->name }, { u"parameters"_s, parts->parameters } };
        if (parts->description)
            function.insert(u"description"_s, *parts->description);
        tools.append(QJsonObject { { u"type"_s, u"function"_s }, { u"function"_s, function } });
    }
    return tools;
}

QJsonArray responsesTools(const QList<QJsonObject> &specifications)
{
    QJsonArray tools;
    for (const QJsonObject &specification : specifications) {
        const std::optional<ToolParts> parts = toolParts(specification);
        if (!parts)
            continue;
        QJsonObject tool { { u"type"_s, u"function"_s }, { u"name"_s, parts->name }, { u"strict"_s, false },
            { u"parameters"_s, parts->parameters } };
        if (parts->description)
            tool.insert(u"description"_s, *parts->description);
        tools.append(tool);
    }
    return tools;
}

} // namespace OpenAIToolTranslation
