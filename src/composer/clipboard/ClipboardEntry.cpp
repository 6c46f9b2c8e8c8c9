#include "composer/clipboard/ClipboardEntry.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

QJsonObject ClipboardEntry::toJson() const
{
    QJsonObject object;
    object.insert(u"id"_s, JsonCoding::toJson(id));
    object.insert(u"text"_s, text);
    object.insert(u"copiedAt"_s, JsonCoding::toJson(copiedAt));
    JsonCoding::insertOptional(object, u"sourceApp"_s, sourceApp);
    return object;
}

ClipboardEntry ClipboardEntry::fromJson(const QJsonObject &object)
{
    ClipboardEntry entry;
    entry.id = JsonCoding::requireUuid(object, u"id"_s);
    entry.text = JsonCoding::requireString(object, u"text"_s);
    entry.copiedAt = JsonCoding::requireDate(object, u"copiedAt"_s);
    entry.sourceApp = JsonCoding::optionalString(object, u"sourceApp"_s);
    return entry;
}

QByteArray ClipboardEntry::encodeList(const QList<ClipboardEntry> &entries)
{
    QJsonArray array;
    for (const ClipboardEntry &entry : entries)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ClipboardEntry>> ClipboardEntry::decodeList(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<ClipboardEntry> entries;
    const QJsonArray array = document.array();
    entries.reserve(array.size());
    try {
        for (const QJsonValue &value : array) {
            if (!value.isObject())
                return std::nullopt;
            entries.append(fromJson(value.toObject()));
        }
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
    return entries;
}
