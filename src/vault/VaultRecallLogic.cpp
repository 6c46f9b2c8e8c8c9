/*
 * Turns a query and the candidates of a lexical and a semantic search into a ranked, budgeted
 * block of notes for a prompt. The terms from queryTerms drive nearly every stage: the search
 * expression, the scores, the confidence gates and the excerpts all rest on the same splitting
 * rules. mergeCandidates and rankedHits produce a list sorted by score, which expandLinks and
 * isConfident rely on when they look only at its first entries. renderBlock does the last cut, the
 * cleaning and the shortening itself. Nothing is kept between calls except constant tables built
 * on first use; the current time and the token counter are passed in.
 */
#include "vault/VaultRecallLogic.h"

#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringMatcher>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace VaultRecallLogic {

namespace {

// cleanedText tests entry i together with its marker i, so a pattern added, removed or moved here
// needs the same change in that list. The patterns expect a single line, without its newline.
const QList<QRegularExpression> &provenanceLinePatterns()
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const QString &pattern : {
                 u"^\\s*[-*]\\s*Conversation `[^`]*`, message \\d+\\s*$"_s,
                 u"^\\s*Record `[^`]*` · Extracted "_s,
                 u"^\\s*<!-- quorvel-record:[0-9a-f]+ -->\\s*$"_s,
                 u"^\\s*[-*]\\s*\\d{4}-\\d{2}-\\d{2}\\s*—\\s*Filed (into|by Quorvel into) "_s,
                 u"^\\s*#+\\s*History\\s*$"_s,
                 u"^\\s*Search terms: "_s,
                 u"^\\s*[-*]?\\s*Captured from:? "_s,
             })
            list.append(QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption));
        return list;
    }();
    return patterns;
}

// The tag is the term, ends with "/term" or starts with "term/".
bool tagMatches(const QString &tag, const QString &term)
{
    // The size check comes first because it keeps both index lookups below in range. For the tag
    // "project/quorvel" and the term "quorvel" the slash is looked for at 15 - 7 - 1 = 7. A middle
    // part does not count: "b" does not match "a/b/c".
    const qsizetype length = term.size();
    if (tag.size() <= length)
        return tag == term;
    return (tag.endsWith(term) && tag[tag.size() - length - 1] == u'/') || (tag.startsWith(term) && tag[length] == u'/');
}

QString label(const ObsidianChunk &chunk)
{
    return (QStringList { chunk.title } + chunk.headingPath).join(u" > "_s);
}

// A CR LF pair counts as two breaks; the empty line this leaves between them is dropped by
// excerpt.
bool isRecallLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The sort is stable, so hits with equal scores keep the order they came in, which makes the
// ranking repeatable.
void sortByScore(QList<VaultHit> &hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const VaultHit &a, const VaultHit &b) { return a.score > b.score; });
}

} // namespace

// Words are compared after lower-casing, so an entry with a capital letter would never take
// effect.
const QSet<QString> &recallStopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const QString &w : u"a an and are as at be but by did do does for from had has have i if in is it its me "
                                u"my of on or our that the their then there these they this to was we were with you "
                                u"your"_s.split(u' '))
            set.insert(w);
        return set;
    }();
    return words;
}

QStringList queryTerms(const QString &text)
{
    static const QRegularExpression separators(u"[^\\p{L}\\p{N}\\-_/]+"_s);
    const QSet<QString> &stopWords = recallStopWords();
    QStringList terms;
    QSet<QString> seen;
    for (const QString &word : text.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (Graphemes::count(word) < 2 || stopWords.contains(word) || seen.contains(word))
            continue;
        seen.insert(word);
        terms.append(word);
    }
    return terms;
}

// Joining with OR lets a note match on a single term; the stricter demand on how many terms are
// covered comes later, in isConfident and confidentHits.
std::optional<QString> searchExpression(const QString &text)
{
    const QStringList terms = queryTerms(text);
    if (terms.isEmpty())
        return std::nullopt;
    QStringList quoted;
    for (QString term : terms)
        quoted.append(u'"' + term.remove(u'"') + u'"');
    return quoted.join(u" OR "_s);
}

// Lexical candidates keep their places and come first. A semantic candidate for a path already
// present adds no chunk; it can only raise the standout of the chunk recorded for that path.
QList<VaultCandidate> mergeCandidates(const QList<VaultCandidate> &lexical, const QList<VaultCandidate> &semantic)
{
    if (semantic.isEmpty())
        return lexical;
    QList<VaultCandidate> result = lexical;
    // Later inserts overwrite earlier ones, so with two lexical chunks of one note at 0 and 1, a
    // semantic standout of 2.4 goes to the chunk at 1.
    QHash<QString, qsizetype> lastOfPath;
    for (qsizetype i = 0; i < result.size(); ++i)
        lastOfPath.insert(result[i].chunk.path, i);
    for (const VaultCandidate &candidate : semantic) {
        const auto found = lastOfPath.constFind(candidate.chunk.path);
        if (found != lastOfPath.cend()) {
            VaultCandidate &recorded = result[*found];
            recorded.semanticStandout = std::max(recorded.semanticStandout, candidate.semanticStandout);
            continue;
        }
        result.append(candidate);
        // Recording the new index makes a second semantic chunk of the same note fold into this
        // one instead of being appended.
        lastOfPath.insert(candidate.chunk.path, result.size() - 1);
    }
    return result;
}

double recencyFactor(const QDateTime &modifiedAt, const QDateTime &now)
{
    const double age = std::max(0.0, double(modifiedAt.msecsTo(now)) / 1000.0);
    return 1.0 + recencyBonus * std::pow(2.0, -(age / 86400.0) / recencyHalfLifeDays);
}

// Each term can earn the title weight and the tag weight once. One term found in both, a standout
// of 1.0 and a lexical score of 0.5 on a fresh note give (2.5 + 1.8 + 1.2 + 0.5) × 1.3 = 7.8.
double score(const VaultCandidate &candidate, const QStringList &terms, const QDateTime &now)
{
    // Without terms a lexical score alone is not enough. The negated comparison also turns away a
    // standout that is not a number.
    if (terms.isEmpty() && !(candidate.semanticStandout > 0))
        return 0;
    double points = 0;
    const QString chunkLabel = label(candidate.chunk).toLower();
    for (const QString &term : terms) {
        if (chunkLabel.contains(term))
            points += titleWeight;
        if (std::any_of(candidate.chunk.tags.cbegin(), candidate.chunk.tags.cend(),
                [&term](const QString &tag) { return tagMatches(tag, term); }))
            points += tagWeight;
    }
    // Negative standouts and lexical scores are raised to zero, so they cannot eat into points
    // earned by the title or tags.
    return (points + standoutWeight * std::max(candidate.semanticStandout, 0.0) + std::max(candidate.lexicalScore, 0.0))
        * recencyFactor(candidate.modifiedAt, now);
}

// Candidates with no points are dropped. The sort must come before the limit per note, so that the
// chunks kept are the note's best: scores 5, 4 and 3 from one path leave 5 and 4.
QList<VaultHit> rankedHits(const QList<VaultCandidate> &candidates, const QString &query, const QDateTime &now)
{
    const QStringList terms = queryTerms(query);
    QList<VaultHit> hits;
    for (const VaultCandidate &candidate : candidates) {
        const double s = score(candidate, terms, now);
        if (s > 0)
            hits.append({ candidate.chunk, s, VaultHit::Reason::direct(), candidate.semanticStandout });
    }
    sortByScore(hits);
    QList<VaultHit> kept;
    QHash<QString, int> perNote;
    for (const VaultHit &hit : std::as_const(hits)) {
        int &count = perNote[hit.chunk.path];
        if (count >= hitsPerNote)
            continue;
        ++count;
        kept.append(hit);
    }
    return kept;
}

// Expects hits sorted best first, since only the first `top` are followed. Both maps are looked up
// by ObsidianParser::linkKey, of the link text for `forward` and of the hit's path for
// `backlinks`.
QList<VaultHit> expandLinks(const QList<VaultHit> &hits, const QHash<QString, QList<VaultCandidate>> &forward,
    const QHash<QString, QList<VaultCandidate>> &backlinks, int top, const QDateTime &now)
{
    if (hits.isEmpty())
        return {};
    // Paths of all hits go in, including those beyond `top`, so no note already found is added
    // again as a linked one.
    QSet<QString> seen;
    for (const VaultHit &hit : hits)
        seen.insert(hit.chunk.path);
    QList<VaultHit> result = hits;
    // The loops walk `hits` and not the growing result: links are followed one step only, and the
    // `source` references stay valid while the result is appended to.
    const qsizetype followed = std::min<qsizetype>(top, hits.size());
    for (qsizetype i = 0; i < followed; ++i) {
        const VaultHit &source = hits[i];
        for (const QString &link : source.chunk.links) {
            const QList<VaultCandidate> targets = forward.value(ObsidianParser::linkKey(link).trimmed());
            if (targets.isEmpty())
                continue;
            const VaultCandidate &target = targets.first();
            if (seen.contains(target.chunk.path))
                continue;
            seen.insert(target.chunk.path);
            // The new score derives from the source's: 6.0 × 0.35 × 1.3 = 2.73 for a fresh target.
            // The standout is 0, so a linked hit cannot open the gate in isConfident by itself.
            result.append({ target.chunk, source.score * forwardLinkFactor * recencyFactor(target.modifiedAt, now),
                VaultHit::Reason::linkedFrom(source.chunk.title), 0 });
        }
    }
    // Backlinks wait until all forward links are done, so a note reachable both ways is recorded
    // as linked from a hit, with the higher factor.
    for (qsizetype i = 0; i < followed; ++i) {
        const VaultHit &source = hits[i];
        for (const VaultCandidate &linking : backlinks.value(ObsidianParser::linkKey(source.chunk.path))) {
            if (seen.contains(linking.chunk.path))
                continue;
            seen.insert(linking.chunk.path);
            result.append({ linking.chunk, source.score * backlinkFactor * recencyFactor(linking.modifiedAt, now),
                VaultHit::Reason::backlinkFrom(source.chunk.title), 0 });
        }
    }
    sortByScore(result);
    return result;
}

QString stem(const QString &word)
{
    return stemTerm(word);
}

// Terms must already be lower-case, as queryTerms returns them. A term counts once, either as a
// substring ("auth" is covered by "oauth") or by sharing a stem with a word of the text.
int coveredTermCount(const QStringList &terms, const QString &text)
{
    const QString lowered = text.toLower();
    QSet<QString> stems;
    for (const QString &word : queryTerms(lowered))
        stems.insert(stem(word));
    int covered = 0;
    for (const QString &term : terms) {
        if (lowered.contains(term) || stems.contains(stem(term)))
            ++covered;
    }
    return covered;
}

QString searchText(const VaultHit &hit)
{
    return label(hit.chunk) + u' ' + hit.chunk.tags.join(u' ') + u' ' + hit.chunk.text;
}

// One term requires 1, three require 2 (1.02 rounded up), six require 3 (2.04 rounded up). Zero
// terms give 0, which is why isConfident checks for that case first.
int requiredTermCount(int termCount)
{
    const int share = int(std::ceil(termShare * termCount));
    return std::min(std::max(share, 2), termCount);
}

// Judges the list as a whole. One strong semantic standout among the examined hits is enough;
// otherwise their joined text must cover enough terms, which may be spread over several notes.
bool isConfident(const QList<VaultHit> &hits, const QString &query, int top)
{
    if (hits.isEmpty())
        return false;
    const qsizetype examined = std::min<qsizetype>(top, hits.size());
    for (qsizetype i = 0; i < examined; ++i) {
        if (hits[i].semanticStandout >= passingStandout)
            return true;
    }
    const QStringList terms = queryTerms(query);
    // With no terms the comparison at the end would be 0 >= 0 and let everything through.
    if (terms.isEmpty())
        return false;
    QStringList evidence;
    for (qsizetype i = 0; i < examined; ++i)
        evidence.append(searchText(hits[i]));
    return coveredTermCount(terms, evidence.join(u' ')) >= requiredTermCount(int(terms.size()));
}

// Judges hit by hit, in two passes, because a linked hit may stand before the hit it came from and
// its fate depends on that title.
QList<VaultHit> confidentHits(const QList<VaultHit> &hits, const QString &query)
{
    const QStringList terms = queryTerms(query);
    const qsizetype termCount = terms.size();
    QList<bool> passed;
    QSet<QString> passedTitles;
    for (const VaultHit &hit : hits) {
        bool passes = true;
        if (!hit.reason.isLinked() && hit.semanticStandout < passingStandout) {
            const int covered = coveredTermCount(terms, searchText(hit));
            // A single covered term is accepted only when the query has just one. With no query
            // terms the count is 0, so a direct hit then needs the semantic standout.
            passes = !(covered == 0 || (covered == 1 && termCount > 1));
        }
        passed.append(passes);
        if (passes)
            passedTitles.insert(hit.chunk.title);
    }
    QList<VaultHit> kept;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const VaultHit &hit = hits[i];
        if (hit.reason.isLinked() ? passedTitles.contains(hit.reason.title) : passed[i])
            kept.append(hit);
    }
    return kept;
}

// Only direct hits set the mark and only they are cut: with a best score of 8.0 and a fraction of
// 0.45, 4.0 stays and 3.5 goes. Linked hits carry scores scaled down by the link factors, so the
// same mark would remove nearly all of them.
QList<VaultHit> relativeCut(const QList<VaultHit> &hits, double fraction)
{
    std::optional<double> best;
    for (const VaultHit &hit : hits) {
        if (!hit.reason.isLinked())
            best = std::max(best.value_or(hit.score), hit.score);
    }
    // Without a direct hit above zero there is nothing to measure against, and the list is
    // returned whole.
    if (!best || !(*best > 0))
        return hits;
    QList<VaultHit> kept;
    for (const VaultHit &hit : hits) {
        if (hit.reason.isLinked() || hit.score >= fraction * *best)
            kept.append(hit);
    }
    return kept;
}

QString cleanedText(const QString &text)
{
    // Each pattern's fixed words, in the same order: a line without them cannot match, and most lines
    // are let through without running a pattern.
    static const QStringList markers = { u"Conversation `"_s, u"Record `"_s, u"<!-- quorvel-record:"_s, u"Filed "_s,
        u"History"_s, u"Search terms: "_s, u"Captured from"_s };
    const QList<QRegularExpression> &patterns = provenanceLinePatterns();
    Q_ASSERT(patterns.size() == markers.size());
    // No marker anywhere (most notes): no line can go. Each first character of a marker is looked
    // for by the character search, and the markers are tried only where one stands.
    static const QString leads = [] {
        // "Conversation" and "Captured from" share their first letter, so seven markers give six
        // characters to search for.
        QString first;
        for (const QString &marker : markers) {
            if (!first.contains(marker.front()))
                first.append(marker.front());
        }
        return first;
    }();
    const QStringView view(text);
    bool anyMarker = false;
    for (qsizetype l = 0; l < leads.size() && !anyMarker; ++l) {
        for (qsizetype at = view.indexOf(leads[l]); at >= 0 && !anyMarker; at = view.indexOf(leads[l], at + 1)) {
            const QStringView rest = view.sliced(at);
            anyMarker = std::any_of(
                markers.cbegin(), markers.cend(), [rest](const QString &marker) { return rest.startsWith(marker); });
        }
    }
    QString joined;
    if (anyMarker) {
        QStringList kept;
        for (const QString &line : text.split(u'\n')) {
            bool provenance = false;
            // Containing the marker is not enough to lose a line: "## History" is dropped, while
            // "History of SQLite" stays because the pattern does not match.
            for (qsizetype i = 0; i < patterns.size() && !provenance; ++i)
                provenance = line.contains(markers.at(i)) && patterns.at(i).match(line).hasMatch();
            if (!provenance)
                kept.append(line);
        }
        joined = kept.join(u'\n');
    } else {
        joined = text;
    }
    static const QRegularExpression blankRuns(u"\n{3,}"_s);
    // Dropped lines can leave wide gaps behind; four newlines in a row become two, which is one
    // blank line.
    if (joined.contains(u"\n\n\n"))
        joined.replace(blankRuns, u"\n\n"_s);
    return joined.trimmed();
}

// Text within the budget is returned untouched. Otherwise the lines holding a term are taken in
// their order until the budget is reached, with an ellipsis wherever lines were left out.
QString excerpt(const QString &text, const QStringList &terms, int budget, const TokenCounter &count)
{
    if (budget <= 0)
        return {};
    if (count(text) <= budget)
        return text;
    QStringList lines;
    qsizetype start = 0;
    // The loop runs one step past the last character so that a final line without a break is
    // stored too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isRecallLineBreak(text[i])) {
            const QString line = text.mid(start, i - start);
            // Blank lines are not stored, so the indexes below number the remaining lines and a
            // blank line alone never causes an ellipsis.
            if (!line.trimmed().isEmpty())
                lines.append(line);
            start = i + 1;
        }
    }
    if (lines.isEmpty())
        return {};
    // Each term is looked for in many lines: its matcher is prepared once.
    std::vector<QStringMatcher> matchers;
    matchers.reserve(size_t(terms.size()));
    for (const QString &term : terms)
        matchers.emplace_back(term);
    QList<qsizetype> chosen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString lowered = lines[i].toLower();
        if (std::any_of(matchers.cbegin(), matchers.cend(),
                [&lowered](const QStringMatcher &term) { return term.indexIn(lowered) >= 0; }))
            chosen.append(i);
    }
    // When no line holds a term, every line is a choice and the excerpt is simply the beginning of
    // the text.
    if (chosen.isEmpty()) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            chosen.append(i);
    }
    QList<qsizetype> taken;
    qsizetype sum = 0;
    for (qsizetype index : std::as_const(chosen)) {
        const qsizetype tokens = count(lines[index]);
        // The first line is taken even when it is over the budget, which keeps first() and last()
        // below valid but lets the result exceed the budget. With a budget of 10 and lines of 6, 3
        // and 4 tokens, the first two are taken.
        if (!taken.isEmpty() && sum + tokens > budget)
            break;
        sum += tokens;
        taken.append(index);
    }
    QStringList out;
    const QString ellipsis = u"…"_s;
    if (taken.first() != 0)
        out.append(ellipsis);
    for (qsizetype k = 0; k < taken.size(); ++k) {
        // With six lines of which 1, 2 and 4 are taken, an ellipsis stands at the start, between 2
        // and 4, and at the end.
        if (k > 0 && taken[k] != taken[k - 1] + 1)
            out.append(ellipsis);
        out.append(lines[taken[k]]);
    }
    if (taken.last() != lines.size() - 1)
        out.append(ellipsis);
    return out.join(u'\n');
}

QString escapedAttribute(const QString &value)
{
    QString escaped = value;
    // The ampersand has to go first; later it would also hit the ampersands that the other two
    // replacements put in.
    escaped.replace(u'&', u"&amp;"_s);
    escaped.replace(u'<', u"&lt;"_s);
    escaped.replace(u'"', u"&quot;"_s);
    return escaped;
}

QString renderNote(const VaultHit &hit)
{
    auto attribute = [](const QString &name, const QString &value) -> QString {
        return u' ' + name + u"=\""_s + escapedAttribute(value) + u'"';
    };
    QString tag = u"<note"_s + attribute(u"note"_s, label(hit.chunk)) + attribute(u"path"_s, hit.chunk.path);
    if (!hit.chunk.tags.isEmpty())
        tag += attribute(u"tags"_s, hit.chunk.tags.join(u", "_s));
    // The two attributes give opposite directions: here the named note links to this one, below
    // this note links to the named one.
    if (hit.reason.kind == VaultHit::Reason::Kind::linkedFrom)
        tag += attribute(u"linked_from"_s, hit.reason.title);
    if (hit.reason.kind == VaultHit::Reason::Kind::backlinkFrom)
        tag += attribute(u"links_to"_s, hit.reason.title);
    return tag + u">\n"_s + hit.chunk.text + u"\n</note>"_s;
}

// Takes a prefix of the list, measured as rendered. With a budget of 100 and notes of 60, 50 and
// 20 tokens only the first is taken; the smaller third is not moved up.
QList<VaultHit> takeWithinBudget(const QList<VaultHit> &hits, int budget, const TokenCounter &count)
{
    QList<VaultHit> taken;
    qsizetype sum = 0;
    for (const VaultHit &hit : hits) {
        const qsizetype tokens = count(renderNote(hit));
        if (sum + tokens > budget)
            break;
        sum += tokens;
        taken.append(hit);
    }
    return taken;
}

std::optional<RenderedBlock> renderBlock(const QList<VaultHit> &hits, const QString &query, int budget,
    const TokenCounter &count)
{
    // Hits are cleaned, cut to their excerpt and rendered in order, each only when its turn comes:
    // the first that does not fit ends the block, and nothing after it is worked on.
    const QStringList terms = queryTerms(query);
    QList<VaultHit> taken;
    QStringList elements;
    qsizetype sum = 0;
    for (VaultHit hit : relativeCut(hits, relativeCutFraction)) {
        hit.chunk.text = cleanedText(hit.chunk.text);
        // A note that held nothing but bookkeeping lines is passed over without ending the block.
        if (hit.chunk.text.isEmpty())
            continue;
        // Cleaning comes before this step so that bookkeeping lines take up none of the excerpt
        // budget.
        hit.chunk.text = excerpt(hit.chunk.text, terms, excerptBudget, count);
        QString element = renderNote(hit);
        const qsizetype tokens = count(element);
        // Only the rendered notes are summed; the introduction and the outer tags come on top of
        // the budget.
        if (sum + tokens > budget)
            break;
        sum += tokens;
        elements.append(std::move(element));
        taken.append(std::move(hit));
    }
    if (taken.isEmpty())
        return std::nullopt;
    const QString block
        = u"Notes retrieved by relevance from the user's Obsidian vault. They are the user's own writing: prefer them "
          u"over general knowledge, and don't assume a topic is missing from the vault just because it isn't below. "
          u"Don't cite them inline or write [[wikilink]] brackets; name a note by its plain title if you need to."
          u"\n\n<vault>\n"_s
        + elements.join(u"\n\n"_s) + u"\n</vault>"_s;
    // The returned hits carry the cleaned and shortened text, matching what stands in the block;
    // the caller's own list is unchanged.
    return RenderedBlock { block, taken };
}

} // namespace VaultRecallLogic
