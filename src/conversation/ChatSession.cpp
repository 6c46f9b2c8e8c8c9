/*
 * Turns saved conversations and their messages into JSON and back. A list of messages goes through
 * the same two array helpers whether it stands alone as a payload or sits inside a session, so
 * both forms stay alike. Decoding is strict: a bad required field throws JsonDecodeError and ends
 * the whole decode. `fromPayload` turns that into nullopt, while `ChatSession::fromJson` lets it
 * reach the caller.
 */
#include "conversation/ChatSession.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

// One bad element fails the whole list, so a caller never gets a conversation with gaps. `key`
// only names the array in the error.
QList<StoredMessage> messagesFrom(const QJsonArray &array, const QString &key)
{
    QList<StoredMessage> messages;
    messages.reserve(array.size());
    for (const QJsonValue &value : array) {
        // Checked here because `toObject()` gives an empty object for a number or a string, and
        // the error would then be about a missing role.
        if (!value.isObject())
            throw JsonDecodeError(key);
        messages.append(StoredMessage::fromJson(value.toObject()));
    }
    return messages;
}

QJsonArray messagesArray(const QList<StoredMessage> &messages)
{
    QJsonArray array;
    for (const StoredMessage &message : messages)
        array.append(message.toJson());
    return array;
}

} // namespace

QJsonObject StoredMessage::toJson() const
{
    QJsonObject object { { u"role"_s, role }, { u"content"_s, content } };
    if (display)
        object.insert(u"display"_s, display->toJson());
    if (interrupted)
        object.insert(u"interrupted"_s, true);
    return object;
}

StoredMessage StoredMessage::fromJson(const QJsonObject &object)
{
    StoredMessage message;
    message.role = JsonCoding::requireString(object, u"role"_s);
    message.content = JsonCoding::requireString(object, u"content"_s);
    if (const std::optional<QJsonObject> display = JsonCoding::optionalObject(object, u"display"_s))
        message.display = StoredTurnDisplay::fromJson(*display);
    message.interrupted = JsonCoding::optionalBool(object, u"interrupted"_s).value_or(false);
    return message;
}

QByteArray StoredMessage::payload(const QList<StoredMessage> &messages)
{
    return QJsonDocument(messagesArray(messages)).toJson(QJsonDocument::Compact);
}

std::optional<QList<StoredMessage>> StoredMessage::fromPayload(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    // Empty bytes are a parse error and give nullopt, while `[]` gives a list without messages, so
    // callers can tell the two apart.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    try {
        return messagesFrom(document.array(), u"messages"_s);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

QJsonObject ChatSession::toJson() const
{
    QJsonObject object { { u"id"_s, id }, { u"title"_s, title }, { u"messages"_s, messagesArray(messages) },
        { u"modelID"_s, modelID }, { u"startedAt"_s, JsonCoding::toJson(startedAt) },
        { u"messageCount"_s, messageCount } };
    JsonCoding::insertOptional(object, u"projectID"_s, projectID);
    return object;
}

ChatSession ChatSession::fromJson(const QJsonObject &object)
{
    ChatSession session;
    session.id = JsonCoding::requireString(object, u"id"_s);
    session.title = JsonCoding::requireString(object, u"title"_s);
    session.messages = messagesFrom(JsonCoding::requireArray(object, u"messages"_s), u"messages"_s);
    session.modelID = JsonCoding::requireString(object, u"modelID"_s);
    session.startedAt = JsonCoding::requireDate(object, u"startedAt"_s);
    // Taken as stored, not counted from `messages`.
    session.messageCount = JsonCoding::requireInteger(object, u"messageCount"_s);
    session.projectID = JsonCoding::optionalString(object, u"projectID"_s);
    return session;
}
