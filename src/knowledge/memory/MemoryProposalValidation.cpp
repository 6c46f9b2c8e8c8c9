// Which proposed facts become records: every field bounded, every fact and link backed by the user's
// own words, keys found or derived, and each accepted record merged into the stored one.
#include "knowledge/memory/MemoryRecordLogic.h"

#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include "base/text/BrainTerms.h"
#include "base/text/Graphemes.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace MemoryRecordLogic {

namespace {

// Steps through the text by code point rather than by QChar, so a format character outside the
// basic plane is judged whole instead of as two surrogates.
bool validationHasBadScalar(const QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = Graphemes::codePointAt(text, i);
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
        // A code point above U+FFFF takes two UTF-16 units; moving on by one would land in the
        // middle of the pair.
        i += c > 0xFFFF ? 2 : 1;
    }
    return false;
}

// Categories are compared exactly, so "Project" with a capital is refused by validateProposals.
const QStringList &validationCategories()
{
    static const QStringList names { u"project"_s, u"person"_s, u"company"_s, u"decision"_s, u"task"_s, u"meeting"_s,
        u"idea"_s, u"reference"_s, u"preference"_s, u"event"_s };
    return names;
}

} // namespace

// Trims first and measures afterwards, so outer whitespace doesn't count towards maxLength. A
// field that breaks a rule is refused whole instead of being repaired, and the caller decides what
// that costs: a bad subject loses the proposal, a bad alias only the alias.
std::optional<QString> cleanedField(const QString &text, qsizetype maxLength)
{
    const QString trimmed = MemoryTextSupport::trimmedWhite(text);
    if (trimmed.isEmpty() || MemoryTextSupport::length(trimmed) > maxLength)
        return std::nullopt;
    // Keeps a field to one line and free of double brackets and code fences. Tabs and zero-width
    // joiners are control or format characters too, so they also lead to refusal here.
    if (trimmed.contains(u'\n') || trimmed.contains(u'\r') || trimmed.contains(u"[["_s) || trimmed.contains(u"]]"_s)
        || trimmed.contains(u"```"_s) || validationHasBadScalar(trimmed))
        return std::nullopt;
    return trimmed;
}

// Looks for the phrases anywhere in the lowercased text. The blank at the end of "a specific "
// makes it match only when another word follows, so "a specifically" passes.
bool isVague(const QString &text)
{
    static const QStringList phrases { u"a specific "_s, u"a certain "_s, u"a particular "_s, u"some kind of "_s,
        u"for some reason"_s, u"certain things"_s, u"various things"_s, u"specific reasons"_s };
    const QString lowered = MemoryTextSupport::lower(text);
    for (const QString &phrase : phrases) {
        if (lowered.contains(phrase))
            return true;
    }
    return false;
}

// Turns a quote into Evidence only if it occurs literally in the message it cites. Both sides are
// compared in composed form, so differently encoded accents still match, but case and inner
// whitespace must agree. The returned quote is the trimmed one, not its composed form.
std::optional<Evidence> quoteSupports(
    qint64 message, const QString &quote, const QList<Source> &sources, const QString &conversationID)
{
    const QString trimmed = MemoryTextSupport::trimmedWhite(quote);
    const qsizetype length = MemoryTextSupport::length(trimmed);
    // The bounds apply after trimming and are inclusive: 12 and 400 pass, 11 and 401 don't. A very
    // short quote would be found in almost any message and prove little.
    if (length < 12 || length > 400)
        return std::nullopt;
    const auto source = std::find_if(sources.cbegin(), sources.cend(), [&](const Source &s) { return s.message == message; });
    if (source == sources.cend())
        return std::nullopt;
    const QString needle = MemoryTextSupport::composed(trimmed);
    if (!MemoryTextSupport::composed(source->text).contains(needle))
        return std::nullopt;
    // Where a source also carries an original text, the quote must occur in both versions. Without
    // one, this repeats the check on the same text and changes nothing.
    if (!MemoryTextSupport::composed(source->originalText.value_or(source->text)).contains(needle))
        return std::nullopt;
    return Evidence { conversationID, message, trimmed };
}

// Joins a readable part of at most 42 with a hash of the fact's identity. Two facts whose readable
// parts are cut to the same text still get different keys through the hash, and the hash is the
// same for spellings that differ only in case or spacing.
QString derivedKey(const QString &subject, Predicate predicate, const QString &object)
{
    const QString slug = MemoryTextSupport::prefix(memoryKeySlug(subject + u' ' + predicateName(predicate)), 42);
    return slug + u'_' + MemoryTextSupport::sha256Hex(factIdentity(subject, predicate, object).toUtf8(), 10);
}

// Works in two passes. The first checks each proposal, settles its key and builds a record; the
// second resolves links, which has to wait until every accepted id has a key, because r1 may link
// to r3. Refused proposals are counted in rejected and dropped links in invalidRelationships,
// while unsuitable aliases vanish uncounted. The accepted list points into proposals, which must
// stay unchanged meanwhile.
ValidationResult validateProposals(const QList<Proposal> &proposals, const QList<Source> &sources,
    const QString &conversationID, const QStringList &candidateKeys, const QMap<QString, QString> &memories,
    const QMap<QString, Record> &records, const QString &extractor, MemoryTime now)
{
    static const QStringList validIds { u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s };
    static const QSet<QString> pronouns { u"it"_s, u"they"_s, u"he"_s, u"she"_s, u"this"_s, u"that"_s };

    // Ids are counted up front so that both uses of a repeated id are refused, not just the
    // second: a link naming that id couldn't tell which record is meant.
    QHash<QString, int> idCounts;
    for (const Proposal &proposal : proposals)
        ++idCounts[proposal.id];

    // QMap iterates keys ascending: the first record of an identity keeps it.
    QHash<QString, QString> identityKeys;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // The identity is worked out from the record's fields, so a restated fact finds its record
        // even if that is stored under a key derivedKey wouldn't produce.
        const QString identity = factIdentity(it.value());
        if (!identityKeys.contains(identity))
            identityKeys.insert(identity, it.key());
    }

    // Slugs of the titles already in use. A memory without a record has no title, so its key with
    // blanks for underscores stands in for one.
    QSet<QString> titleSlugs;
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        const auto record = records.constFind(it.key());
        titleSlugs.insert(record != records.cend() ? memoryKeySlug(record->title)
                                                   : memoryKeySlug(QString(it.key()).replace(u'_', u' ')));
    }

    // Keys taken during this run, so two proposals can't write the same memory.
    QSet<QString> claimed;
    QList<std::pair<const Proposal *, Record>> accepted;
    ValidationResult result;

    for (const Proposal &proposal : proposals) {
        const auto reject = [&] { ++result.rejected; };
        if (accepted.size() >= 4 || !validIds.contains(proposal.id) || idCounts.value(proposal.id) > 1) {
            reject();
            continue;
        }
        const std::optional<Predicate> predicate = predicateFromName(proposal.predicate);
        if (!predicate || !validationCategories().contains(proposal.category)) {
            reject();
            continue;
        }
        const std::optional<QString> subject = cleanedField(proposal.subject, 80);
        const std::optional<QString> object = cleanedField(proposal.object, 120);
        const std::optional<QString> title = cleanedField(proposal.title, 80);
        const std::optional<QString> summary = cleanedField(proposal.summary, 256);
        // A title without a slug couldn't be compared with titleSlugs, so it is refused along with
        // vague summaries.
        if (!subject || !object || !title || !summary || memoryKeySlug(*title).isEmpty() || isVague(*summary)) {
            reject();
            continue;
        }
        const std::optional<Evidence> evidence
            = quoteSupports(proposal.evidence.message, proposal.evidence.quote, sources, conversationID);
        if (!evidence || !containsPhrase(*object, evidence->quote)) {
            reject();
            continue;
        }
        const QString foldedSubject = foldedText(*subject);
        // The subject "user" needn't appear in the quote, since people write "I" about themselves.
        // Any other subject must, and a bare pronoun is refused even when quoted, because it names
        // nobody once the conversation is gone.
        if ((foldedSubject != u"user"_s && !containsPhrase(*subject, evidence->quote)) || pronouns.contains(foldedSubject)) {
            reject();
            continue;
        }
        const QString identity = factIdentity(*subject, *predicate, *object);
        std::optional<QString> plainKey;
        const QString normalizedSummary = normalizedMemoryText(*summary);
        // Looks for a memory without a record that already says the same as the summary, so that
        // the new record can attach to it instead of creating a second copy.
        for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
            if (!records.contains(it.key()) && normalizedMemoryText(it.value()) == normalizedSummary) {
                plainKey = it.key();
                break;
            }
        }
        // The order matters: a record of the same fact comes first, then a plain memory with the
        // same text, and only a fact found in neither gets a new key.
        const QString key = identityKeys.contains(identity) ? identityKeys.value(identity)
            : plainKey                                      ? *plainKey
                                                            : derivedKey(*subject, *predicate, *object);
        if (claimed.contains(key)) {
            reject();
            continue;
        }
        // The key is claimed before the next check, so it stays taken even if that check refuses
        // this proposal.
        claimed.insert(key);

        const auto stored = records.constFind(key);
        const bool hasStored = stored != records.cend();
        // Protects a memory that holds something else under this key. Writing is allowed if the
        // stored record states the same fact or the stored text equals the summary after
        // normalizing; otherwise the proposal gives way to what is stored.
        if (memories.contains(key) && (!hasStored || factIdentity(*stored) != identity)
            && normalizedMemoryText(memories.value(key)) != normalizedSummary) {
            reject();
            continue;
        }

        QStringList aliases;
        for (const QString &alias : proposal.aliases.value_or(QStringList())) {
            const std::optional<QString> cleaned = cleanedField(alias, 60);
            if (!cleaned)
                continue;
            // An alias may come from any of the sources, not only from the quoted message, but it
            // must occur there as a whole phrase.
            if (std::any_of(sources.cbegin(), sources.cend(), [&](const Source &s) { return containsPhrase(*cleaned, s.text); }))
                aliases.append(*cleaned);
        }
        aliases = uniqueFolded(aliases).mid(0, 4);

        QString finalTitle;
        // A stored title is kept, so restating a fact in other words doesn't rename the memory.
        if (hasStored) {
            finalTitle = stored->title;
        } else {
            finalTitle = *title;
            // A title whose slug is taken gets the end of the key added. 68 for the title, one
            // blank and 10 from the key make 79, which stays within the limit of 80 set for titles
            // above.
            if (titleSlugs.contains(memoryKeySlug(finalTitle)))
                finalTitle = MemoryTextSupport::prefix(finalTitle, 68) + u' ' + MemoryTextSupport::suffix(key, 10);
        }
        titleSlugs.insert(memoryKeySlug(finalTitle));

        Record record;
        record.version = 1;
        record.key = key;
        record.subject = *subject;
        record.predicate = *predicate;
        record.object = *object;
        record.title = finalTitle;
        record.summary = *summary;
        record.category = proposal.category;
        record.aliases = aliases;
        record.evidence = { *evidence };
        // The creation time is carried over here because mergedRecord can return the incoming
        // record as its result.
        record.createdAt = hasStored ? stored->createdAt : now;
        record.updatedAt = now;
        record.extractor = extractor;
        accepted.append({ &proposal, record });
    }

    QHash<QString, QString> idKeys;
    for (const auto &[proposal, record] : accepted)
        idKeys.insert(proposal->id, record.key);
    // Links to stored memories are limited to the candidate keys passed in, and of those to the
    // ones that still exist.
    QSet<QString> allowedTargets;
    for (const QString &key : candidateKeys) {
        if (memories.contains(key))
            allowedTargets.insert(key);
    }

    for (auto &[proposal, record] : accepted) {
        QSet<QString> seen;
        const QList<ProposedLink> links = proposal->relationships.value_or(QList<ProposedLink>());
        // Links after the eighth are not looked at and don't count as invalid either.
        for (qsizetype i = 0; i < links.size() && i < 8; ++i) {
            const ProposedLink &link = links[i];
            const auto drop = [&] { ++result.invalidRelationships; };
            std::optional<QString> target;
            // Ids of this run are tried before stored keys, so "r2" means the accepted proposal of
            // that id if there is one. The id of a refused proposal isn't in idKeys, so a link to
            // it is normally dropped.
            if (idKeys.contains(link.target))
                target = idKeys.value(link.target);
            else if (allowedTargets.contains(link.target))
                target = link.target;
            const std::optional<LinkKind> kind = linkKindFromName(link.kind);
            // Rules out unknown targets and kinds, links from a record to itself, and any link
            // beyond the fourth kept one.
            if (!target || *target == record.key || record.relationships.size() >= 4 || !kind) {
                drop();
                continue;
            }
            // Each link needs a supporting quote of its own; the one that backs the fact isn't
            // reused for it.
            const std::optional<Evidence> evidence
                = quoteSupports(link.evidence.message, link.evidence.quote, sources, conversationID);
            const QString seenText = link.kind + u':' + *target;
            if (!evidence || seen.contains(seenText)) {
                drop();
                continue;
            }
            // Noted only once the evidence holds, so a badly quoted link doesn't block a later,
            // well quoted one with the same kind and target.
            seen.insert(seenText);
            record.relationships.append({ *target, *kind, *evidence });
        }
        const auto stored = records.constFind(record.key);
        result.records.append(
            mergedRecord(stored != records.cend() ? std::optional<Record>(*stored) : std::nullopt, record));
    }
    return result;
}

namespace {

// Returns a set, so a term repeated within one memory counts once. memoryTerms relies on this for
// its posting lists.
QSet<QString> stemmedTermsOf(const QString &value)
{
    QSet<QString> result;
    for (const QString &token : tokens(value))
        result.insert(BrainLogic::lightStem(token));
    return result;
}

/// The text a memory is matched by: its value and its record's words (or its key's), a blank between.
QString memoryMatchText(const QString &key, const QString &value, const QMap<QString, Record> &records)
{
    const auto record = records.constFind(key);
    const QString joined = record != records.cend() ? recordText(*record) : QString(key).replace(u'_', u' ');
    return value + u' ' + joined;
}

} // namespace

// Builds an index from each stemmed term to the places in keys of the memories containing it. A
// place is listed once per term, so the length of a list is also the number of memories with that
// term, which candidateKeys uses as its weight. The index is a snapshot and must be rebuilt when
// memories or records change.
MemoryTerms memoryTerms(const QMap<QString, QString> &memories, const QMap<QString, Record> &records)
{
    MemoryTerms terms;
    terms.keys.reserve(memories.size());
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        const qsizetype place = terms.keys.size();
        terms.keys.append(it.key());
        for (const QString &term : stemmedTermsOf(memoryMatchText(it.key(), it.value(), records)))
            terms.postings[term].append(place);
    }
    return terms;
}

// Position 0 ranks best. If a key is listed twice, insert overwrites and the later position
// counts.
QHash<QString, qsizetype> recencyRanks(const QStringList &recencyKeys)
{
    QHash<QString, qsizetype> rank;
    rank.reserve(recencyKeys.size());
    for (qsizetype i = 0; i < recencyKeys.size(); ++i)
        rank.insert(recencyKeys[i], i);
    return rank;
}

// Ranks memories by the terms they share with the text, reading only the posting lists of the
// query's terms. A memory sharing none gets no score and is left out, so fewer than limit keys may
// come back.
QStringList candidateKeys(
    const QString &text, const MemoryTerms &terms, const QHash<QString, qsizetype> &recencyRanks, qsizetype limit)
{
    if (limit < 1 || terms.keys.isEmpty())
        return {};
    QStringList query(stemmedTermsOf(text).values());
    if (query.isEmpty())
        return {};
    // In term order, so that each memory's shared terms come sorted and equal overlaps give bit-equal scores.
    std::sort(query.begin(), query.end());
    const double total = double(terms.keys.size());
    QHash<qsizetype, double> scores;
    for (const QString &term : std::as_const(query)) {
        const auto found = terms.postings.constFind(term);
        if (found == terms.postings.cend())
            continue;
        // Rare terms weigh more. Among 10 memories, a term found in one adds ln 11, about 2.40,
        // and a term found in all ten adds ln 2, about 0.69; the added 1 keeps even that weight
        // above zero.
        const double weight = std::log(total / double(std::max<qsizetype>(1, found->size())) + 1.0);
        for (const qsizetype place : *found)
            scores[place] += weight;
    }
    // Points at the key inside terms instead of copying it, which holds because terms isn't
    // changed during the call.
    struct Scored {
        const QString *key;
        double score;
        qsizetype rank;
    };
    QList<Scored> scored;
    scored.reserve(scores.size());
    for (auto it = scores.cbegin(); it != scores.cend(); ++it) {
        const QString &key = terms.keys.at(it.key());
        scored.append({ &key, it.value(), recencyRanks.value(key, std::numeric_limits<qsizetype>::max()) });
    }
    // Higher score first, then the better recency rank, then the key. The last step makes the
    // result independent of the hash order in which scores were visited.
    const auto better = [](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return *a.key < *b.key;
    };
    const qsizetype kept = std::min<qsizetype>(limit, scored.size());
    // Only the first kept entries are put in order, which saves work when many memories match and
    // few are wanted.
    std::partial_sort(scored.begin(), scored.begin() + kept, scored.end(), better);
    QStringList result;
    result.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        result.append(*scored[i].key);
    return result;
}

// Gives the same ranking without a prepared index, by reading every memory on each call. The
// weights and tie rules match those of the indexed overload, so a change to one belongs in both.
QStringList candidateKeys(const QString &text, const QMap<QString, QString> &memories,
    const QMap<QString, Record> &records, const QStringList &recencyKeys, qsizetype limit)
{
    if (limit < 1)
        return {};
    const auto stemmedTerms = [](const QString &value) {
        QSet<QString> result;
        for (const QString &token : tokens(value))
            result.insert(BrainLogic::lightStem(token));
        return result;
    };
    const QSet<QString> query = stemmedTerms(text);
    if (query.isEmpty() || memories.isEmpty())
        return {};

    struct Document {
        const QString *key;
        QSet<QString> shared;
    };
    QList<Document> documents;
    QHash<QString, qint64> frequency;
    for (auto it = memories.cbegin(); it != memories.cend(); ++it) {
        const auto record = records.constFind(it.key());
        const QString joined = record != records.cend() ? recordText(*record) : QString(it.key()).replace(u'_', u' ');
        // One pass over both texts: a blank separates them, so the terms are the union of each's.
        QSet<QString> terms = stemmedTerms(it.value() + u' ' + joined);
        // Only terms the query also has are kept, so frequency holds counts just for terms that
        // can add to a score.
        terms.intersect(query);
        if (terms.isEmpty())
            continue;
        for (const QString &term : terms)
            ++frequency[term];
        documents.append({ &it.key(), std::move(terms) });
    }

    QHash<QString, qsizetype> rank;
    for (qsizetype i = 0; i < recencyKeys.size(); ++i)
        rank.insert(recencyKeys[i], i);

    // Counts all memories, including those that share nothing with the query, as the weight
    // compares a term's frequency with the whole store.
    const double total = double(memories.size());
    struct Scored {
        const QString *key;
        double score;
        qsizetype rank;
    };
    QList<Scored> scored;
    scored.reserve(documents.size());
    for (const Document &document : documents) {
        // Summed in term order, so that equal overlaps give bit-equal scores.
        QStringList shared(document.shared.begin(), document.shared.end());
        std::sort(shared.begin(), shared.end());
        double score = 0;
        for (const QString &term : shared)
            score += std::log(total / double(std::max<qint64>(1, frequency.value(term))) + 1.0);
        // A key missing from the recency list gets the largest rank and so loses ties to listed
        // ones.
        scored.append({ document.key, score, rank.value(*document.key, std::numeric_limits<qsizetype>::max()) });
    }
    std::sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return *a.key < *b.key;
    });
    QStringList result;
    for (qsizetype i = 0; i < scored.size() && i < limit; ++i)
        result.append(*scored[i].key);
    return result;
}

} // namespace MemoryRecordLogic
