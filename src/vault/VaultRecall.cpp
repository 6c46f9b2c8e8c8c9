/*
 * Turns a request into notes from the vault index. A turn's recall corrects the query's spelling,
 * searches by words and by embedding, merges and ranks the candidates, follows links from the top
 * hits, and renders what survives into a prompt block with citations. Database work is passed as a
 * lambda to the index's run() and awaited; settings such as the exclusion are read beforehand and
 * captured by value. Withheld notes are filtered out in the shared search step, so the turn recall
 * and the vault search both get lists that are already reduced, together with a count of what was
 * held back.
 */
#include "vault/VaultRecall.h"

#include "base/text/Graphemes.h"
#include "base/text/TokenEstimate.h"
#include "vault/VaultLogging.h"

using namespace Qt::StringLiterals;

bool RecallExclusion::permits(const QString &path) const
{
    if (coversWholeVault)
        return false;
    // Brings the path to the form of `folders`: no outer slashes, lower case. "/Work/Plan.md/"
    // becomes "work/plan.md".
    QString normalized = path;
    while (normalized.startsWith(u'/'))
        normalized.remove(0, 1);
    while (normalized.endsWith(u'/'))
        normalized.chop(1);
    normalized = normalized.toLower();
    for (const QString &folder : folders) {
        // The slash keeps the match to whole components: the folder "work" refuses "work" and
        // "work/plan.md" but permits "workshop/a.md".
        if (normalized == folder || normalized.startsWith(folder + u'/'))
            return false;
    }
    return true;
}

VaultSpelling VaultSpelling::least()
{
    return { [](const QString &) { return false; },
        [](const QString &, const QSet<QString> &, const QSet<QString> &) -> std::optional<VaultSpellingCorrection> {
            return std::nullopt;
        } };
}

// Keeps the order of the hits, so the heading and the link origin come from a note's first hit;
// later chunks of the same note are ignored.
QList<VaultCitation> VaultRecallOutcome::citationsOf(const QList<VaultHit> &hits)
{
    QList<VaultCitation> citations;
    QSet<QString> cited;
    for (const VaultHit &hit : hits) {
        if (cited.contains(hit.chunk.path))
            continue;
        cited.insert(hit.chunk.path);
        VaultCitation citation { hit.chunk.path, hit.chunk.title, std::nullopt, std::nullopt, std::nullopt };
        if (!hit.chunk.headingPath.isEmpty())
            citation.heading = hit.chunk.headingPath.join(u" › "_s);
        if (hit.reason.kind == VaultHit::Reason::Kind::linkedFrom)
            citation.linkedFrom = hit.reason.title;
        if (hit.reason.kind == VaultHit::Reason::Kind::backlinkFrom)
            citation.backlinkFrom = hit.reason.title;
        citations.append(citation);
    }
    return citations;
}

namespace VaultToolLogic {

bool isSafeRelativePath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'~'))
        return false;
    // Compares whole components: "a/../b.md" is refused, while "a..b.md" passes.
    return !path.split(u'/').contains(u".."_s);
}

} // namespace VaultToolLogic

// The vault is held by reference and must outlive this object. The index comes from a function
// called on each request, so building the service does not create the index.
VaultRecall::VaultRecall(ObsidianVault &vault, IndexSource index, VaultSpelling spelling, ExclusionSource exclusion,
    Now now)
    : m_vault(vault)
    , m_index(std::move(index))
    , m_spelling(std::move(spelling))
    , m_exclusion(std::move(exclusion))
    , m_now(std::move(now))
{
}

VaultRecall &VaultRecall::shared()
{
    static VaultRecall *instance = new VaultRecall(
        ObsidianVault::shared(), []() -> ObsidianIndex & { return ObsidianIndex::shared(); }, VaultSpelling::least(),
        [] { return RecallExclusion::none(); }, [] { return QDateTime::currentDateTimeUtc(); });
    return *instance;
}

RecallExclusion VaultRecall::currentRecallExclusion() const
{
    // Calling an empty std::function would throw, so an unset source means no exclusion.
    return m_exclusion ? m_exclusion() : RecallExclusion::none();
}

// `known` must hold lower-case words, since the lookup is done on the lowered form. For "titel:
// plan2024 budgte the", "titel" is dropped for its colon, "plan2024" for its digits and "the" for
// its length, leaving "budgte" if it is unknown. The result is a set, so a repeated word counts
// once.
QSet<QString> VaultRecall::unfamiliarWords(const QString &query, const QSet<QString> &known)
{
    QSet<QString> words;
    for (const auto &[start, length] : ObsidianIndex::words(query)) {
        const QString word = query.mid(start, length);
        if (Graphemes::count(word) < 4)
            continue;
        if (std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); }))
            continue;
        // The bounds test comes first, because the last word may end exactly at the end of the
        // query.
        if (start + length < query.size() && query[start + length] == u':')
            continue;
        const QString lowered = word.toLower();
        if (!known.contains(lowered))
            words.insert(lowered);
    }
    return words;
}

// Gives nothing when the query should stay as typed. The query is taken by value so that the
// coroutine owns it across the suspension.
QCoro::Task<std::optional<VaultSpellingCorrection>> VaultRecall::correctedQuery(QString query)
{
    ObsidianIndex &index = m_index();
    auto read = index.run([](ObsidianIndexDatabase &db) { return db.vocabulary(); });
    const QSet<QString> vocabulary = co_await read;
    // Against an empty vocabulary every word would look unfamiliar.
    if (vocabulary.isEmpty())
        co_return std::nullopt;
    const QSet<QString> unfamiliar = unfamiliarWords(query, vocabulary);
    QSet<QString> accepted;
    for (const QString &word : unfamiliar) {
        if (m_spelling.spellCheckWord && m_spelling.spellCheckWord(word))
            accepted.insert(word);
    }
    // Words the checker accepts are not errors, merely absent from the vault. Between 1 and 6
    // others are corrected: 8 unfamiliar words with 2 accepted leave 6 and go on, while 9 with 2
    // accepted leave 7 and the query stays as it is.
    const qsizetype misspelled = unfamiliar.size() - accepted.size();
    if (misspelled == 0 || misspelled > 6 || !m_spelling.correct)
        co_return std::nullopt;
    // The accepted words are passed as protected, so that they are not replaced by similar vault
    // words.
    co_return m_spelling.correct(query, vocabulary, accepted);
}

namespace {

// Removes the refused candidates, adding their paths to `withheld`.
template <typename T, typename PathOf>
QList<T> withholding(const QList<T> &items, const RecallExclusion &exclusion, QSet<QString> &withheld, PathOf pathOf)
{
    // With nothing excluded, the list is returned as it is and `withheld` is left alone.
    if (!exclusion.excludesAnything())
        return items;
    QList<T> kept;
    for (const T &item : items) {
        const QString path = pathOf(item);
        if (exclusion.permits(path))
            kept.append(item);
        else
            withheld.insert(path);
    }
    return kept;
}

// Link keys of the first `top` hits, in order of first appearance. These are hits and not notes,
// so three chunks of one note use up all three places.
QStringList forwardKeys(const QList<VaultHit> &hits, int top)
{
    QStringList keys;
    for (qsizetype i = 0; i < std::min<qsizetype>(top, hits.size()); ++i) {
        for (const QString &link : hits[i].chunk.links) {
            // linkKey trims only spaces and tabs; trimmed() also removes line breaks. A link left
            // without a key is dropped.
            const QString key = ObsidianParser::linkKey(link).trimmed();
            if (!key.isEmpty() && !keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

// The keys by which other notes may link to the top hits, used to look up their backlinks.
QStringList ownKeys(const QList<VaultHit> &hits, int top)
{
    QStringList keys;
    for (qsizetype i = 0; i < std::min<qsizetype>(top, hits.size()); ++i) {
        const QString key = ObsidianParser::linkKey(hits[i].chunk.path);
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

int distinctPaths(const QList<VaultHit> &hits)
{
    QSet<QString> paths;
    for (const VaultHit &hit : hits)
        paths.insert(hit.chunk.path);
    return int(paths.size());
}

} // namespace

// The search shared by the turn recall and the vault search. Refused notes are removed twice,
// before ranking and after link expansion, and both passes feed one set, so a note refused in both
// is counted once.
QCoro::Task<VaultRecallHits> VaultRecall::recallFromVault(QString query, bool unrestricted)
{
    if (!m_vault.isConnected())
        co_return VaultRecallHits {};
    // Read before the index call and copied into the lambda, so the exclusion source is not called
    // on the index's thread.
    const RecallExclusion exclusion = unrestricted ? RecallExclusion::none() : currentRecallExclusion();
    ObsidianIndex &index = m_index();
    const std::optional<QString> expression = VaultRecallLogic::searchExpression(query);
    // Taken once, so ranking and link expansion measure a note's age from the same moment.
    const QDateTime now = m_now();
    struct Found {
        qsizetype candidates = 0;
        // Stays false on the early returns, when there was nothing to rank or the ranking kept
        // nothing.
        bool ranked = false;
        QList<VaultHit> hits;
        QSet<QString> withheld;
    };
    // One trip to the index's thread: the ranking between the searches and the link reads is pure logic.
    auto recalling = index.run([expression, query, exclusion, now](ObsidianIndexDatabase &db) {
        Found found;
        QList<VaultCandidate> lexical;
        QList<VaultCandidate> semantic;
        // A query may yield no search expression; the embedding search can still find candidates
        // then.
        if (expression)
            lexical = db.search(*expression, 60);
        // A note the search found keeps the search's row when merged: its first row is not read again.
        if (const auto vector = ObsidianIndex::embeddingVector(query)) {
            // Shadows the outer `found` within this block: here it is the set of paths the word
            // search returned.
            QSet<QString> found;
            for (const VaultCandidate &candidate : std::as_const(lexical))
                found.insert(candidate.chunk.path);
            semantic = db.semanticCandidates(*vector, 12, 1.5, found);
        }
        const auto candidatePath = [](const VaultCandidate &c) { return c.chunk.path; };
        const auto hitPath = [](const VaultHit &h) { return h.chunk.path; };
        // Filtering before the ranking keeps refused notes from taking one of the three top places
        // whose links are followed.
        const QList<VaultCandidate> candidates = withholding(
            VaultRecallLogic::mergeCandidates(lexical, semantic), exclusion, found.withheld, candidatePath);
        found.candidates = candidates.size();
        if (candidates.isEmpty())
            return found;
        QList<VaultHit> hits = VaultRecallLogic::rankedHits(candidates, query, now);
        if (hits.isEmpty())
            return found;
        const QStringList forward = forwardKeys(hits, 3);
        const QStringList own = ownKeys(hits, 3);
        const QHash<QString, QList<VaultCandidate>> forwardNotes = db.notes(forward);
        const QHash<QString, QList<VaultCandidate>> backlinkNotes = db.backlinks(own, 4);
        hits = VaultRecallLogic::expandLinks(hits, forwardNotes, backlinkNotes, 3, now);
        found.ranked = true;
        // Followed links can bring in notes that the first filter never saw, so the expanded list
        // is filtered again.
        found.hits = withholding(hits, exclusion, found.withheld, hitPath);
        return found;
    });
    const Found found = co_await recalling;
    // The withheld count is reported even without hits: if the only two matching notes are
    // refused, the result is no hits and a count of 2.
    if (!found.ranked)
        co_return VaultRecallHits { {}, int(found.withheld.size()) };
    const QList<VaultHit> &hits = found.hits;
    const qsizetype candidateCount = found.candidates;
    const QSet<QString> &withheld = found.withheld;
    // Counts only: the request's words stay out of the log.
    qCDebug(lcVault, "Vault recall: %ld candidates → %ld hits, %ld notes withheld as on-device only.",
        long(candidateCount), long(hits.size()), long(withheld.size()));
    co_return VaultRecallHits { hits, int(withheld.size()) };
}

// The outcome starts as Kind::none and is returned that way when no hits remain or nothing could
// be rendered; the correction and the withheld count are filled in even then.
QCoro::Task<VaultRecallOutcome> VaultRecall::recallForTurn(QString query, int budget, bool gated, QSet<QString> excluded)
{
    VaultRecallOutcome outcome;
    auto correcting = correctedQuery(query);
    outcome.correction = co_await correcting;
    // The corrected text replaces the typed one in the search, the confidence tests and the
    // rendering alike.
    const QString recallQuery = outcome.correction ? outcome.correction->corrected : query;
    auto recalling = recallFromVault(recallQuery, false);
    const VaultRecallHits found = co_await recalling;
    outcome.withheldNotes = found.withheldNotes;
    QList<VaultHit> hits;
    // Removed before the confidence test, so that the test judges only notes that could still be
    // shown.
    for (const VaultHit &hit : found.hits) {
        if (!excluded.contains(hit.chunk.path))
            hits.append(hit);
    }
    if (hits.isEmpty())
        co_return outcome;
    QList<VaultHit> shown = hits;
    // A gated recall must pass twice: the hits as a whole, then at least one hit by itself.
    // Failing either gives Kind::skipped with the number of distinct notes found, so five hits
    // from two notes report 2. An ungated recall offers all hits to the renderer.
    if (gated) {
        if (!VaultRecallLogic::isConfident(hits, recallQuery, 3)) {
            qCDebug(lcVault, "Vault recall skipped: the match of %ld hits wasn't confident enough to inject.",
                long(hits.size()));
            outcome.kind = VaultRecallOutcome::Kind::skipped;
            outcome.skippedNoteCount = distinctPaths(hits);
            co_return outcome;
        }
        shown = VaultRecallLogic::confidentHits(hits, recallQuery);
        if (shown.isEmpty()) {
            outcome.kind = VaultRecallOutcome::Kind::skipped;
            outcome.skippedNoteCount = distinctPaths(hits);
            co_return outcome;
        }
    }
    const auto rendered = VaultRecallLogic::renderBlock(shown, recallQuery, budget,
        [](const QString &text) { return estimatedTokenCount(text); });
    if (!rendered)
        co_return outcome;
    outcome.kind = VaultRecallOutcome::Kind::injected;
    outcome.block = rendered->block;
    // Built from the hits the renderer returns and not from `shown`, because the budget may leave
    // some out.
    outcome.citations = VaultRecallOutcome::citationsOf(rendered->hits);
    co_return outcome;
}

QCoro::Task<QList<VaultHit>> VaultRecall::searchVault(QString query, std::optional<QString> tag)
{
    auto recalling = recallFromVault(query, false);
    const VaultRecallHits found = co_await recalling;
    QList<VaultHit> hits = found.hits;
    if (tag) {
        QList<VaultHit> tagged;
        for (const VaultHit &hit : std::as_const(hits)) {
            const bool carries = std::any_of(hit.chunk.tags.cbegin(), hit.chunk.tags.cend(), [&tag](const QString &t) {
                // Matches the tag itself or either end of a nested one: "project" matches
                // "project", "project/alpha" and "work/project", but not "projects". Chunk tags
                // are lower-case, so `tag` must be too.
                return t == *tag || t.startsWith(*tag + u'/') || t.endsWith(u'/' + *tag);
            });
            if (carries)
                tagged.append(hit);
        }
        // When no hit carries the tag, the unfiltered hits are kept instead of returning nothing.
        if (!tagged.isEmpty())
            hits = tagged;
    }
    // Cut after the tag filter, so a tagged hit ranked ninth can still be returned.
    if (hits.size() > 6)
        hits.resize(6);
    co_return hits;
}

// Looks for the exact path first, then for a note whose link key matches, so a bare title works
// too. Of several notes with that key, the first path the index gives is read.
QCoro::Task<VaultNoteRead> VaultRecall::readVaultNote(QString pathOrTitle, bool unrestricted)
{
    if (!VaultToolLogic::isSafeRelativePath(pathOrTitle))
        co_return VaultNoteRead { pathOrTitle, {} };
    const RecallExclusion exclusion = unrestricted ? RecallExclusion::none() : currentRecallExclusion();
    ObsidianIndex &index = m_index();
    auto read = index.run([pathOrTitle](ObsidianIndexDatabase &db) {
        VaultNoteRead result { pathOrTitle, {} };
        QList<VaultCandidate> found = db.chunks(pathOrTitle);
        if (found.isEmpty()) {
            const QStringList paths = db.paths(ObsidianParser::linkKey(pathOrTitle), 5);
            if (paths.isEmpty())
                return result;
            result.path = paths.first();
            found = db.chunks(result.path);
        }
        for (const VaultCandidate &candidate : std::as_const(found))
            result.chunks.append(candidate.chunk);
        return result;
    });
    VaultNoteRead result = co_await read;
    // The exclusion is tested on the path that was found, since a bare title does not tell its
    // folder. A refused note gives the same empty answer as a missing one.
    if (result.chunks.isEmpty() || !exclusion.permits(result.path))
        co_return VaultNoteRead { pathOrTitle, {} };
    co_return result;
}

QCoro::Task<VaultMap> VaultRecall::vaultOverview()
{
    // An empty map makes promptBlock() return nothing, so a disconnected vault adds no block.
    if (!m_vault.isConnected())
        co_return VaultMap {};
    ObsidianIndex &index = m_index();
    auto reading = index.run([](ObsidianIndexDatabase &db) { return db.stats(12, 15); });
    VaultMap map;
    map.stats = co_await reading;
    // Read from the file on each call and not from the index, so an edited instructions note takes
    // effect without a new crawl.
    if (const auto note = m_vault.instructionsNote()) {
        map.instructionsPath = note->first;
        map.instructions = note->second;
    }
    co_return map;
}
