/*
 * Turns notes into their stored JSON and back. Writing goes from the list through each note's own
 * object into one array, and reading takes the same path in reverse, with the caller's clock
 * filling in a missing creation date. Reading keeps what it can: a note that fails is dropped and
 * flagged while its neighbours survive, so a caller should look at the damage flag as well as the
 * notes.
 */
#include "docks/todos/TodoItem.h"

#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

OrderedJson TodoItem::toJson() const
{
    OrderedJson object = OrderedJson::object();
    object.insert(u"id"_s, JsonCoding::uuidText(id));
    object.insert(u"text"_s, text);
    object.insert(u"isDone"_s, isDone);
    object.insert(u"colorIndex"_s, colorIndex);
    object.insert(u"createdAt"_s, JsonCoding::secondsSinceReferenceDate(createdAt));
    object.insert(u"updatedAt"_s, JsonCoding::secondsSinceReferenceDate(updatedAt));
    if (completedAt)
        object.insert(u"completedAt"_s, JsonCoding::secondsSinceReferenceDate(*completedAt));
    if (dueAt)
        object.insert(u"dueAt"_s, JsonCoding::secondsSinceReferenceDate(*dueAt));
    object.insert(u"dueHasTime"_s, dueHasTime);
    if (sourceURL)
        object.insert(u"sourceURL"_s, *sourceURL);
    return object;
}

TodoItem TodoItem::fromJson(const QJsonObject &object, const QDateTime &now)
{
    TodoItem item;
    // A note stored without an id gets a fresh one at each read, so two reads of the same bytes
    // give notes that do not compare equal.
    item.id = JsonCoding::optionalUuid(object, u"id"_s).value_or(QUuid::createUuid());
    item.text = JsonCoding::optionalString(object, u"text"_s).value_or(QString());
    item.isDone = JsonCoding::optionalBool(object, u"isDone"_s).value_or(false);
    item.colorIndex = JsonCoding::optionalInt(object, u"colorIndex"_s).value_or(0);
    item.createdAt = JsonCoding::optionalDate(object, u"createdAt"_s).value_or(now.toUTC());
    // Must follow the reading of createdAt, whose value it falls back on; an object with neither
    // date gets `now` for both.
    item.updatedAt = JsonCoding::optionalDate(object, u"updatedAt"_s).value_or(item.createdAt);
    item.completedAt = JsonCoding::optionalDate(object, u"completedAt"_s);
    item.dueAt = JsonCoding::optionalDate(object, u"dueAt"_s);
    item.dueHasTime = JsonCoding::optionalBool(object, u"dueHasTime"_s).value_or(false);
    item.sourceURL = JsonCoding::optionalString(object, u"sourceURL"_s);
    return item;
}

namespace TodoItemCoding {

QByteArray encode(const QList<TodoItem> &items)
{
    OrderedJson array = OrderedJson::array();
    for (const TodoItem &item : items)
        array.append(item.toJson());
    return array.toJson();
}

Decoded decode(const QByteArray &json, const QDateTime &now)
{
    Decoded decoded;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Valid JSON of another kind, such as a single object, counts as damage too, and no notes are
    // returned.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        decoded.damaged = true;
        return decoded;
    }
    const QJsonArray array = document.array();
    for (const QJsonValue &value : array) {
        if (!value.isObject()) {
            decoded.damaged = true;
            continue;
        }
        // Caught for each note, so a key of the wrong type costs that note and the loop goes on
        // with the next.
        try {
            decoded.items.append(TodoItem::fromJson(value.toObject(), now));
        } catch (const JsonDecodeError &) {
            decoded.damaged = true;
        }
    }
    return decoded;
}

} // namespace TodoItemCoding
