#include "conversation/StoredTurnDisplay.h"

#include "account/PrivacyRedactor.h"
#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

template <typename T, typename Decode>
QList<T> requireObjects(const QJsonObject &object, const QString &key, Decode decode)
{
    QList<T> list;
    for (const QJsonValue &value : JsonCoding::requireArray(object, key)) {
        if (!value.isObject())
            throw JsonDecodeError(key);
        list.append(decode(value.toObject()));
    }
    return list;
}

template <typename T> QJsonArray objectArray(const QList<T> &list)
{
    QJsonArray array;
    for (const T &value : list)
        array.append(value.toJson());
    return array;
}

} // namespace

QJsonObject StoredTurnDisplay::Source::toJson() const
{
    QJsonObject object { { u"url"_s, url } };
    JsonCoding::insertOptional(object, u"title"_s, title);
    return object;
}

StoredTurnDisplay::Source StoredTurnDisplay::Source::fromJson(const QJsonObject &object)
{
    return { JsonCoding::requireString(object, u"url"_s), JsonCoding::optionalString(object, u"title"_s) };
}

QList<WebSource> StoredTurnDisplay::webSources() const
{
    QList<WebSource> list;
    list.reserve(sources.size());
    for (const Source &source : sources)
        list.append(WebSource::make(source.url, source.title));
    return list;
}

QList<StoredTurnDisplay::Source> StoredTurnDisplay::sourcesFrom(const QList<WebSource> &webSources)
{
    QList<Source> list;
    list.reserve(webSources.size());
    for (const WebSource &source : webSources)
        list.append({ source.url, source.title });
    return list;
}

StoredTurnDisplay StoredTurnDisplay::redacted() const
{
    StoredTurnDisplay copy = *this;
    copy.content = PrivacyRedactor::redact(content);
    if (error)
        copy.error = PrivacyRedactor::redact(*error);
    for (QString &line : copy.toolActivities)
        line = PrivacyRedactor::redact(line);
    for (TurnContext &context : copy.contexts) {
        for (QString &line : context.activities)
            line = PrivacyRedactor::redact(line);
        for (TurnContext::Item &item : context.items) {
            item.title = PrivacyRedactor::redact(item.title);
            if (item.detail)
                item.detail = PrivacyRedactor::redact(*item.detail);
        }
    }
    return copy;
}

QJsonObject StoredTurnDisplay::toJson() const
{
    QJsonObject object { { u"content"_s, content }, { u"sources"_s, objectArray(sources) },
        { u"toolActivities"_s, QJsonArray::fromStringList(toolActivities) }, { u"contexts"_s, objectArray(contexts) },
        { u"vaultNotes"_s, objectArray(vaultNotes) } };
    JsonCoding::insertOptional(object, u"modelName"_s, modelName);
    if (toolAttribution)
        object.insert(u"toolAttribution"_s, toolAttribution->toJson());
    JsonCoding::insertOptional(object, u"vaultSkippedCount"_s, vaultSkippedCount);
    JsonCoding::insertOptional(object, u"vaultWithheldCount"_s, vaultWithheldCount);
    JsonCoding::insertOptional(object, u"thinkingSeconds"_s, thinkingSeconds);
    JsonCoding::insertOptional(object, u"answerSeconds"_s, answerSeconds);
    JsonCoding::insertOptional(object, u"error"_s, error);
    if (errorAsksForKey)
        object.insert(u"errorAsksForKey"_s, true);
    return object;
}

StoredTurnDisplay StoredTurnDisplay::fromJson(const QJsonObject &object)
{
    StoredTurnDisplay display;
    display.content = JsonCoding::requireString(object, u"content"_s);
    display.modelName = JsonCoding::optionalString(object, u"modelName"_s);
    display.sources = requireObjects<Source>(object, u"sources"_s, &Source::fromJson);
    for (const QJsonValue &value : JsonCoding::requireArray(object, u"toolActivities"_s)) {
        if (!value.isString())
            throw JsonDecodeError(u"toolActivities"_s);
        display.toolActivities.append(value.toString());
    }
    display.contexts = requireObjects<TurnContext>(object, u"contexts"_s, &TurnContext::fromJson);
    if (const std::optional<QJsonObject> attribution = JsonCoding::optionalObject(object, u"toolAttribution"_s))
        display.toolAttribution = ToolAttribution::fromJson(*attribution);
    display.vaultNotes = requireObjects<VaultCitation>(object, u"vaultNotes"_s, &VaultCitation::fromJson);
    display.vaultSkippedCount = JsonCoding::optionalInteger(object, u"vaultSkippedCount"_s);
    display.vaultWithheldCount = JsonCoding::optionalInteger(object, u"vaultWithheldCount"_s);
    display.thinkingSeconds = JsonCoding::optionalDouble(object, u"thinkingSeconds"_s);
    display.answerSeconds = JsonCoding::optionalDouble(object, u"answerSeconds"_s);
    display.error = JsonCoding::optionalString(object, u"error"_s);
    display.errorAsksForKey = JsonCoding::optionalBool(object, u"errorAsksForKey"_s).value_or(false);
    return display;
}

QString stripAssistantMarkers(const QString &text)
{
    static const QRegularExpression googleNote(u"(?s)\\n*\\[Google actions taken this turn: .*?\\]\\s*$"_s);
    static const QRegularExpression imageNote(u"\\s*\\[Generated an image for: .*?\\]\\s*$"_s);
    QString result = text;
    result.remove(googleNote);
    result.remove(imageNote);
    return result.trimmed();
}
