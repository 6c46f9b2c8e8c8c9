/*
 * Turns a snapshot into JSON and back, and supplies the name folding and text order used to
 * compare records. Writing goes from encode through toJson; reading goes from decode through
 * snapshotFromJson to one reader per record type. Those readers share small field helpers that
 * treat a missing or null key as a default and throw JsonDecodeError on a wrong type.
 * snapshotFromJson catches that exception, so callers see either a full snapshot or none.
 */
#include "knowledge/brain/BrainLogic.h"

#include "knowledge/memory/MemoryTextSupport.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

namespace BrainLogic {

namespace {

// The order must match the Kind enum, since kindName and kindFromName convert between list
// position and enum value by a plain cast. A kind added to one has to be added at the same place
// in the other.
const QStringList &kindNames()
{
    static const QStringList names { u"person"_s, u"project"_s, u"company"_s, u"tool"_s, u"place"_s, u"topic"_s };
    return names;
}

QString digestSourceName(DigestSource source)
{
    return source == DigestSource::model ? u"model"_s : u"facts"_s;
}

QString episodeKindName(EpisodeKind kind)
{
    switch (kind) {
    case EpisodeKind::meeting:
        return u"meeting"_s;
    case EpisodeKind::note:
        return u"note"_s;
    case EpisodeKind::conversation:
        break;
    }
    return u"conversation"_s;
}

QJsonArray brainDates(const QList<Date> &dates)
{
    QJsonArray array;
    for (const Date &date : dates)
        array.append(date.seconds);
    return array;
}

// Null counts as missing, so the helpers that ask here first return their default instead of
// failing the type check that follows.
bool isAbsent(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    return it == object.constEnd() || it->isNull();
}

QString brainText(const QJsonObject &object, const QString &key, bool required)
{
    if (required)
        return JsonCoding::requireString(object, key);
    return JsonCoding::optionalString(object, key).value_or(QString());
}

QStringList brainTexts(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return {};
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        throw JsonDecodeError(key);
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        // One item of the wrong type rejects the whole list, and with it the snapshot; skipping it
        // would silently lose a key.
        if (!item.isString())
            throw JsonDecodeError(key);
        texts.append(item.toString());
    }
    return texts;
}

// No value is passed on as such, because the default differs by field and is chosen by the caller.
std::optional<Date> brainDate(const QJsonObject &object, const QString &key)
{
    const std::optional<double> seconds = JsonCoding::optionalDouble(object, key);
    if (!seconds)
        return std::nullopt;
    return Date { *seconds };
}

QList<Date> brainDateList(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return {};
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        throw JsonDecodeError(key);
    QList<Date> dates;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isDouble())
            throw JsonDecodeError(key);
        dates.append(Date { item.toDouble() });
    }
    return dates;
}

// Only an absent key gives the fallback; a value that is present but unknown throws, so a misspelt
// kind is not quietly read as a topic. Callers spell out T, as in brainRaw<Kind>, because it can't
// be deduced from a lambda or function passed as the std::function.
template <typename T>
T brainRaw(const QJsonObject &object, const QString &key, T fallback, const std::function<std::optional<T>(const QString &)> &parse)
{
    if (isAbsent(object, key))
        return fallback;
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw JsonDecodeError(key);
    const std::optional<T> parsed = parse(value.toString());
    if (!parsed)
        throw JsonDecodeError(key);
    return *parsed;
}

Entity entityFromJson(const QJsonObject &object)
{
    Entity thing;
    thing.id = brainText(object, u"id"_s, true);
    thing.name = brainText(object, u"name"_s, true);
    thing.kind = brainRaw<Kind>(object, u"kind"_s, Kind::topic, kindFromName);
    thing.aliases = brainTexts(object, u"aliases"_s);
    thing.digest = brainText(object, u"digest"_s, false);
    thing.digestSource = brainRaw<DigestSource>(object, u"digestSource"_s, DigestSource::facts,
        [](const QString &raw) -> std::optional<DigestSource> {
            if (raw == u"facts"_s)
                return DigestSource::facts;
            if (raw == u"model"_s)
                return DigestSource::model;
            return std::nullopt;
        });
    thing.factKeys = brainTexts(object, u"factKeys"_s);
    thing.pendingKeys = brainTexts(object, u"pendingKeys"_s);
    thing.mentions = brainDateList(object, u"mentions"_s);
    if (const std::optional<bool> pinned = JsonCoding::optionalBool(object, u"pinned"_s))
        thing.pinned = *pinned;
    thing.createdAt = brainDate(object, u"createdAt"_s).value_or(Date::distantPast());
    // Falls back to createdAt, so createdAt has to be read first.
    thing.updatedAt = brainDate(object, u"updatedAt"_s).value_or(thing.createdAt);
    return thing;
}

Episode episodeFromJson(const QJsonObject &object)
{
    Episode episode;
    episode.id = brainText(object, u"id"_s, true);
    episode.kind = brainRaw<EpisodeKind>(object, u"kind"_s, EpisodeKind::conversation,
        [](const QString &raw) -> std::optional<EpisodeKind> {
            // Comparing with the names episodeKindName writes keeps reading and writing in step. A
            // new kind must also join this list, or files that hold it are refused.
            for (EpisodeKind kind : { EpisodeKind::conversation, EpisodeKind::meeting, EpisodeKind::note }) {
                if (episodeKindName(kind) == raw)
                    return kind;
            }
            return std::nullopt;
        });
    episode.occurredAt = brainDate(object, u"occurredAt"_s).value_or(Date::distantPast());
    episode.title = brainText(object, u"title"_s, false);
    episode.opening = brainText(object, u"opening"_s, false);
    episode.factKeys = brainTexts(object, u"factKeys"_s);
    episode.entityIDs = brainTexts(object, u"entityIDs"_s);
    return episode;
}

} // namespace

const QList<Kind> &allKinds()
{
    static const QList<Kind> kinds { Kind::person, Kind::project, Kind::company, Kind::tool, Kind::place, Kind::topic };
    return kinds;
}

QString kindName(Kind kind)
{
    return kindNames().at(int(kind));
}

std::optional<Kind> kindFromName(const QString &raw)
{
    // The match is exact and case-sensitive: "tool" is found at position 3 and becomes Kind::tool,
    // while "Tool" gives none.
    const qsizetype index = kindNames().indexOf(raw);
    if (index < 0)
        return std::nullopt;
    return Kind(index);
}

QString nameKey(const QString &name)
{
    // Splitting and rejoining drops outer whitespace and shortens inner runs, so " Second   Brain"
    // and "second brain" share one key.
    return MemoryTextSupport::splitOnWhitespace(MemoryTextSupport::composedLower(name)).join(u' ');
}

bool textLess(const QString &a, const QString &b)
{
    const QString x = MemoryTextSupport::composed(a);
    const QString y = MemoryTextSupport::composed(b);
    // UTF-16 order differs from code point order only where a surrogate meets U+E000...U+FFFF.
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = x.at(i).unicode();
        const char16_t q = y.at(i).unicode();
        if (p == q)
            continue;
        // Surrogates are lifted above all other units. U+1F600 starts with 0xD83D, which ranks as
        // 0x1D83D and so sorts after U+FF01, although the raw unit is smaller.
        const auto rank = [](char16_t c) -> quint32 { return c >= 0xD800 && c <= 0xDFFF ? c + 0x10000u : c; };
        return rank(p) < rank(q);
    }
    // When one text is the start of the other, the shorter comes first. Equal texts give false, as
    // a strict ordering for sorting requires.
    return x.size() < y.size();
}

QJsonObject toJson(const Snapshot &snapshot)
{
    QJsonObject entities;
    for (const Entity &thing : snapshot.entities) {
        // The key comes from the record's own id rather than the map's key, which is also how
        // snapshotFromJson files it again.
        entities.insert(thing.id,
            QJsonObject {
                { u"id"_s, thing.id },
                { u"name"_s, thing.name },
                { u"kind"_s, kindName(thing.kind) },
                { u"aliases"_s, QJsonArray::fromStringList(thing.aliases) },
                { u"digest"_s, thing.digest },
                { u"digestSource"_s, digestSourceName(thing.digestSource) },
                { u"factKeys"_s, QJsonArray::fromStringList(thing.factKeys) },
                { u"pendingKeys"_s, QJsonArray::fromStringList(thing.pendingKeys) },
                { u"mentions"_s, brainDates(thing.mentions) },
                { u"pinned"_s, thing.pinned },
                { u"createdAt"_s, thing.createdAt.seconds },
                { u"updatedAt"_s, thing.updatedAt.seconds },
            });
    }
    QJsonArray episodes;
    for (const Episode &episode : snapshot.episodes) {
        episodes.append(QJsonObject {
            { u"id"_s, episode.id },
            { u"kind"_s, episodeKindName(episode.kind) },
            { u"occurredAt"_s, episode.occurredAt.seconds },
            { u"title"_s, episode.title },
            { u"opening"_s, episode.opening },
            { u"factKeys"_s, QJsonArray::fromStringList(episode.factKeys) },
            { u"entityIDs"_s, QJsonArray::fromStringList(episode.entityIDs) },
        });
    }
    // The version is written as held in the snapshot; snapshotFromJson takes only 1, so it must
    // keep that value to be readable again.
    return { { u"version"_s, snapshot.version }, { u"entities"_s, entities }, { u"episodes"_s, episodes } };
}

std::optional<Snapshot> snapshotFromJson(const QJsonObject &object)
{
    // The field helpers throw from deep inside a record; catching here discards the half-filled
    // snapshot, so no partial result gets out.
    try {
        Snapshot snapshot;
        // A file without a version is read as version 1, the default of Snapshot.
        if (!isAbsent(object, u"version"_s)) {
            const QJsonValue version = object.value(u"version"_s);
            if (!version.isDouble() || version.toDouble() != 1.0)
                return std::nullopt;
        }
        if (!isAbsent(object, u"entities"_s)) {
            const QJsonValue entities = object.value(u"entities"_s);
            if (!entities.isObject())
                return std::nullopt;
            const QJsonObject map = entities.toObject();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                if (!it->isObject())
                    return std::nullopt;
                // If two records carry the same id, the one read later replaces the earlier.
                Entity thing = entityFromJson(it->toObject());
                // The map's key is the id; a record filed under another key keeps its own id.
                snapshot.entities.insert(thing.id, std::move(thing));
            }
        }
        if (!isAbsent(object, u"episodes"_s)) {
            const QJsonValue episodes = object.value(u"episodes"_s);
            if (!episodes.isArray())
                return std::nullopt;
            for (const QJsonValue &item : episodes.toArray()) {
                if (!item.isObject())
                    return std::nullopt;
                // Moments keep the order of the array and are not sorted here, so the oldest-first
                // rule of Snapshot depends on the order in which they were written.
                snapshot.episodes.append(episodeFromJson(item.toObject()));
            }
        }
        return snapshot;
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

QByteArray encode(const Snapshot &snapshot)
{
    return QJsonDocument(toJson(snapshot)).toJson(QJsonDocument::Compact);
}

std::optional<Snapshot> decode(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Empty input is a parse error and gives none, whereas "{}" gives an empty snapshot, so a
    // caller can tell a broken file from one with nothing in it.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return snapshotFromJson(document.object());
}

QString episodeText(const Episode &episode, const MemoryTexts &texts)
{
    QString text = episode.title + u' ' + episode.opening + u' ';
    QStringList facts;
    for (const QString &key : episode.factKeys) {
        // Keys whose memory no longer exists are passed over, so a forgotten fact stops
        // contributing to the text even while the episode still lists its key.
        const auto it = texts.constFind(key);
        if (it != texts.constEnd())
            facts.append(*it);
    }
    return text + facts.join(u' ');
}

} // namespace BrainLogic
