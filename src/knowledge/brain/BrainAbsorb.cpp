/*
 * Turns memory records into entities (people, projects, tools and the like) and episodes, both
 * kept in a Snapshot. applyConversation is the main path: reconcile clears out what has lost its
 * facts, mentions finds the things a record names, and those things get the record keys, a digest
 * and a link from the conversation's episode. backfill replays stored records through the same
 * path, earliest conversation first. Record keys tie it together: a fact is live while MemoryTexts
 * holds its key, and new keys are appended, so the end of a key list is its newest part.
 */
#include "knowledge/brain/BrainLogic.h"

#include "knowledge/brain/BrainTextSupport.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using MemoryRecordLogic::Predicate;
using MemoryRecordLogic::Record;

namespace BrainLogic {

namespace {

const QStringList &firstPersonWords()
{
    static const QStringList words { u"i"_s, u"me"_s, u"my"_s, u"mine"_s, u"myself"_s, u"we"_s, u"us"_s, u"our"_s,
        u"ours"_s };
    return words;
}

// Bounds one fact at 140 characters: a text of 140 stays whole, while one of 141 is cut to 139,
// trimmed and given an ellipsis, which makes 140 at most.
QString cleanedFactPart(const QString &text)
{
    const QString cleaned = cleanFact(text);
    if (BrainText::length(cleaned) <= 140)
        return cleaned;
    return BrainText::trimSpaces(MemoryTextSupport::prefix(cleaned, 139)) + u"…"_s;
}

} // namespace

// Compared with a subject's whole name key in mentions, unlike the first-person words, of which a
// single one anywhere in a name rules it out.
const QStringList &selfWords()
{
    static const QStringList words { u"user"_s, u"i"_s, u"me"_s, u"myself"_s, u"the user"_s };
    return words;
}

// The category wins over the predicate: a record in category "project" with hasGoal gives a
// project. Only when the category is none of the three does the predicate decide, and what it
// leaves open becomes a topic, which applyConversation may later make more specific.
Kind subjectKind(const Record &record)
{
    if (record.category == u"person"_s)
        return Kind::person;
    if (record.category == u"company"_s)
        return Kind::company;
    if (record.category == u"project"_s)
        return Kind::project;
    switch (record.predicate) {
    case Predicate::worksAt:
    case Predicate::hasRole:
    case Predicate::hasGoal:
    case Predicate::livesIn:
        return Kind::person;
    default:
        return Kind::topic;
    }
}

std::optional<Kind> objectKind(const Record &record)
{
    switch (record.predicate) {
    case Predicate::worksOn:
        return Kind::project;
    case Predicate::worksAt:
        return Kind::company;
    case Predicate::uses:
    case Predicate::dependsOn:
    case Predicate::requires_:
        return Kind::tool;
    case Predicate::partOf:
        // The same predicate serves companies and projects; the record's category settles which,
        // with project as the default.
        return record.category == u"company"_s ? Kind::company : Kind::project;
    case Predicate::livesIn:
        return Kind::place;
    // The objects of these predicates don't become entities, so such a record yields its subject
    // at most.
    case Predicate::prefers:
    case Predicate::avoids:
    case Predicate::decided:
    case Predicate::hasRole:
    case Predicate::hasGoal:
        break;
    }
    return std::nullopt;
}

// Decides whether a text can name an entity: one to five words, at most 48 characters, at least
// one letter and no first-person word. reconcile applies it to stored entities too, so a stricter
// rule here also erases unpinned entities that were accepted before.
bool isPlausibleName(const QString &text)
{
    const QString trimmed = BrainText::trimAll(text);
    const QStringList words = BrainText::wordsKeeping(MemoryTextSupport::lower(trimmed), u"+#'.");
    if (words.isEmpty() || words.size() > 5)
        return false;
    if (BrainText::length(trimmed) > 48 || !BrainText::hasLetter(trimmed))
        return false;
    // "My laptop" splits into "my" and "laptop", and the first word is enough to refuse it.
    for (const QString &word : words) {
        if (firstPersonWords().contains(word))
            return false;
    }
    return !MemoryRecordLogic::tokens(trimmed).isEmpty();
}

// Returns at most two mentions, the subject before the object. A subject that stands for the user
// is left out, but its object can still count. An object with the subject's key is skipped, so one
// record doesn't list the same entity twice.
QList<Mention> mentions(const Record &record)
{
    QList<Mention> found;
    const QString subjectKey = nameKey(record.subject);
    if (!selfWords().contains(subjectKey) && isPlausibleName(record.subject))
        found.append({ record.subject, subjectKind(record) });
    if (const std::optional<Kind> kind = objectKind(record)) {
        if (isPlausibleName(record.object) && nameKey(record.object) != subjectKey)
            found.append({ record.object, *kind });
    }
    return found;
}

// Keys the entity already has are skipped, so pendingKeys gains just the new ones. The date is
// added even when no key is new or keys is empty, which backfill uses to note a later mention
// without a fact.
void recordMention(Entity &thing, const QStringList &keys, Date date)
{
    for (const QString &key : keys) {
        if (thing.factKeys.contains(key))
            continue;
        thing.factKeys.append(key);
        thing.pendingKeys.append(key);
    }
    thing.mentions.append(date);
    // Dates are appended, so the surplus is cut from the front: one entry over maxMentions removes
    // the one added longest ago.
    if (thing.mentions.size() > maxMentions)
        thing.mentions.remove(0, thing.mentions.size() - maxMentions);
    thing.updatedAt = date;
}

QStringList newestFirstTexts(const QStringList &keys, const MemoryTexts &texts)
{
    QStringList found;
    // Walks backwards because new keys are appended at the end. A key without a text is passed
    // over.
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        const auto text = texts.constFind(*it);
        if (text != texts.constEnd())
            found.append(*text);
    }
    return found;
}

void refreshFactDigest(Entity &thing, const MemoryTexts &texts)
{
    // A digest written by the model stays until reconcile finds a lost fact and sets the source
    // back to facts.
    if (thing.digestSource == DigestSource::model)
        return;
    thing.digest = factJoin(newestFirstTexts(thing.factKeys, texts));
}

QString cleanFact(const QString &text)
{
    QString cleaned = BrainText::trimAll(text);
    // Closing periods and semicolons go because factJoin sets its own: "Likes tea.;" becomes
    // "Likes tea".
    while (cleaned.endsWith(u'.') || cleaned.endsWith(u';'))
        cleaned.chop(1);
    return cleaned;
}

QString factJoin(const QStringList &texts)
{
    // Each part costs its length plus two for the separator. Two parts of 140 take 284 and leave
    // 136, so a third of 140 is skipped, yet a later one of 100 (cost 102) still fits. The last
    // part needs no separator, which leaves room for the final period within 420.
    qsizetype budget = 420;
    QStringList parts;
    for (const QString &text : texts) {
        const QString part = cleanedFactPart(text);
        if (part.isEmpty())
            continue;
        const qsizetype cost = BrainText::length(part) + 2;
        if (cost > budget)
            continue;
        parts.append(part);
        budget -= cost;
    }
    if (parts.isEmpty())
        return {};
    return parts.join(u"; "_s) + u'.';
}

QString episodeTitle(const QString &opening)
{
    const QStringList lines = MemoryTextSupport::splitOnNewlines(opening);
    const QString first = BrainText::trimAll(lines.isEmpty() ? opening : lines.first());
    return BrainText::cut(first, 80);
}

// Merges by id. A known episode gains the keys and entity ids it lacks and takes the new title and
// opening, but keeps its occurredAt, so the list needs no new sort.
void upsertEpisode(const Episode &episode, Snapshot &snapshot)
{
    const auto existing = std::find_if(snapshot.episodes.begin(), snapshot.episodes.end(),
        [&](const Episode &other) { return other.id == episode.id; });
    if (existing != snapshot.episodes.end()) {
        for (const QString &key : episode.factKeys) {
            if (!existing->factKeys.contains(key))
                existing->factKeys.append(key);
        }
        for (const QString &id : episode.entityIDs) {
            if (!existing->entityIDs.contains(id))
                existing->entityIDs.append(id);
        }
        existing->title = episode.title;
        existing->opening = episode.opening;
    } else {
        snapshot.episodes.append(episode);
        // Order by date matters for the limit below, which cuts from the front and so removes the
        // earliest. In a full list, a new episode older than the rest is itself the one removed.
        // The stable sort keeps episodes of equal date in order of insertion.
        std::stable_sort(snapshot.episodes.begin(), snapshot.episodes.end(),
            [](const Episode &a, const Episode &b) { return a.occurredAt < b.occurredAt; });
    }
    if (snapshot.episodes.size() > maxEpisodes)
        snapshot.episodes.remove(0, snapshot.episodes.size() - maxEpisodes);
}

QStringList applyConversation(const QList<Record> &records, const QString &conversationID, const QString &opening,
    Snapshot &snapshot, const MemoryTexts &texts, Date date)
{
    // Comes first so that new facts join live ones only. An entity erased here and named again
    // below starts anew, with this date as createdAt.
    reconcile(snapshot, texts);
    QStringList touched;
    // Keys are gathered per entity before recordMention runs, so a conversation adds one mention
    // date to an entity however many of its records name it.
    QHash<QString, QStringList> keysByThing;
    for (const Record &record : records) {
        for (const Mention &mention : mentions(record)) {
            const QString id = nameKey(mention.name);
            auto it = snapshot.entities.find(id);
            if (it != snapshot.entities.end()) {
                // Topic is the fallback kind, so a later mention may replace it; a more specific
                // kind stays as it was first set.
                if (it->kind == Kind::topic)
                    it->kind = mention.kind;
            } else {
                Entity thing;
                thing.id = id;
                thing.name = mention.name;
                thing.kind = mention.kind;
                thing.createdAt = date;
                thing.updatedAt = date;
                snapshot.entities.insert(id, thing);
            }
            if (!keysByThing.contains(id))
                touched.append(id);
            keysByThing[id].append(record.key);
        }
    }
    for (const QString &id : std::as_const(touched)) {
        Entity &thing = snapshot.entities[id];
        recordMention(thing, keysByThing.value(id), date);
        refreshFactDigest(thing, texts);
    }
    Episode episode;
    // Built from the conversation id alone, so applying conversation "42" twice gives "conv:42"
    // both times and upsertEpisode merges the two.
    episode.id = u"conv:"_s + conversationID;
    episode.kind = EpisodeKind::conversation;
    episode.occurredAt = date;
    episode.title = episodeTitle(opening);
    episode.opening = BrainText::cut(opening, 160);
    // Takes the keys of all the records, including those that named no entity.
    for (const Record &record : records) {
        if (!episode.factKeys.contains(record.key))
            episode.factKeys.append(record.key);
    }
    episode.entityIDs = touched;
    upsertEpisode(episode, snapshot);
    return touched;
}

// Brings the snapshot in line with the live texts and returns whether anything changed. Entities
// are handled before episodes because the second pass drops the ids of entities that the first has
// erased.
bool reconcile(Snapshot &snapshot, const MemoryTexts &texts)
{
    bool changed = false;
    for (auto it = snapshot.entities.begin(); it != snapshot.entities.end();) {
        Entity &thing = *it;
        QStringList live;
        for (const QString &key : std::as_const(thing.factKeys)) {
            if (texts.contains(key))
                live.append(key);
        }
        if (live.size() != thing.factKeys.size()) {
            thing.factKeys = live;
            thing.pendingKeys.removeIf([&](const QString &key) { return !texts.contains(key); });
            // A model's digest may still tell the lost fact, so the source returns to facts and
            // the digest is rebuilt just below.
            thing.digestSource = DigestSource::facts;
            changed = true;
        }
        // Runs even when no key was lost, since a text may have changed under the same key.
        if (thing.digestSource == DigestSource::facts) {
            const QString joined = factJoin(newestFirstTexts(thing.factKeys, texts));
            if (joined != thing.digest) {
                thing.digest = joined;
                changed = true;
            }
        }
        // A pinned entity stays even without facts; others need a live fact and a name that passes
        // isPlausibleName.
        if (thing.pinned || (!thing.factKeys.isEmpty() && isPlausibleName(thing.name))) {
            ++it;
        } else {
            it = snapshot.entities.erase(it);
            changed = true;
        }
    }
    for (auto it = snapshot.episodes.begin(); it != snapshot.episodes.end();) {
        Episode &episode = *it;
        const qsizetype keys = episode.factKeys.size();
        const qsizetype ids = episode.entityIDs.size();
        episode.factKeys.removeIf([&](const QString &key) { return !texts.contains(key); });
        episode.entityIDs.removeIf([&](const QString &id) { return !snapshot.entities.contains(id); });
        if (episode.factKeys.size() != keys || episode.entityIDs.size() != ids)
            changed = true;
        // Only conversation episodes end with their last fact; other kinds remain with an empty
        // key list.
        if (episode.kind == EpisodeKind::conversation && episode.factKeys.isEmpty()) {
            it = snapshot.episodes.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    return changed;
}

QMap<QString, QList<Record>> groupByConversation(const QList<Record> &records)
{
    QMap<QString, QList<Record>> groups;
    for (const Record &record : records) {
        // The first piece of evidence decides the conversation. Records without evidence share the
        // group "legacy" and so end up in one episode.
        const QString id = record.evidence.isEmpty() ? u"legacy"_s : record.evidence.first().conversationID;
        groups[id].append(record);
    }
    return groups;
}

void backfill(const QList<Record> &records, Snapshot &snapshot, const MemoryTexts &texts)
{
    // Records without a live text are left out at the start; they would otherwise create entities
    // and episodes that the next reconcile has to remove.
    QList<Record> live;
    for (const Record &record : records) {
        if (texts.contains(record.key))
            live.append(record);
    }
    const QMap<QString, QList<Record>> groups = groupByConversation(live);
    struct Group {
        QString id;
        Date earliest;
    };
    QList<Group> order;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // A group exists only once a record was appended to it, so first() has an element to
        // return.
        Date earliest = it->first().createdAt;
        for (const Record &record : *it)
            earliest = std::min(earliest, record.createdAt);
        order.append({ it.key(), earliest });
    }
    // Replaying from the earliest on keeps appended keys in time order, which the newest-first
    // digests rely on. The id breaks ties, so equal dates give the same order on each run.
    std::sort(order.begin(), order.end(), [](const Group &a, const Group &b) {
        if (a.earliest != b.earliest)
            return a.earliest < b.earliest;
        return textLess(a.id, b.id);
    });
    for (const Group &group : std::as_const(order)) {
        const QList<Record> &members = groups[group.id];
        applyConversation(members, group.id, QString(), snapshot, texts, group.earliest);
        for (const Record &record : members) {
            // A record updated more than a day after its creation counts as mentioned again: a gap
            // of 86400 seconds is skipped, 86401 counts. The empty key list below adds the later
            // date and no facts.
            if (record.updatedAt.seconds - record.createdAt.seconds <= 86400)
                continue;
            for (const Mention &mention : mentions(record)) {
                auto it = snapshot.entities.find(nameKey(mention.name));
                if (it != snapshot.entities.end())
                    recordMention(*it, {}, record.updatedAt);
            }
        }
    }
}

} // namespace BrainLogic
