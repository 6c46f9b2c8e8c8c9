/*
 * Holds the text side of the context search, without any I/O: it checks the query, ranks hits from
 * several sources and writes the answer and a one-line summary. `renderResults` is the main path:
 * `rank` scores and merges the hits, `statusLine` tells how each source fared, and `hitLine`
 * writes one entry at a time until the character budget is spent. Query and hits both go through
 * `terms`, so they are compared in the same reduced form. Where sources are listed or tie, the
 * order of the enum decides, so changing that order changes the output.
 */
#include "conversation/ContextSearchLogic.h"

#include "base/text/Graphemes.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ContextSearchLogic {

namespace {

// Words must be lower case, as `terms` lowers the text first. They are matched before endings are
// cut, so each form needs its own entry, such as "do" and "does".
const QSet<QString> &contextStopWords()
{
    static const QSet<QString> words { u"a"_s, u"an"_s, u"and"_s, u"are"_s, u"as"_s, u"at"_s, u"be"_s, u"by"_s,
        u"did"_s, u"do"_s, u"does"_s, u"for"_s, u"from"_s, u"has"_s, u"have"_s, u"how"_s, u"i"_s, u"in"_s, u"is"_s,
        u"it"_s, u"its"_s, u"me"_s, u"my"_s, u"of"_s, u"on"_s, u"or"_s, u"our"_s, u"that"_s, u"the"_s, u"their"_s,
        u"them"_s, u"there"_s, u"these"_s, u"they"_s, u"this"_s, u"to"_s, u"was"_s, u"we"_s, u"were"_s, u"what"_s,
        u"when"_s, u"where"_s, u"which"_s, u"who"_s, u"why"_s, u"with"_s, u"you"_s, u"your"_s };
    return words;
}

// Cuts common English endings so that forms of a word meet: "meeting" gives "meet", "replies"
// gives "reply", "blocked" gives "block", "notes" gives "note". The length limits protect short
// words: "bring" and "need" stay whole. The result needn't be a real word ("string" gives "str"),
// since it is only compared with other reduced terms and never shown.
QString reducedTerm(const QString &word)
{
    const qsizetype n = word.size();
    if (n > 5 && word.endsWith(u"ing"_s))
        return word.first(n - 3);
    if (n >= 5 && word.endsWith(u"ies"_s))
        return word.first(n - 3) + u'y';
    if (n > 4 && word.endsWith(u"ed"_s))
        return word.first(n - 2);
    if (n < 4)
        return word;
    // These endings are mostly not plurals: "access", "status" and "analysis" stay as they are.
    if (word.endsWith(u's') && !word.endsWith(u"ss"_s) && !word.endsWith(u"us"_s) && !word.endsWith(u"is"_s))
        return word.first(n - 1);
    return word;
}

// Lets messages from elsewhere join the status line without a doubled or missing full stop: "token
// expired" gains one, "Try again!" doesn't. Blank text stays empty.
QString sentenceEnded(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(u'.') || trimmed.endsWith(u'!') || trimmed.endsWith(u'?'))
        return trimmed;
    return trimmed + u'.';
}

// An empty hit list still counts as an answer; only failed, skipped and timed-out sources don't.
bool answered(const SourceResult &result)
{
    return std::holds_alternative<Hits>(result.outcome);
}

QList<SourceResult> inSourceOrder(QList<SourceResult> results)
{
    std::stable_sort(results.begin(), results.end(),
        [](const SourceResult &a, const SourceResult &b) { return a.source < b.source; });
    return results;
}

} // namespace

QString rawValue(Source source)
{
    switch (source) {
    case Source::memory:
        return u"memory"_s;
    case Source::vault:
        return u"vault"_s;
    case Source::linear:
        return u"linear"_s;
    case Source::slack:
        return u"slack"_s;
    case Source::mail:
        return u"mail"_s;
    case Source::notion:
        break;
    }
    return u"notion"_s;
}

// Searches through `rawValue`, so the names are written in one place only. The match is exact,
// including case.
std::optional<Source> sourceFromRawValue(const QString &raw)
{
    for (const Source source : allSources) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

QString label(Source source)
{
    switch (source) {
    case Source::memory:
        return u"Memory"_s;
    case Source::vault:
        return u"Notes"_s;
    case Source::linear:
        return u"Linear"_s;
    case Source::slack:
        return u"Slack"_s;
    case Source::mail:
        return u"Mail"_s;
    case Source::notion:
        break;
    }
    return u"Notion"_s;
}

// The name must stay equal to the one `ContextSearchExecutor::toolNames` returns, or calls won't
// find their executor. The schema asks for "query", but `queryArgument` checks it again on each
// call.
QList<QJsonObject> toolSpec()
{
    return { QJsonObject {
        { u"name"_s, u"search_context"_s },
        { u"description"_s,
            u"Search everything the user has connected in one call — their memory, Obsidian notes, Linear issues, "
            "Slack messages, Mail and Notion pages — and get one ranked list with every hit labelled by source. Use "
            "it first when a question could be answered from the user's own sources and nothing says which one: "
            "what's blocking something, whether anyone followed up, what was decided, who said what. This is a first "
            "pass over everything connected: results are short and capped, and each names the identifier its "
            "source's own tool accepts. The per-source tools (search_vault, slack_search_messages, "
            "linear_search_issues, search_email, notion_search, search_memory) give full detail and read individual "
            "items; when one of them is not available this turn, tell the user to @mention that source."_s },
        { u"input_schema"_s,
            QJsonObject {
                { u"type"_s, u"object"_s },
                { u"properties"_s,
                    QJsonObject { { u"query"_s,
                        QJsonObject { { u"type"_s, u"string"_s },
                            { u"description"_s,
                                u"Content words a message, issue, note or email would contain — names, project "
                                "words, the thing itself. Not the user's pronouns or question words."_s } } } } },
                { u"required"_s, QJsonArray { u"query"_s } },
            } },
    } };
}

// A missing key, a value that isn't a string and blank text all give nullopt, so a query that gets
// through has at least one visible character.
std::optional<QString> queryArgument(const QJsonObject &input)
{
    const QJsonValue value = input.value(u"query"_s);
    if (!value.isString())
        return std::nullopt;
    const QString query = value.toString().trimmed();
    if (query.isEmpty())
        return std::nullopt;
    return query;
}

// Splits at everything that isn't a letter or digit, then drops single characters and stop words.
// "Who's blocking the API?" gives "block" and "api": "who" and "the" are stop words, and "s" is
// too short. As a set, a repeated word counts once.
QSet<QString> terms(const QString &text)
{
    const QString lower = text.toLower();
    QSet<QString> found;
    qsizetype start = -1;
    // Goes one step past the end, where `inWord` is false, so that a word at the very end of the
    // text is closed and kept.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        const bool inWord = i < lower.size() && lower[i].isLetterOrNumber();
        if (inWord && start < 0) {
            start = i;
        } else if (!inWord && start >= 0) {
            const QString word = lower.mid(start, i - start);
            start = -1;
            if (word.size() < 2 || contextStopWords().contains(word))
                continue;
            found.insert(reducedTerm(word));
        }
    }
    return found;
}

// Scores of different sources can't be compared, so only a hit's place in its own source and its
// shared terms count. The place gives 1, 1/2, 1/3 and so on; the shared terms add up to 1. With
// two query terms, a second hit holding both scores 0.5 + 1.0 = 1.5 and passes a first hit holding
// none, with 1.0. Hits beyond `hitsPerSource` are dropped here and not counted later.
QList<Ranked> rank(const QList<SourceResult> &results, const QString &query)
{
    const QSet<QString> q = terms(query);
    struct Scored {
        Ranked ranked;
        Source source;
        qsizetype position;
    };
    QList<Scored> scored;
    for (const SourceResult &result : results) {
        const auto *hits = std::get_if<Hits>(&result.outcome);
        if (!hits)
            continue;
        const qsizetype count = std::min(hits->hits.size(), hitsPerSource);
        for (qsizetype p = 0; p < count; ++p) {
            const Hit &hit = hits->hits.at(p);
            double score = 1.0 / double(p + 1);
            // A query of stop words only, such as "what is this", has no terms: the place alone
            // decides, and the division by zero is avoided.
            if (!q.isEmpty()) {
                const QSet<QString> h = terms(
                    hit.title + u' ' + hit.detail.value_or(QString()) + u' ' + hit.snippet.value_or(QString()));
                // `intersect` changes the set it is called on, hence the copy of `q`.
                score += double(QSet<QString>(q).intersect(h).size()) / double(q.size());
            }
            scored.append({ { hit, score }, result.source, p });
        }
    }
    // Ties go to the earlier source and then the earlier place, so the same results always come
    // out in the same order.
    std::stable_sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) {
        if (a.ranked.score != b.ranked.score)
            return a.ranked.score > b.ranked.score;
        if (a.source != b.source)
            return a.source < b.source;
        return a.position < b.position;
    });
    QList<Ranked> ranked;
    for (const Scored &entry : std::as_const(scored))
        ranked.append(entry.ranked);
    return ranked;
}

// Sorts and removes duplicates first, so callers may pass one entry per hit. Three sources read
// "A, B and C", two read "A and B", and none gives an empty string.
QString sourceList(const QList<Source> &sources)
{
    QList<Source> sorted = sources;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList labels;
    for (const Source source : std::as_const(sorted))
        labels.append(label(source));
    if (labels.size() <= 1)
        return labels.isEmpty() ? QString() : labels.first();
    const QString last = labels.takeLast();
    return labels.join(u", "_s) + u" and "_s + last;
}

// Only sources that answered count as searched; the others get a sentence each. Slack without hits
// and mail failing with "token expired" give "Searched Slack. Nothing in Slack. Mail failed: token
// expired."
QString statusLine(const QList<SourceResult> &results)
{
    QList<Source> searched;
    QList<Source> empty;
    QStringList notes;
    for (const SourceResult &result : inSourceOrder(results)) {
        const QString name = label(result.source);
        if (const auto *hits = std::get_if<Hits>(&result.outcome)) {
            searched.append(result.source);
            if (hits->hits.isEmpty())
                empty.append(result.source);
        } else if (const auto *failed = std::get_if<Failed>(&result.outcome)) {
            notes.append(name + u" failed: "_s + sentenceEnded(failed->message));
        } else if (const auto *skipped = std::get_if<Skipped>(&result.outcome)) {
            notes.append(name + u" skipped: "_s + sentenceEnded(skipped->reason));
        } else {
            notes.append(name + u" timed out, so results are partial."_s);
        }
    }
    QString head = searched.isEmpty() ? u"Searched nothing."_s : u"Searched "_s + sourceList(searched) + u'.';
    if (!empty.isEmpty())
        head += u" Nothing in "_s + sourceList(empty) + u'.';
    notes.prepend(head);
    return notes.join(u' ');
}

// Folds line breaks and runs of spaces into single spaces, so a snippet stays on its one indented
// line. Counting graphemes keeps an emoji or accented letter from being cut in half. At 241
// graphemes the first 239 and the ellipsis remain, 240 in all.
QString snippetLine(const QString &snippet)
{
    const QString joined = snippet.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).join(u' ');
    if (Graphemes::count(joined) <= 240)
        return joined;
    return joined.first(Graphemes::offsetAfter(joined, 239)) + u'…';
}

QString hitLine(const Hit &hit)
{
    QString line = u'[' + label(hit.source) + u' ' + hit.locator + u"] "_s + hit.title;
    const QString detail = hit.detail.value_or(QString()).trimmed();
    if (!detail.isEmpty())
        line += u" · "_s + detail;
    const QString snippet = hit.snippet.value_or(QString()).trimmed();
    if (!snippet.isEmpty())
        line += u"\n  "_s + snippetLine(snippet);
    return line;
}

QString renderResults(const QList<SourceResult> &results, const QString &query)
{
    const QList<Ranked> ranked = rank(results, query);
    const QString status = statusLine(results);
    if (ranked.isEmpty())
        return u"Nothing in the user's connected sources matches “"_s + query + u"”. Say so rather than guessing.\n\n"_s
            + status;
    QList<Source> sources;
    for (const Ranked &entry : ranked)
        sources.append(entry.hit.source);
    const QString header = QString::number(ranked.size()) + (ranked.size() == 1 ? u" result"_s : u" results"_s)
        + u" for “"_s + query + u"” across "_s + sourceList(sources) + u". Read any item with its source's tool."_s;
    // The header and status are counted before any hit, so the status line at the end always has
    // its room.
    qsizetype used = Graphemes::count(header) + Graphemes::count(status) + 4;
    QStringList lines { header };
    qsizetype kept = 0;
    for (const Ranked &entry : ranked) {
        const QString line = hitLine(entry.hit);
        const qsizetype length = Graphemes::count(line);
        // Stops at the first hit that doesn't fit and doesn't try shorter ones after it, so what
        // is shown is always the top of the ranking and the rest is simply `ranked.size() - kept`.
        if (used + length + lineHeadroom > resultCharacters)
            break;
        lines.append(line);
        // One more for the line break that joins the lines.
        used += length + 1;
        ++kept;
    }
    if (kept < ranked.size())
        lines.append(u"… "_s + QString::number(ranked.size() - kept)
            + u" more not shown for length. Narrow the query, or search one source directly."_s);
    lines.append(status);
    return lines.join(u'\n');
}

// Names the sources that answered, even with no hits, so it can say "Searched Slack" when nothing
// was found there.
QString renderSummary(const QList<SourceResult> &results, const QString &query)
{
    QList<Source> sources;
    for (const SourceResult &result : results) {
        if (answered(result))
            sources.append(result.source);
    }
    if (sources.isEmpty())
        return u"Searched your sources for “"_s + query + u"” — none answered"_s;
    return u"Searched "_s + sourceList(sources) + u" for “"_s + query + u"”"_s;
}

} // namespace ContextSearchLogic
