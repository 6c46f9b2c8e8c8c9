/*
 * Turns a stored conversation and its tool specifications into the JSON objects of a Gemini
 * request, and reads function calls back out of streamed chunks. Going out, tools() builds
 * declarations whose schemas pass through the recursive cleanSchema(), and contents() makes one
 * entry per message. Coming in, streamedCalls() gives each call an id that carries the function
 * name. That id links both directions: when a tool result comes without its call earlier in the
 * list, contents() takes the name from the id. No state is kept between calls, so the caller
 * supplies the running index.
 */
#include "models/gemini/GeminiToolTranslation.h"

#include "base/json/OrderedJson.h"

#include <QtCore/QHash>
#include <QtCore/QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace GeminiToolTranslation {

namespace {

// Shared by callID() and functionNameInCallID(), which must agree on it. The prefix holds dashes
// itself, so the parser starts looking for its separator after it.
constexpr QLatin1StringView callIDPrefix { "gemini-call-" };

// Callers check for an object first: toObject() gives an empty object for anything else, so
// another value would come back as {} rather than unchanged.
QJsonObject cleanedOrUnchanged(const QJsonValue &value)
{
    return cleanSchema(value.toObject());
}

// True for an empty array too, as std::all_of is.
bool allObjects(const QJsonArray &array)
{
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isObject(); });
}

/// The member as an array of objects; empty when it is missing, not an array, or holds anything else.
QJsonArray objectArray(const QJsonObject &object, const QString &key)
{
    const QJsonArray array = object.value(key).toArray();
    return allObjects(array) ? array : QJsonArray();
}

} // namespace

const QSet<QString> &allowedSchemaKeys()
{
    static const QSet<QString> keys { u"type"_s, u"format"_s, u"description"_s, u"nullable"_s, u"enum"_s, u"items"_s,
        u"properties"_s, u"required"_s, u"anyOf"_s, u"minItems"_s, u"maxItems"_s, u"minimum"_s, u"maximum"_s };
    return keys;
}

QString callID(qsizetype index, const QString &name)
{
    return callIDPrefix + QString::number(index) + u'-' + name;
}

std::optional<QString> functionNameInCallID(const QString &id)
{
    if (!id.startsWith(callIDPrefix))
        return std::nullopt;
    // The first dash after the prefix ends the index, so a name may hold dashes: in
    // "gemini-call-2-get-weather" the search starts at 12, finds the dash at 13 and returns
    // "get-weather".
    const qsizetype dash = id.indexOf(u'-', callIDPrefix.size());
    // Refuses an id with no second part as well as one that stops at the dash, such as
    // "gemini-call-2-".
    if (dash < 0 || dash + 1 >= id.size())
        return std::nullopt;
    return id.mid(dash + 1);
}

// Recurses through the nested schemas, building a new object at each level; the input is left as
// it was.
QJsonObject cleanSchema(const QJsonObject &schema)
{
    const QSet<QString> &allowed = allowedSchemaKeys();
    QJsonObject out;
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        const QString key = it.key();
        const QJsonValue value = it.value();
        if (!allowed.contains(key))
            continue;
        // The keys in here are parameter names, not schema keywords, so they are kept without a
        // look at the allowed set: a parameter called "title" survives, while a "title" keyword
        // beside "type" is dropped.
        if (key == u"properties") {
            // A "properties" that is not an object is dropped, whereas "items" and "anyOf" of an
            // unexpected shape are copied as they are by the last branch.
            if (!value.isObject())
                continue;
            QJsonObject properties;
            const QJsonObject input = value.toObject();
            for (auto property = input.begin(); property != input.end(); ++property) {
                const QJsonValue propertyValue = property.value();
                properties.insert(property.key(),
                    propertyValue.isObject() ? QJsonValue(cleanedOrUnchanged(propertyValue)) : propertyValue);
            }
            out.insert(key, properties);
        } else if (key == u"items" && value.isObject()) {
            out.insert(key, cleanedOrUnchanged(value));
        } else if (key == u"anyOf" && value.isArray()) {
            const QJsonArray input = value.toArray();
            const bool allObjects
                = std::all_of(input.begin(), input.end(), [](const QJsonValue &v) { return v.isObject(); });
            // One element that is not an object keeps the whole array uncleaned, since cleaning
            // would turn that element into {}.
            if (!allObjects) {
                out.insert(key, value);
                continue;
            }
            QJsonArray cleaned;
            for (const QJsonValue &element : input)
                cleaned.append(cleanedOrUnchanged(element));
            out.insert(key, cleaned);
        } else {
            out.insert(key, value);
        }
    }
    return out;
}

std::optional<QJsonObject> functionDeclaration(const QJsonObject &specification)
{
    const QJsonValue name = specification.value(u"name"_s);
    if (!name.isString() || name.toString().isEmpty())
        return std::nullopt;
    QJsonObject declaration { { u"name"_s, name } };
    const QJsonValue description = specification.value(u"description"_s);
    if (description.isString() && !description.toString().isEmpty())
        declaration.insert(u"description"_s, description);
    const QJsonValue schema = specification.value(u"input_schema"_s);
    if (schema.isObject()) {
        const QJsonObject cleaned = cleanSchema(schema.toObject());
        // Looked up after cleaning, so {"type": "object", "properties": {}} leaves the declaration
        // without "parameters", as does a "properties" that cleaning dropped.
        const QJsonValue properties = cleaned.value(u"properties"_s);
        if (properties.isObject() && !properties.toObject().isEmpty())
            declaration.insert(u"parameters"_s, cleaned);
    }
    return declaration;
}

std::optional<QJsonArray> tools(const QList<QJsonObject> &specifications)
{
    QJsonArray declarations;
    for (const QJsonObject &specification : specifications) {
        // A specification without a usable name is skipped and the others still go through.
        if (std::optional<QJsonObject> declaration = functionDeclaration(specification))
            declarations.append(*declaration);
    }
    if (declarations.isEmpty())
        return std::nullopt;
    return QJsonArray { QJsonObject { { u"functionDeclarations"_s, declarations } } };
}

QJsonObject functionCallPart(const QString &name, const QString &inputJSON)
{
    // A failed parse gives a null document, for which isObject() is false, so broken text, empty
    // text and a top-level array all end as empty args.
    const QJsonDocument input = QJsonDocument::fromJson(inputJSON.toUtf8());
    const QJsonObject args = input.isObject() ? input.object() : QJsonObject();
    return QJsonObject { { u"functionCall"_s, QJsonObject { { u"name"_s, name }, { u"args"_s, args } } } };
}

QList<StreamedCall> streamedCalls(const QJsonObject &chunk, qsizetype startIndex)
{
    const QJsonArray candidates = objectArray(chunk, u"candidates"_s);
    if (candidates.isEmpty())
        return {};
    // toObject() and toArray() give empty values for missing members, so a chunk without content
    // or parts falls through to an empty list without further checks.
    const QJsonArray parts = objectArray(candidates.first().toObject().value(u"content"_s).toObject(), u"parts"_s);
    QList<StreamedCall> calls;
    for (const QJsonValue &part : parts) {
        const QJsonObject call = part.toObject().value(u"functionCall"_s).toObject();
        const QJsonValue name = call.value(u"name"_s);
        if (!name.isString() || name.toString().isEmpty())
            continue;
        const QByteArray arguments = OrderedJson::write(call.value(u"args"_s).toObject());
        // The index counts accepted calls, not parts: with startIndex 3, a text part followed by
        // two calls gives indexes 3 and 4. To keep ids distinct across the chunks of a response,
        // the caller must move startIndex on by the number of calls returned.
        calls.append(StreamedCall {
            callID(startIndex + calls.size(), name.toString()), name.toString(), QString::fromUtf8(arguments) });
    }
    return calls;
}

} // namespace GeminiToolTranslation

namespace GeminiClient {

QJsonArray contents(const QList<AnthropicClient::Message> &messages)
{
    using namespace GeminiToolTranslation;
    // Filled while walking the messages in order, so a result finds its name here when its tool
    // use came earlier in the list.
    QHash<QString, QString> namesByCallID;
    QJsonArray out;
    for (const AnthropicClient::Message &message : messages) {
        QJsonArray parts;
        QString role;
        // Tool uses settle the role as "model" and tool results as "user"; message.role is read in
        // the last branch alone.
        if (!message.toolUses.isEmpty()) {
            if (!message.content.isEmpty())
                parts.append(QJsonObject { { u"text"_s, message.content } });
            for (const AnthropicClient::ToolUseBlock &use : message.toolUses) {
                namesByCallID.insert(use.id, use.name);
                parts.append(functionCallPart(use.name, use.inputJSON));
            }
            role = u"model"_s;
        } else if (!message.toolResults.isEmpty()) {
            for (const AnthropicClient::ToolResultBlock &result : message.toolResults) {
                const auto recorded = namesByCallID.constFind(result.toolUseID);
                // The recorded name comes first, then the one inside the id, and last the
                // placeholder "tool", so the response has a name even for a foreign id.
                const QString name = recorded != namesByCallID.cend()
                    ? *recorded
                    : functionNameInCallID(result.toolUseID).value_or(u"tool"_s);
                const QString text = result.isError ? u"Error: "_s + result.content : result.content;
                parts.append(QJsonObject { { u"functionResponse"_s,
                    QJsonObject { { u"name"_s, name }, { u"response"_s, QJsonObject { { u"result"_s, text } } } } } });
            }
            if (!message.content.isEmpty())
                parts.append(QJsonObject { { u"text"_s, message.content } });
            role = u"user"_s;
        } else {
            // Added even when empty, unlike in the branches above, so the parts of a plain message
            // hold at least one entry.
            parts.append(QJsonObject { { u"text"_s, message.content } });
            for (const AnthropicClient::InlineImage &image : message.images) {
                parts.append(QJsonObject { { u"inline_data"_s,
                    QJsonObject { { u"mime_type"_s, image.mediaType }, { u"data"_s, image.base64 } } } });
            }
            role = message.role == u"assistant" ? u"model"_s : u"user"_s;
        }
        out.append(QJsonObject { { u"role"_s, role }, { u"parts"_s, parts } });
    }
    return out;
}

} // namespace GeminiClient
