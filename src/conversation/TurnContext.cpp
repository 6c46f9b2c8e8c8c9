/*
 * Converts the record of what a turn read to and from JSON, and maps tool names to the source they
 * read. Writing and reading mirror each other: nested items and corrections convert themselves,
 * and the source travels as a name from one shared table. Reading is strict and all or nothing, so
 * a malformed part throws JsonDecodeError out of TurnContext::fromJson and no partial context is
 * returned.
 */
#include "conversation/TurnContext.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>

using namespace Qt::StringLiterals;

std::optional<TurnContext::Source> TurnContext::sourceForTool(const QString &toolName)
{
    static const QHash<QString, Source> sources {
        { u"search_email"_s, Source::mail },
        { u"read_email"_s, Source::mail },
        { u"list_calendar_events"_s, Source::calendar },
        { u"slack_search_messages"_s, Source::slack },
        { u"slack_read_channel"_s, Source::slack },
        { u"slack_read_thread"_s, Source::slack },
        { u"slack_list_channels"_s, Source::slack },
        { u"notion_search"_s, Source::notion },
        { u"notion_read_page"_s, Source::notion },
        { u"granola_query_meetings"_s, Source::granola },
        { u"granola_list_meeting_folders"_s, Source::granola },
        { u"granola_list_meetings"_s, Source::granola },
        { u"granola_get_meetings"_s, Source::granola },
        { u"granola_get_meeting_transcript"_s, Source::granola },
        { u"granola_get_account_info"_s, Source::granola },
        { u"linear_search_issues"_s, Source::linear },
        { u"linear_read_issue"_s, Source::linear },
        { u"linear_list_teams"_s, Source::linear },
        { u"linear_list_projects"_s, Source::linear },
        { u"list_pull_requests"_s, Source::github },
        { u"get_pull_request"_s, Source::github },
        { u"list_pull_request_comments"_s, Source::github },
        { u"list_recent_commits"_s, Source::github },
        { u"search_vault"_s, Source::notes },
        { u"read_note"_s, Source::notes },
        { u"list_todos"_s, Source::todos },
        { u"search_memory"_s, Source::memory },
        { u"search_brain"_s, Source::memory },
    };
    // The iterator keeps "not found" apart from a real value. A plain value() call would return
    // the first enumerator for an unknown tool and so report it as mail.
    const auto found = sources.constFind(toolName);
    if (found == sources.cend())
        return std::nullopt;
    return *found;
}

QJsonObject QuerySpelling::Replacement::toJson() const
{
    return { { u"typed"_s, typed }, { u"meant"_s, meant } };
}

QuerySpelling::Replacement QuerySpelling::Replacement::fromJson(const QJsonObject &object)
{
    return { JsonCoding::requireString(object, u"typed"_s), JsonCoding::requireString(object, u"meant"_s) };
}

QJsonObject TurnContext::Item::toJson() const
{
    QJsonObject object { { u"id"_s, id }, { u"title"_s, title } };
    JsonCoding::insertOptional(object, u"detail"_s, detail);
    // Full encoding matters for the way back: Item::fromJson parses this text in strict mode,
    // which does not repair stray characters.
    if (url)
        object.insert(u"url"_s, url->toString(QUrl::FullyEncoded));
    return object;
}

TurnContext::Item TurnContext::Item::fromJson(const QJsonObject &object)
{
    Item item;
    item.id = JsonCoding::requireString(object, u"id"_s);
    item.title = JsonCoding::requireString(object, u"title"_s);
    item.detail = JsonCoding::optionalString(object, u"detail"_s);
    if (const std::optional<QString> text = JsonCoding::optionalString(object, u"url"_s)) {
        // An absent address leaves url unset, but a present one must parse. Empty text is not a
        // valid QUrl, so it throws as well.
        const QUrl url(*text, QUrl::StrictMode);
        if (!url.isValid())
            throw JsonDecodeError(u"url"_s);
        item.url = url;
    }
    return item;
}

namespace {

// Serves both directions, rawValue and sourceFromRawValue. The strings end up in the JSON, so
// changing one makes contexts written earlier fail to decode. A new enumerator needs a row here:
// without it rawValue returns empty text, which fromJson then rejects as an unknown source.
constexpr std::pair<TurnContext::Source, QLatin1StringView> rawValues[] = {
    { TurnContext::Source::mail, QLatin1StringView("mail") },
    { TurnContext::Source::calendar, QLatin1StringView("calendar") },
    { TurnContext::Source::slack, QLatin1StringView("slack") },
    { TurnContext::Source::notion, QLatin1StringView("notion") },
    { TurnContext::Source::granola, QLatin1StringView("granola") },
    { TurnContext::Source::linear, QLatin1StringView("linear") },
    { TurnContext::Source::github, QLatin1StringView("github") },
    { TurnContext::Source::notes, QLatin1StringView("notes") },
    { TurnContext::Source::todos, QLatin1StringView("todos") },
    { TurnContext::Source::memory, QLatin1StringView("memory") },
};

// T appears only in the return type, so callers must name it, while Decode is deduced. One bad
// element fails the whole list: for "items" holding an object and then the number 5, the first is
// decoded, the second throws with the key "items", and the list is discarded.
template <typename T, typename Decode>
QList<T> requireList(const QJsonObject &object, const QString &key, Decode decode)
{
    QList<T> list;
    for (const QJsonValue &value : JsonCoding::requireArray(object, key)) {
        if (!value.isObject())
            throw JsonDecodeError(key);
        list.append(decode(value.toObject()));
    }
    return list;
}

} // namespace

QString TurnContext::rawValue(Source source)
{
    for (const auto &[value, raw] : rawValues) {
        if (value == source)
            return raw;
    }
    return {};
}

std::optional<TurnContext::Source> TurnContext::sourceFromRawValue(const QString &raw)
{
    // The comparison is exact, so "mail" is found and "Mail" is not.
    for (const auto &[value, text] : rawValues) {
        if (raw == text)
            return value;
    }
    return std::nullopt;
}

QJsonObject TurnContext::toJson() const
{
    // Empty lists are still written, as empty arrays, because fromJson requires each of these keys
    // to be there.
    QJsonArray itemArray;
    for (const Item &item : items)
        itemArray.append(item.toJson());
    QJsonArray correctionArray;
    for (const QuerySpelling::Replacement &correction : corrections)
        correctionArray.append(correction.toJson());
    return { { u"source"_s, rawValue(source) }, { u"activities"_s, QJsonArray::fromStringList(activities) },
        { u"items"_s, itemArray }, { u"corrections"_s, correctionArray } };
}

TurnContext TurnContext::fromJson(const QJsonObject &object)
{
    TurnContext context;
    const std::optional<Source> source = sourceFromRawValue(JsonCoding::requireString(object, u"source"_s));
    if (!source)
        throw JsonDecodeError(u"source"_s);
    context.source = *source;
    for (const QJsonValue &value : JsonCoding::requireArray(object, u"activities"_s)) {
        // toString() turns a value of another type into empty text, so without this check a number
        // would become a blank activity line.
        if (!value.isString())
            throw JsonDecodeError(u"activities"_s);
        context.activities.append(value.toString());
    }
    // Order and duplicates are kept as read; uniqueness by id is not enforced here and is up to
    // whoever fills the context.
    context.items = requireList<Item>(object, u"items"_s, &Item::fromJson);
    context.corrections
        = requireList<QuerySpelling::Replacement>(object, u"corrections"_s, &QuerySpelling::Replacement::fromJson);
    return context;
}
