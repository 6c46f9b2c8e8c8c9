/*
 * Converts memory records, proposals and their parts to and from JSON, and defines when two facts
 * count as the same. Text folding underlies most of it: foldedText feeds factIdentity, which
 * decides whether mergedRecord combines two records or lets the new one replace the old, and it
 * feeds the phrase search and the links found through shared subjects or objects. Reading is
 * strict and reports bad input by throwing JsonDecodeError, which decodeRecord turns into an empty
 * result. The functions keep no state between calls apart from constant tables.
 */
#include "knowledge/memory/MemoryRecordLogic.h"

#include "knowledge/memory/MemoryTextSupport.h"

#include "base/json/JsonCoding.h"
#include "base/text/ContentTokens.h"
#include "base/text/Graphemes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

// An invalid date gives a default MemoryTime, because its millisecond count would mean nothing.
MemoryTime MemoryTime::fromDateTime(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // The reference date is subtracted in whole milliseconds, and only the result becomes a
    // double, so milliseconds survive as a fraction.
    return { double(date.toMSecsSinceEpoch() - JsonCoding::referenceDateUnixSeconds * 1000) / 1000.0 };
}

MemoryTime MemoryTime::now()
{
    using namespace std::chrono;
    // Subtracts as integers first, as in fromDateTime, but counts microseconds, so times taken in
    // quick succession are less likely to compare equal.
    const auto since = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return { double(since - JsonCoding::referenceDateUnixSeconds * 1'000'000) / 1e6 };
}

MemoryTime MemoryTime::distantPast()
{
    // Lies 730,487 days, about 2,000 years, before the reference date, so ordinary timestamps sort
    // after it.
    return { -63114076800.0 };
}

// Seconds that can't be turned into a date give an invalid QDateTime, so callers should check
// isValid().
QDateTime MemoryTime::toDateTime() const
{
    return JsonCoding::dateFromReferenceSeconds(seconds).value_or(QDateTime());
}

namespace MemoryRecordLogic {

namespace {

// predicateName and predicateFromName cast between the enum value and the position in this list.
// The order must therefore match the enum, and a new predicate needs the same place in both.
const QStringList &memoryPredicateNames()
{
    static const QStringList names { u"works_on"_s, u"works_at"_s, u"uses"_s, u"prefers"_s, u"avoids"_s,
        u"depends_on"_s, u"part_of"_s, u"decided"_s, u"requires"_s, u"has_role"_s, u"has_goal"_s, u"lives_in"_s };
    return names;
}

// Tied to LinkKind by position, under the same rule as the predicate names.
const QStringList &memoryLinkKindNames()
{
    static const QStringList names { u"supports"_s, u"contradicts"_s, u"depends_on"_s, u"part_of"_s };
    return names;
}

// One element that isn't a string fails the whole array, and the error names the array's key.
QStringList memoryRequireStrings(const QJsonObject &object, const QString &key)
{
    const QJsonArray array = JsonCoding::requireArray(object, key);
    QStringList result;
    result.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isString())
            throw JsonDecodeError(key);
        result.append(value.toString());
    }
    return result;
}

QJsonArray memoryStringArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

// A JSON number read as a date without loss.
MemoryTime memoryRequireTime(const QJsonObject &object, const QString &key)
{
    const double seconds = JsonCoding::requireDouble(object, key);
    // Infinity and NaN are refused, since NaN would break the time comparisons used for sorting
    // and merging.
    if (!std::isfinite(seconds))
        throw JsonDecodeError(key);
    return { seconds };
}

// Writes one quoted JSON string in a fixed form. The bytes end up in fact identities, and through
// them in the hashes of derived keys, so changing any escape, even the one for the slash, would
// make facts get different keys from before.
void memoryAppendEscaped(QByteArray &out, const QString &text)
{
    out.append('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out.append("\\\"");
            continue;
        case u'\\':
            out.append("\\\\");
            continue;
        case u'/':
            out.append("\\/");
            continue;
        case u'\b':
            out.append("\\b");
            continue;
        case u'\f':
            out.append("\\f");
            continue;
        case u'\n':
            out.append("\\n");
            continue;
        case u'\r':
            out.append("\\r");
            continue;
        case u'\t':
            out.append("\\t");
            continue;
        default:
            break;
        }
        if (u < 0x20) {
            out.append(QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')).toLatin1());
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Both halves of a surrogate pair are converted together, since neither has a UTF-8
            // form alone, and the index then skips the second half.
            out.append(text.sliced(i, 2).toUtf8());
            ++i;
        } else if (c.isSurrogate()) {
            // A surrogate without its partner is written as U+FFFD, so the output stays valid
            // UTF-8. Texts that differ only in such stray halves come out the same.
            out.append("\xEF\xBF\xBD");
        } else {
            out.append(QString(c).toUtf8());
        }
    }
    out.append('"');
}

} // namespace

const QList<Predicate> &allPredicates()
{
    static const QList<Predicate> all { Predicate::worksOn, Predicate::worksAt, Predicate::uses, Predicate::prefers,
        Predicate::avoids, Predicate::dependsOn, Predicate::partOf, Predicate::decided, Predicate::requires_,
        Predicate::hasRole, Predicate::hasGoal, Predicate::livesIn };
    return all;
}

const QList<LinkKind> &allLinkKinds()
{
    static const QList<LinkKind> all { LinkKind::supports, LinkKind::contradicts, LinkKind::dependsOn, LinkKind::partOf };
    return all;
}

QString predicateName(Predicate predicate)
{
    return memoryPredicateNames().at(int(predicate));
}

QString linkKindName(LinkKind kind)
{
    return memoryLinkKindNames().at(int(kind));
}

// The match is exact, with no folding: "Works_At" isn't found.
std::optional<Predicate> predicateFromName(const QString &raw)
{
    const qsizetype at = memoryPredicateNames().indexOf(raw);
    if (at < 0)
        return std::nullopt;
    return Predicate(at);
}

std::optional<LinkKind> linkKindFromName(const QString &raw)
{
    const qsizetype at = memoryLinkKindNames().indexOf(raw);
    if (at < 0)
        return std::nullopt;
    return LinkKind(at);
}

QJsonObject toJson(const Evidence &evidence)
{
    return { { u"conversationID"_s, evidence.conversationID }, { u"message"_s, evidence.message },
        { u"quote"_s, evidence.quote } };
}

QJsonObject toJson(const Relationship &relationship)
{
    return { { u"target"_s, relationship.target }, { u"kind"_s, linkKindName(relationship.kind) },
        { u"evidence"_s, toJson(relationship.evidence) } };
}

// Leaves out originalText, and sourceFromJson sets it to empty, so it doesn't survive a round
// trip.
QJsonObject toJson(const Source &source)
{
    return { { u"message"_s, source.message }, { u"text"_s, source.text } };
}

// Writes every field, even empty lists, because recordFromJson demands each of them and throws
// when one is missing.
QJsonObject toJson(const Record &record)
{
    QJsonArray evidence;
    for (const Evidence &item : record.evidence)
        evidence.append(toJson(item));
    QJsonArray relationships;
    for (const Relationship &item : record.relationships)
        relationships.append(toJson(item));
    return {
        { u"version"_s, record.version },
        { u"key"_s, record.key },
        { u"subject"_s, record.subject },
        { u"predicate"_s, predicateName(record.predicate) },
        { u"object"_s, record.object },
        { u"title"_s, record.title },
        { u"summary"_s, record.summary },
        { u"category"_s, record.category },
        { u"aliases"_s, memoryStringArray(record.aliases) },
        { u"evidence"_s, evidence },
        { u"relationships"_s, relationships },
        { u"createdAt"_s, record.createdAt.seconds },
        { u"updatedAt"_s, record.updatedAt.seconds },
        { u"extractor"_s, record.extractor },
    };
}

Evidence evidenceFromJson(const QJsonObject &object)
{
    using namespace JsonCoding;
    return { requireString(object, u"conversationID"_s), requireInteger(object, u"message"_s),
        requireString(object, u"quote"_s) };
}

Relationship relationshipFromJson(const QJsonObject &object)
{
    using namespace JsonCoding;
    Relationship relationship;
    relationship.target = requireString(object, u"target"_s);
    // An unknown kind throws here, and since the exception passes through recordFromJson, one bad
    // link makes the whole record unreadable.
    const std::optional<LinkKind> kind = linkKindFromName(requireString(object, u"kind"_s));
    if (!kind)
        throw JsonDecodeError(u"kind"_s);
    relationship.kind = *kind;
    relationship.evidence = evidenceFromJson(requireObject(object, u"evidence"_s));
    return relationship;
}

// Checks presence, types and known names, but not lengths or counts; those limits are applied by
// validateProposals and mergedRecord.
Record recordFromJson(const QJsonObject &object)
{
    using namespace JsonCoding;
    Record record;
    record.version = requireInteger(object, u"version"_s);
    record.key = requireString(object, u"key"_s);
    record.subject = requireString(object, u"subject"_s);
    const std::optional<Predicate> predicate = predicateFromName(requireString(object, u"predicate"_s));
    if (!predicate)
        throw JsonDecodeError(u"predicate"_s);
    record.predicate = *predicate;
    record.object = requireString(object, u"object"_s);
    record.title = requireString(object, u"title"_s);
    record.summary = requireString(object, u"summary"_s);
    record.category = requireString(object, u"category"_s);
    record.aliases = memoryRequireStrings(object, u"aliases"_s);
    for (const QJsonValue &value : requireArray(object, u"evidence"_s)) {
        if (!value.isObject())
            throw JsonDecodeError(u"evidence"_s);
        record.evidence.append(evidenceFromJson(value.toObject()));
    }
    for (const QJsonValue &value : requireArray(object, u"relationships"_s)) {
        if (!value.isObject())
            throw JsonDecodeError(u"relationships"_s);
        record.relationships.append(relationshipFromJson(value.toObject()));
    }
    record.createdAt = memoryRequireTime(object, u"createdAt"_s);
    record.updatedAt = memoryRequireTime(object, u"updatedAt"_s);
    record.extractor = requireString(object, u"extractor"_s);
    return record;
}

Source sourceFromJson(const QJsonObject &object)
{
    using namespace JsonCoding;
    return { requireInteger(object, u"message"_s), requireString(object, u"text"_s), std::nullopt };
}

Citation citationFromJson(const QJsonObject &object)
{
    using namespace JsonCoding;
    return { requireInteger(object, u"message"_s), requireString(object, u"quote"_s) };
}

// The kind stays plain text here, unlike in relationshipFromJson, so an unknown one costs only
// that link during validation and not the whole proposal.
ProposedLink proposedLinkFromJson(const QJsonObject &object)
{
    using namespace JsonCoding;
    return { requireString(object, u"target"_s), requireString(object, u"kind"_s),
        citationFromJson(requireObject(object, u"evidence"_s)) };
}

// Predicate and category are likewise taken as text and judged later by validateProposals. Only
// the aliases and relationships may be absent.
Proposal proposalFromJson(const QJsonObject &object)
{
    using namespace JsonCoding;
    Proposal proposal;
    proposal.id = requireString(object, u"id"_s);
    proposal.subject = requireString(object, u"subject"_s);
    proposal.predicate = requireString(object, u"predicate"_s);
    proposal.object = requireString(object, u"object"_s);
    proposal.title = requireString(object, u"title"_s);
    proposal.summary = requireString(object, u"summary"_s);
    proposal.category = requireString(object, u"category"_s);
    proposal.evidence = citationFromJson(requireObject(object, u"evidence"_s));
    // An absent list leaves the optional empty, whereas a list with an element that isn't a string
    // still throws.
    if (optionalArray(object, u"aliases"_s))
        proposal.aliases = memoryRequireStrings(object, u"aliases"_s);
    if (const std::optional<QJsonArray> links = optionalArray(object, u"relationships"_s)) {
        QList<ProposedLink> list;
        for (const QJsonValue &value : *links) {
            if (!value.isObject())
                throw JsonDecodeError(u"relationships"_s);
            list.append(proposedLinkFromJson(value.toObject()));
        }
        proposal.relationships = std::move(list);
    }
    return proposal;
}

QByteArray encodeRecord(const Record &record)
{
    return QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact);
}

// Returns nothing for text that can't be parsed as well as for a record with a missing field or
// unknown predicate; the caller can't tell these apart.
std::optional<Record> decodeRecord(const QByteArray &json)
{
    try {
        return recordFromJson(JsonCoding::parseObject(json));
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

// Composes and lowercases the text, then joins its words with single blanks, so "Acme\tCorp" and
// "acme corp" become equal. Comparisons of facts, aliases and phrases rest on this form.
QString foldedText(const QString &text)
{
    return MemoryTextSupport::splitOnWhitespace(MemoryTextSupport::composedLower(text)).join(u' ');
}

// Builds a compact JSON array, with no blanks after commas. Quoting and escaping keep the elements
// apart, so the lists "a,b" and "a", "b" can't yield the same bytes.
QByteArray escapedStringArray(const QStringList &texts)
{
    QByteArray out("[");
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out.append(',');
        memoryAppendEscaped(out, texts[i]);
    }
    out.append(']');
    return out;
}

// Two facts are the same when these strings are equal. Subject "User", worksAt and object "Acme
// Corp" give ["user","works_at","acme corp"]. Title, summary and category play no part.
QString factIdentity(const QString &subject, Predicate predicate, const QString &object)
{
    return QString::fromUtf8(escapedStringArray({ foldedText(subject), predicateName(predicate), foldedText(object) }));
}

// The first spelling of each text is kept along with its place in the order, so put preferred
// spellings in front.
QStringList uniqueFolded(const QStringList &texts)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &text : texts) {
        const QString folded = foldedText(text);
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        kept.append(text);
    }
    return kept;
}

// Combines two records of one fact. Single fields such as title and summary come from the record
// updated later, with the incoming one winning a tie, while the lists are joined from both. If the
// facts differ or nothing is stored, the incoming record is returned unchanged.
Record mergedRecord(const std::optional<Record> &existing, const Record &incoming)
{
    if (!existing || factIdentity(*existing) != factIdentity(incoming))
        return incoming;
    Record result = incoming.updatedAt >= existing->updatedAt ? incoming : *existing;

    // Stored aliases come first, so once eight are held, new ones fall off the end.
    result.aliases = uniqueFolded(existing->aliases + incoming.aliases).mid(0, 8);

    QList<Evidence> evidence;
    for (const Evidence &item : existing->evidence + incoming.evidence) {
        if (!evidence.contains(item))
            evidence.append(item);
    }
    // Keeps the last four distinct items. With four stored and one new, the list has five, mid
    // starts at 1, and the oldest stored item goes. The qMax keeps the start from turning negative
    // for shorter lists.
    result.evidence = evidence.mid(qMax<qsizetype>(0, evidence.size() - 4));

    QList<Relationship> relationships = existing->relationships;
    for (const Relationship &item : incoming.relationships) {
        // A link stated again is removed and added at the end with its new evidence. That also
        // moves it away from the front, where the limit of 12 cuts.
        relationships.removeIf(
            [&](const Relationship &other) { return other.target == item.target && other.kind == item.kind; });
        relationships.append(item);
    }
    result.relationships = relationships.mid(qMax<qsizetype>(0, relationships.size() - 12));
    return result;
}

namespace {

// Texts equal in composed form compare as equal. As an example of the difference, U+1F600 sorts
// after U+FFFD here, though its first UTF-16 unit, 0xD83D, is the smaller one.
bool memoryComposedLess(const QString &a, const QString &b)
{
    // UTF-16 order differs from scalar order only for surrogates against U+E000..U+FFFF.
    const QString ca = MemoryTextSupport::composed(a);
    const QString cb = MemoryTextSupport::composed(b);
    const QList<uint> ua = ca.toUcs4();
    const QList<uint> ub = cb.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// Gives lists a repeatable order, which is needed for links collected in a hash set and for the
// lists hashed in organizedRecordBlock.
QStringList memorySortedScalar(QStringList texts)
{
    std::sort(texts.begin(), texts.end(), memoryComposedLess);
    return texts;
}

// The pointers refer to entries of the map passed in and hold only while it lives and isn't
// changed.
QList<const Record *> memoryNewestFirst(const QMap<QString, Record> &records)
{
    QList<const Record *> ordered;
    ordered.reserve(records.size());
    for (const Record &record : records)
        ordered.append(&record);
    // Equal times are settled by key, so the order, and with it the choice of linked records, is
    // repeatable.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Record *a, const Record *b) {
        if (a->updatedAt != b->updatedAt)
            return a->updatedAt > b->updatedAt;
        return a->key < b->key;
    });
    return ordered;
}

// Gives the folded subject and object, once if they are equal, as the texts through which records
// find each other. Words for the user are left out; otherwise nearly all personal facts would be
// linked together.
QStringList memoryLinkTexts(const Record &record)
{
    QStringList texts;
    for (const QString &text : { foldedText(record.subject), foldedText(record.object) }) {
        static const QSet<QString> excluded { u"user"_s, u"i"_s, u"me"_s, u"myself"_s };
        if (!excluded.contains(text) && !texts.contains(text))
            texts.append(text);
    }
    return texts;
}

} // namespace

// Joins three kinds of link: the older stored lists, a record's own relationships, and records
// that share a subject or object. Both ends must be in existingKeys, so links to deleted memories
// disappear. Relationships lead one way only, from the record that holds them.
QMap<QString, QStringList> effectiveLinks(const QMap<QString, QStringList> &legacyLinks,
    const QMap<QString, Record> &records, const QSet<QString> &existingKeys)
{
    const QList<const Record *> ordered = memoryNewestFirst(records);
    QHash<QString, QStringList> phrases;
    for (const Record *record : ordered) {
        if (!existingKeys.contains(record->key))
            continue;
        // Filled in newest-first order, which the limit of eight further down depends on.
        for (const QString &text : memoryLinkTexts(*record))
            phrases[text].append(record->key);
    }

    QMap<QString, QStringList> result;
    for (auto it = legacyLinks.cbegin(); it != legacyLinks.cend(); ++it) {
        if (!existingKeys.contains(it.key()))
            continue;
        QStringList kept;
        for (const QString &target : it.value()) {
            if (existingKeys.contains(target))
                kept.append(target);
        }
        // Memories without a record keep this list in its stored order, even if it has become
        // empty. For those with a record it is only the starting point and gets replaced below.
        result.insert(it.key(), kept);
    }

    for (const Record *record : ordered) {
        if (!existingKeys.contains(record->key))
            continue;
        QSet<QString> linked;
        for (const QString &key : result.value(record->key))
            linked.insert(key);
        for (const Relationship &relationship : record->relationships) {
            if (existingKeys.contains(relationship.target))
                linked.insert(relationship.target);
        }
        for (const QString &text : memoryLinkTexts(*record)) {
            const QStringList keys = phrases.value(text);
            // Only the eight newest records sharing the text are linked, so a common subject can't
            // tie a record to hundreds of others. The record itself may take up one of these
            // places.
            for (qsizetype i = 0; i < keys.size() && i < 8; ++i)
                linked.insert(keys[i]);
        }
        // The record finds its own key through its own subject or object, so that key has to come
        // out again.
        linked.remove(record->key);
        result.insert(record->key, memorySortedScalar(QStringList(linked.begin(), linked.end())));
    }
    return result;
}

// Makes a marker that changes when the key, the folded summary, an alias or a link changes.
// Aliases and links are sorted first, so their order has no effect, and neither do title, evidence
// or times, which aren't hashed.
QString organizedRecordBlock(const Record &record)
{
    QStringList texts { record.key, foldedText(record.summary) };
    texts += memorySortedScalar(record.aliases);
    QStringList links;
    for (const Relationship &relationship : record.relationships)
        links.append(linkKindName(relationship.kind) + u':' + relationship.target);
    texts += memorySortedScalar(links);
    return u"<!-- quorvel-record:"_s + MemoryTextSupport::sha256Hex(escapedStringArray(texts), 12) + u" -->"_s;
}

QSet<QString> tokens(const QString &text)
{
    return ContentTokens::tokens(text);
}

// The underscore in the predicate's name becomes a blank, so works_at can be matched through its
// separate words. The key isn't part of the text.
QString recordText(const Record &record)
{
    QStringList parts { record.title, record.summary, record.subject,
        predicateName(record.predicate).replace(u'_', u' '), record.object };
    parts += record.aliases;
    return parts.join(u' ');
}

// Finds a phrase regardless of case and spacing, but only as whole words: "art" is found in
// "modern art" and not in "start".
bool containsPhrase(const QString &phrase, const QString &text)
{
    return containsFoldedPhrase(foldedText(phrase), foldedText(text));
}

// Lets a caller fold a text once and then use containsFoldedPhrase repeatedly, without folding
// again for each search.
QString foldedPhraseText(const QString &text)
{
    return foldedText(text);
}

// Expects both arguments already folded; unfolded text makes it miss matches that differ in case
// or spacing.
bool containsFoldedPhrase(const QString &needle, const QString &haystack)
{
    // An empty phrase counts as not found; indexOf would otherwise report it at the very start.
    if (needle.isEmpty() || haystack.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = haystack.indexOf(needle, from);
        if (at < 0)
            return false;
        const qsizetype end = at + needle.size();
        bool before = at == 0;
        if (!before) {
            qsizetype prev = at - 1;
            // If the unit before the hit is the second half of a pair, steps back to the first, so
            // that the whole character is tested.
            if (haystack[prev].isLowSurrogate() && prev > 0 && haystack[prev - 1].isHighSurrogate())
                --prev;
            before = !MemoryTextSupport::isWordCharacter(Graphemes::codePointAt(haystack, prev));
        }
        // The end of the text counts as a word boundary, just as the start does above.
        const bool after
            = end >= haystack.size() || !MemoryTextSupport::isWordCharacter(Graphemes::codePointAt(haystack, end));
        if (before && after)
            return true;
        // The needle isn't empty here, so each round moves forward and the loop ends.
        from = end;
    }
}

} // namespace MemoryRecordLogic
