/*
 * Chooses which stored memories accompany a turn or answer a memory search, and in what order.
 * turnSelection and searchKeys both first reduce the list to distinct, usable texts. When they
 * score, a memory gains from matching terms, more so when few memories hold the term, and from a
 * vector similarity above the average. The chosen keys are followed by a few that records link to
 * them. Scoring works with pointers and positions into the usable list, which must stay unchanged
 * until the keys are out. An optional RankingCache carries what a memory's content decides from
 * one call to the next.
 */
#include "knowledge/memory/MemoryRetrievalLogic.h"

#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include "base/text/BrainTerms.h"


#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace MemoryRetrievalLogic {

namespace {

// Bounds the scored keys alone: linked keys are added afterwards, so a ranking can return up to 8
// + 3 = 11 keys.
constexpr qsizetype relevantLimit = 8;
constexpr qsizetype standingLimit = 6;
constexpr qsizetype linkedLimit = 3;
// Up to this many usable memories are all shown without ranking.
constexpr qsizetype coversAllLimit = 7;
// With fewer vectors than this, a mean and deviation say too little, and vectorScores turns the
// signal off.
constexpr qsizetype vectorMinimum = 8;

/// Code-point order of the canonical compositions (QString's own order is by UTF-16 unit).
bool codePointLess(const QString &a, const QString &b)
{
    // UTF-16 stores code points above U+FFFF as surrogates from 0xD800, which would sort before
    // U+FF5E; as UCS-4 the larger code point comes later.
    const QList<uint> left = MemoryTextSupport::composed(a).toUcs4();
    const QList<uint> right = MemoryTextSupport::composed(b).toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

// An empty piece also passes, so the caller tests the length first.
bool hasHexOnly(const QString &piece)
{
    return std::all_of(piece.cbegin(), piece.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

/// What one ranking call keeps per usable memory.
struct Indexed {
    // Points into the list given to indexed(), which must outlive this entry and not be modified.
    const Memory *memory;
    QSet<QString> terms;
};

// Keeps the order of `usable`, so position i means the same memory here and in the vector scores.
QList<Indexed> indexed(const QList<Memory> &usable, RankingCache *cache)
{
    QList<Indexed> result;
    result.reserve(usable.size());
    for (const Memory &memory : usable)
        result.append({ &memory, cache ? cache->terms(memory) : BrainLogic::terms(searchableText(memory)) });
    return result;
}

/// How many memories hold each of the asked terms (only those are counted).
QHash<QString, qsizetype> documentFrequencies(const QList<Indexed> &index, const QSet<QString> &asked)
{
    // A term that no memory holds gets no entry. The scoring loops look up a count only for a term
    // the memory at hand contains, so they never divide by zero.
    QHash<QString, qsizetype> df;
    for (const Indexed &entry : index) {
        for (const QString &term : asked) {
            if (entry.terms.contains(term))
                ++df[term];
        }
    }
    return df;
}

QList<std::optional<double>> vectorScoresOf(const std::optional<QList<float>> &queryVector, const QList<Memory> &usable)
{
    // Memories without a vector keep an empty place, so the scores line up with `usable` by
    // position.
    QList<std::optional<QList<float>>> vectors;
    vectors.reserve(usable.size());
    for (const Memory &memory : usable)
        vectors.append(memory.vector);
    return vectorScores(queryVector, vectors);
}

// Scores each memory, admits those with enough evidence, drops those far below the best and
// appends linked keys. Query terms weigh 1 and context terms 0.5. `usable` must already be
// deduplicated and filtered, as the counts and the average are taken over it.
QStringList rankedUsable(const QString &query, const std::optional<QString> &context,
    const std::optional<QList<float>> &queryVector, const QList<Memory> &usable, RankingCache *cache)
{
    const QSet<QString> q = BrainLogic::terms(query);
    QSet<QString> x = BrainLogic::terms(context.value_or(QString()));
    // A term in both query and context counts once, at the query's full weight.
    x.subtract(q);
    // A query vector alone is enough to go on: a memory can then still be admitted by similarity.
    if (q.isEmpty() && x.isEmpty() && !queryVector)
        return {};
    const QList<Indexed> index = indexed(usable, cache);
    QSet<QString> asked = q;
    asked.unite(x);
    const QHash<QString, qsizetype> df = documentFrequencies(index, asked);
    const auto n = static_cast<double>(usable.size());
    // A term is rare when at most 5% of the memories hold it, but the bound never falls below 2:
    // for 20 memories 5% is 1, raised to 2; for 100 it is 5.
    const qsizetype rare = std::max<qsizetype>(2, static_cast<qsizetype>(std::floor(0.05 * n)));
    const QList<std::optional<double>> z = vectorScoresOf(queryVector, usable);
    QList<ScoredKey> candidates;
    for (qsizetype i = 0; i < index.size(); ++i) {
        double lexical = 0;
        double matched = 0;
        bool anyRare = false;
        for (const QString &term : asked) {
            if (!index[i].terms.contains(term))
                continue;
            const double weight = q.contains(term) ? 1.0 : 0.5;
            const qsizetype count = df.value(term);
            // Rarer terms add more: with 100 memories, a query term held by 4 adds ln(26), about
            // 3.26, and one held by all adds ln(2), about 0.69. The + 1.0 keeps the latter above
            // zero. A context term adds half as much.
            lexical += weight * std::log(n / static_cast<double>(count) + 1.0);
            matched += weight;
            anyRare = anyRare || count <= rare;
        }
        const bool strongVector = z[i] && *z[i] >= 2.0;
        // One common word is not enough. Admission takes a matched weight of 2 (two query terms,
        // or one query and two context terms), a single rare term, or a similarity two deviations
        // above the mean.
        if (matched < 2.0 && !anyRare && !strongVector)
            continue;
        // Similarity can only raise a score: z = 2.5 adds 3.0, while a z below zero adds nothing
        // instead of punishing a good word match.
        const double score = lexical + (z[i] && *z[i] > 0 ? 1.2 * *z[i] : 0.0);
        candidates.append({ index[i].memory->key, score });
    }
    // Reading the first candidate below needs a non-empty list.
    if (candidates.isEmpty())
        return {};
    double best = candidates.first().score;
    for (const ScoredKey &candidate : std::as_const(candidates))
        best = std::max(best, candidate.score);
    if (!(best > 0))
        return {};
    // The cut is relative to the best score: with a best of 10, anything under 4.5 goes, so a
    // strong match is not padded with weak ones up to the limit.
    candidates.removeIf([best](const ScoredKey &candidate) { return candidate.score < 0.45 * best; });
    sortScoredKeys(candidates);
    QStringList keys;
    for (qsizetype i = 0; i < candidates.size() && i < relevantLimit; ++i)
        keys.append(candidates[i].key);
    // Linked keys come last and bypass the score cut; they are looked up from the keys that
    // survived it.
    keys.append(linkedKeys(keys, usable));
    return keys;
}

// Decides whether a memory may accompany a turn regardless of the request. A record, when present,
// decides alone and the text is not looked at. `identity` adds facts such as workplace, role and
// home to the preferences.
bool readStanding(const Memory &memory, bool identity)
{
    using MemoryRecordLogic::Predicate;
    if (memory.record) {
        const Predicate predicate = memory.record->predicate;
        // Both the predicate and the category must say preference; a `prefers` record filed under
        // another category does not stand.
        const bool preference = (predicate == Predicate::prefers || predicate == Predicate::avoids)
            && memory.record->category == u"preference"_s;
        const bool identityFact
            = predicate == Predicate::worksAt || predicate == Predicate::hasRole || predicate == Predicate::livesIn;
        return preference || (identity && identityFact);
    }
    // A phrase added to either pattern needs its first word in `openings` too, or the early return
    // below hides it.
    static const auto identityOrPreference = MemoryTextSupport::compilePattern(
        u"^(?:the )?(?:user(?:'s)? |i |they )?(?:is an? |works (?:as|at|for) |lives in |is based in |prefers |likes "
        "|dislikes |loves |hates |avoids |wants |doesn't want |does not want |name is |goes by |speaks |role is )"_s);
    static const auto preferenceOnly = MemoryTextSupport::compilePattern(
        u"^(?:the )?(?:user(?:'s)? |i |they )?(?:prefers |likes |dislikes |loves |hates |avoids |wants |doesn't want "
        "|does not want )"_s);
    // Both patterns are anchored and open with one of these words: other texts need no search.
    static const QSet<QString> openings { u"the"_s, u"user"_s, u"user's"_s, u"i"_s, u"they"_s, u"is"_s, u"works"_s,
        u"lives"_s, u"prefers"_s, u"likes"_s, u"dislikes"_s, u"loves"_s, u"hates"_s, u"avoids"_s, u"wants"_s,
        u"doesn't"_s, u"does"_s, u"name"_s, u"goes"_s, u"speaks"_s, u"role"_s };
    const QString lowered = MemoryTextSupport::lower(memory.text);
    // Each alternative of both patterns ends in a blank, so a text without one cannot match.
    const qsizetype space = lowered.indexOf(u' ');
    if (space < 0 || !openings.contains(lowered.first(space)))
        return false;
    return MemoryTextSupport::findsMatch((identity ? identityOrPreference : preferenceOnly).get(), lowered);
}

bool isStanding(const Memory &memory, bool identity, RankingCache *cache)
{
    if (!cache)
        return readStanding(memory, identity);
    // The cache holds both answers, so a change of `identity` between calls needs no new reading.
    const RankingCache::Entry &entry = cache->entry(memory);
    return identity ? entry.standingWithIdentity : entry.standingPreference;
}

/// The comparison form of a memory's text and its recorded fact's identity (empty without a record).
std::pair<QString, QString> comparisonForms(const Memory &memory)
{
    // The separator character keeps the three parts apart, so that different splits of the same
    // letters do not compare equal.
    QString fact;
    if (memory.record) {
        // The fact identity's parts, joined without its JSON escaping (the same equality).
        fact = MemoryRecordLogic::foldedText(memory.record->subject) + QChar(0x1F)
            + MemoryRecordLogic::predicateName(memory.record->predicate) + QChar(0x1F)
            + MemoryRecordLogic::foldedText(memory.record->object);
    }
    return { normalizedMemoryText(memory.text), fact };
}

bool readUsableText(const Memory &memory)
{
    // Matches a text that starts about the user and later switches to first person, such as "User
    // likes my garden"; it is unclear whom such a text is about.
    static const auto mixedPerspective
        = MemoryTextSupport::compilePattern(u"^(the )?user\\b.*\\b(my|me|i|i'm|we|our)\\b"_s);
    const QString lowered = MemoryTextSupport::lower(memory.text);
    // The pattern is anchored at "user" or "the user": other texts need no search.
    const bool speaksOfUser = lowered.startsWith(u"user"_s) || lowered.startsWith(u"the user"_s);
    return !((speaksOfUser && MemoryTextSupport::findsMatch(mixedPerspective.get(), lowered))
        || MemoryRecordLogic::isVague(lowered));
}

// Takes the list by value because sorting reorders it; the caller's order stays as it was.
QStringList keysByRecency(QList<Memory> memories, qsizetype limit)
{
    sortByRecency(memories);
    QStringList keys;
    for (qsizetype i = 0; i < memories.size() && i < limit; ++i)
        keys.append(memories[i].key);
    return keys;
}

} // namespace

// Sorts so that the preferred copy of each duplicate comes first, then keeps a memory only if
// neither its text form nor its recorded fact was seen before. Two records with different wording
// but the same fact therefore leave one.
QList<Memory> deduplicated(const QList<Memory> &memories, RankingCache *cache)
{
    // Ordered through pointers, so each kept memory is copied once.
    QList<const Memory *> ordered;
    ordered.reserve(memories.size());
    for (const Memory &memory : memories)
        ordered.append(&memory);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Memory *a, const Memory *b) {
        // Having a record outranks recency: a recorded memory of rank 9 comes before a plain one
        // of rank 0, so the copy with the typed fact survives.
        if (a->record.has_value() != b->record.has_value())
            return a->record.has_value();
        return a->recencyRank < b->recencyRank;
    });
    QSet<QString> forms;
    QSet<QString> facts;
    QList<Memory> kept;
    kept.reserve(memories.size());
    for (const Memory *entry : std::as_const(ordered)) {
        const Memory &memory = *entry;
        std::pair<QString, QString> read;
        if (!cache)
            read = comparisonForms(memory);
        // With a cache this refers into its hash, where a later insertion can move entries; use it
        // before asking for another memory.
        const QString &form = cache ? cache->entry(memory).form : read.first;
        if (forms.contains(form))
            continue;
        // Stored before the fact check, so a memory dropped for its fact still blocks later ones
        // with the same text.
        forms.insert(form);
        if (memory.record) {
            const QString &fact = cache ? cache->entry(memory).fact : read.second;
            if (facts.contains(fact))
                continue;
            facts.insert(fact);
        }
        kept.append(memory);
    }
    return kept;
}

// The result keeps the order of deduplicated: memories with a record first, each group newest
// first. Callers that want plain recency sort again.
QList<Memory> usableMemories(const QList<Memory> &memories, RankingCache *cache)
{
    QList<Memory> usable;
    for (const Memory &memory : deduplicated(memories, cache)) {
        if (cache ? cache->entry(memory).usableText : readUsableText(memory))
            usable.append(memory);
    }
    return usable;
}

// Compares text and record rather than trusting the key, so an edited memory is read again.
// Recency and vector are left out because nothing held here depends on them. The returned
// reference is good until the next insertion.
RankingCache::Entry &RankingCache::entry(const Memory &memory)
{
    // Marked on a hit as well, or prune would drop entries that are still in use.
    m_asked.insert(memory.key);
    Entry &entry = m_entries[memory.key];
    // A null form is the sign of an entry just created by the lookup above.
    if (!entry.form.isNull() && entry.text == memory.text && entry.record == memory.record)
        return entry;
    // Starting from a blank entry also clears the terms, which belonged to the old text.
    entry = Entry();
    entry.text = memory.text;
    entry.record = memory.record;
    std::tie(entry.form, entry.fact) = comparisonForms(memory);
    // A null form would look like an unread entry and be read again on every call.
    if (entry.form.isNull())
        entry.form = u""_s;
    entry.usableText = readUsableText(memory);
    entry.standingWithIdentity = readStanding(memory, true);
    entry.standingPreference = readStanding(memory, false);
    return entry;
}

// Terms are computed late because some calls never need them, such as a turn with few enough
// memories to show all. They stay valid with the entry, since searchableText depends on key, text
// and record alone.
const QSet<QString> &RankingCache::terms(const Memory &memory)
{
    Entry &found = entry(memory);
    if (!found.terms)
        found.terms = BrainLogic::terms(searchableText(memory));
    return *found.terms;
}

// Call it after a pass over all current memories: a key not asked for in between loses its entry,
// and a second call straight after the first empties the cache.
void RankingCache::prune()
{
    m_entries.removeIf([this](const QHash<QString, Entry>::iterator &it) { return !m_asked.contains(it.key()); });
    m_asked.clear();
}

void sortByRecency(QList<Memory> &memories)
{
    // Stability matters for memories without a position: they share the largest rank and keep
    // their incoming order.
    std::stable_sort(memories.begin(), memories.end(),
        [](const Memory &a, const Memory &b) { return a.recencyRank < b.recencyRank; });
}

void sortScoredKeys(QList<ScoredKey> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const ScoredKey &a, const ScoredKey &b) {
        if (a.score != b.score)
            return a.score > b.score;
        // Composition and conversion run only for equal scores, and make the order independent of
        // how the list was arranged.
        return codePointLess(a.key, b.key);
    });
}

void sortScoredEntries(QList<ScoredEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const ScoredEntry &a, const ScoredEntry &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.recencyRank < b.recencyRank;
    });
}

bool isMemoryVisible(const QString &key, const QHash<QString, QUuid> &placementWorkspaces, const QSet<QUuid> &excluded)
{
    const auto placed = placementWorkspaces.constFind(key);
    // A key without a placement belongs to no workspace and is therefore visible whatever is
    // excluded.
    return placed == placementWorkspaces.cend() || !excluded.contains(*placed);
}

// Joins everything a search may match: the text, the record's words and the readable parts of the
// key.
QString searchableText(const Memory &memory)
{
    QStringList parts { memory.text };
    if (memory.record) {
        const MemoryRecordLogic::Record &record = *memory.record;
        parts << record.title << record.summary << record.subject
              << MemoryRecordLogic::predicateName(record.predicate).replace(u'_', u' ') << record.object;
        parts.append(record.aliases);
    } else {
        parts.append(QString());
    }
    QStringList words;
    for (const QString &piece : memory.key.split(u'_', Qt::SkipEmptyParts)) {
        // Long pieces of hex digits in a key are identifiers, not words: "user_tea_3fa85f6457"
        // gives "user tea". Shorter ones stay, since words like "decade" also consist of hex
        // letters.
        if (piece.size() >= 10 && hasHexOnly(piece))
            continue;
        words.append(piece);
    }
    parts.append(words.join(u' '));
    return parts.join(u' ');
}

MemoryIndex memoryIndex(const QList<Memory> &memories)
{
    MemoryIndex index;
    index.reserve(memories.size());
    for (const Memory &memory : memories) {
        if (!index.contains(memory.key))
            index.insert(memory.key, &memory);
    }
    return index;
}

QHash<QString, Memory> memoriesByKey(const QList<Memory> &memories)
{
    QHash<QString, Memory> byKey;
    byKey.reserve(memories.size());
    for (const Memory &memory : memories) {
        if (!byKey.contains(memory.key))
            byKey.insert(memory.key, memory);
    }
    return byKey;
}

// Turns cosine similarities into distances from their mean in standard deviations, so that a
// threshold means the same whatever the general level. For seven cosines of 0.2 and one of 0.6,
// the mean is 0.25 and the deviation about 0.132, which gives the last about 2.65 and the others
// about -0.38.
QList<std::optional<double>> vectorScores(
    const std::optional<QList<float>> &queryVector, const QList<std::optional<QList<float>>> &vectors)
{
    QList<std::optional<double>> scores(vectors.size());
    if (!queryVector)
        return scores;
    float querySquares = 0;
    for (float v : *queryVector)
        querySquares += v * v;
    qsizetype present = 0;
    for (qsizetype i = 0; i < vectors.size(); ++i) {
        if (!vectors[i])
            continue;
        ++present;
        const QList<float> &vector = *vectors[i];
        // Vectors of another length cannot be compared. They score 0 but still count as present,
        // so they take part in the mean and deviation.
        if (queryVector->isEmpty() || vector.size() != queryVector->size()) {
            scores[i] = 0.0;
            continue;
        }
        float dot = 0;
        float squares = 0;
        for (qsizetype k = 0; k < vector.size(); ++k) {
            dot += (*queryVector)[k] * vector[k];
            squares += vector[k] * vector[k];
        }
        // A vector of only zeros has no direction; the test avoids dividing by zero.
        scores[i] = (querySquares > 0 && squares > 0) ? double(dot / (std::sqrt(querySquares) * std::sqrt(squares)))
                                                      : 0.0;
    }
    // Returns none for each memory, which also rules out a division by zero when no vector is
    // present.
    if (present < vectorMinimum)
        return QList<std::optional<double>>(vectors.size());
    double sum = 0;
    for (const auto &score : std::as_const(scores))
        sum += score.value_or(0);
    // Missing scores add 0 to the sum and are not in the divisor, so they do not shift the mean.
    const double mean = sum / double(present);
    double spread = 0;
    for (const auto &score : std::as_const(scores)) {
        if (score)
            spread += (*score - mean) * (*score - mean);
    }
    const double deviation = std::sqrt(spread / double(present));
    // When all similarities are practically equal, dividing by the tiny deviation would blow
    // rounding noise up into strong scores.
    if (deviation <= 0.0001)
        return QList<std::optional<double>>(vectors.size());
    for (auto &score : scores) {
        if (score)
            score = (*score - mean) / deviation;
    }
    return scores;
}

QStringList rankedKeys(const QString &query, const std::optional<QString> &context,
    const std::optional<QList<float>> &queryVector, const QList<Memory> &memories)
{
    // Works without a cache, so each call reads the content of all memories anew.
    return rankedUsable(query, context, queryVector, usableMemories(memories), nullptr);
}

// For each seed, tries the targets of its own record first, then the memories whose records point
// at it, and takes the first one that is in `memories` and not yet chosen. A seed without such a
// neighbour adds nothing and leaves the room to later seeds.
QStringList linkedKeys(const QStringList &seeds, const QList<Memory> &memories)
{
    const MemoryIndex byKey = memoryIndex(memories);
    // Starting with the seeds keeps them from being returned as links of one another.
    QSet<QString> seen(seeds.cbegin(), seeds.cend());
    QStringList collected;
    for (const QString &seed : seeds) {
        if (collected.size() >= linkedLimit)
            break;
        QStringList candidates;
        const auto found = byKey.constFind(seed);
        if (found != byKey.cend() && (*found)->record) {
            for (const MemoryRecordLogic::Relationship &relationship : (*found)->record->relationships)
                candidates.append(relationship.target);
        }
        for (const Memory &memory : memories) {
            if (!memory.record)
                continue;
            const auto &relationships = memory.record->relationships;
            if (std::any_of(relationships.cbegin(), relationships.cend(),
                    [&seed](const MemoryRecordLogic::Relationship &r) { return r.target == seed; }))
                candidates.append(memory.key);
        }
        for (const QString &candidate : std::as_const(candidates)) {
            if (byKey.contains(candidate) && !seen.contains(candidate)) {
                seen.insert(candidate);
                collected.append(candidate);
                break;
            }
        }
    }
    return collected;
}

Selection turnSelection(const QString &query, const std::optional<QString> &context,
    const std::optional<QList<float>> &queryVector, const QList<Memory> &memories, bool firstPerson,
    RankingCache *cache)
{
    const QList<Memory> usable = usableMemories(memories, cache);
    Selection selection;
    if (usable.isEmpty())
        return selection;
    // With so few memories the query is not consulted and `standing` stays empty, as everything is
    // already listed as relevant.
    if (usable.size() <= coversAllLimit) {
        selection.relevant = keysByRecency(usable, usable.size());
        selection.coversAll = true;
        return selection;
    }
    selection.relevant = rankedUsable(query, context, queryVector, usable, cache);
    const QSet<QString> relevant(selection.relevant.cbegin(), selection.relevant.cend());
    QList<Memory> standing;
    for (const Memory &memory : usable) {
        // Linked keys count as relevant here too, so no memory is shown twice. Without first
        // person, only preferences can stand, not identity facts.
        if (!relevant.contains(memory.key) && isStanding(memory, firstPerson, cache))
            standing.append(memory);
    }
    // When more than six qualify, the most recently touched win.
    selection.standing = keysByRecency(standing, standingLimit);
    return selection;
}

bool isFirstPerson(const QString &message, bool force)
{
    static const auto firstPerson = MemoryTextSupport::compilePattern(u"\\b(i|i'm|i've|me|my|mine|we|our|us)\\b"_s);
    // Whole words only: "Where is my office?" matches, "Fix this image" does not. `force` answers
    // without a search.
    return force || MemoryTextSupport::findsMatch(firstPerson.get(), MemoryTextSupport::lower(message));
}

// More lenient than the ranking for a turn: one matching term of any frequency admits a memory,
// there is no cut relative to the best score, and equal scores go to the more recent memory.
QStringList searchKeys(const QString &query, const std::optional<QList<float>> &queryVector,
    const QList<Memory> &memories, qint64 limit, RankingCache *cache)
{
    // A limit of 0 or less becomes 1 and one of 100 becomes 25. It bounds the matches; linked keys
    // can add up to three more.
    const qsizetype clamped = std::clamp<qint64>(limit, 1, 25);
    const QList<Memory> usable = usableMemories(memories, cache);
    const QSet<QString> q = BrainLogic::terms(query);
    // A query without content terms lists the newest memories instead, even when a query vector is
    // given.
    if (q.isEmpty())
        return keysByRecency(usable, clamped);
    const QList<Indexed> index = indexed(usable, cache);
    const QHash<QString, qsizetype> df = documentFrequencies(index, q);
    const auto n = static_cast<double>(usable.size());
    const QList<std::optional<double>> z = vectorScoresOf(queryVector, usable);
    QList<ScoredEntry> admitted;
    for (qsizetype i = 0; i < index.size(); ++i) {
        double lexical = 0;
        bool matched = false;
        for (const QString &term : q) {
            if (!index[i].terms.contains(term))
                continue;
            lexical += std::log(n / static_cast<double>(df.value(term)) + 1.0);
            matched = true;
        }
        const double signal = z[i].value_or(0.0);
        // Without a matching term, similarity must lie at least one deviation above the mean; a
        // memory with no vector signal counts as 0 and is passed over.
        if (!matched && signal < 1.0)
            continue;
        admitted.append({ index[i].memory->key, lexical + (signal > 0 ? 1.2 * signal : 0.0), index[i].memory->recencyRank });
    }
    sortScoredEntries(admitted);
    QStringList keys;
    for (qsizetype i = 0; i < admitted.size() && i < clamped; ++i)
        keys.append(admitted[i].key);
    keys.append(linkedKeys(keys, usable));
    return keys;
}

} // namespace MemoryRetrievalLogic
