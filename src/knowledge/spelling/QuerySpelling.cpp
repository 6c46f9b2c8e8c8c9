/*
 * Prepares a user's message for searching: finds its words, corrects likely typing errors against
 * a set of known words, and reduces text to search terms. For correction, words() gives ranges,
 * bestMatch() filters the known words cheaply and editCost() prices those that remain. For recall,
 * queryTerms() cuts the lower-cased text into terms, significantTerms() removes filler, and
 * recallQuery() adds page-title terms when the message itself says too little. The functions share
 * only constant word lists.
 */
#include "knowledge/spelling/QuerySpelling.h"

#include "base/text/Graphemes.h"


#include <algorithm>
#include <bit>
#include <vector>

using namespace Qt::StringLiterals;

namespace QuerySpelling {

namespace {

// Absorbs rounding in sums of steps such as 0.7 and 0.8, so a cost that should equal the budget is
// not refused.
constexpr double epsilon = 0.000000001;

bool isJoiner(char32_t c)
{
    return c == U'.' || c == U'_' || c == U'-';
}

bool isLetterOrNumber(char32_t c)
{
    return QChar::isLetterOrNumber(c);
}

bool hasNumber(QStringView word)
{
    const QList<uint> points = word.toUcs4();
    return std::any_of(points.cbegin(), points.cend(), [](uint c) { return QChar::isNumber(char32_t(c)); });
}

/// Whether the word at `range` may be respelled: 4 or more characters, no number, no ":" after it.
bool isRespellable(const QString &query, const WordRange &range)
{
    const QStringView word = QStringView(query).sliced(range.start, range.length);
    const qsizetype end = range.start + range.length;
    return Graphemes::count(word) >= 4 && !hasNumber(word) && !(end < query.size() && query[end] == u':');
}

/// Code-point count; a surrogate pair counts once.
qsizetype codePointCount(const QString &text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

std::u32string codePoints(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return std::u32string(ucs4.cbegin(), ucs4.cend());
}

// Entries are lower case and matched exactly, so terms must be lowered first, as queryTerms()
// does.
const QSet<QString> &fillerWords()
{
    static const QSet<QString> words { u"gimme"_s, u"give"_s, u"please"_s, u"pls"_s, u"plz"_s, u"hey"_s, u"can"_s,
        u"could"_s, u"would"_s, u"you"_s, u"help"_s, u"me"_s, u"some"_s, u"quick"_s, u"short"_s, u"the"_s, u"a"_s,
        u"an"_s, u"to"_s, u"for"_s, u"of"_s, u"and"_s, u"in"_s, u"on"_s, u"is"_s, u"are"_s, u"be"_s, u"with"_s,
        u"my"_s, u"i"_s, u"what"_s, u"about"_s, u"want"_s, u"your"_s, u"their"_s, u"from"_s, u"have"_s, u"been"_s,
        u"just"_s, u"like"_s, u"into"_s, u"will"_s, u"when"_s, u"where"_s, u"which"_s, u"while"_s, u"there"_s,
        u"they"_s, u"them"_s, u"also"_s, u"more"_s, u"most"_s, u"only"_s, u"than"_s, u"then"_s, u"very"_s,
        u"really"_s };
    return words;
}

const QSet<QString> &pointingWords()
{
    static const QSet<QString> words { u"this"_s, u"these"_s, u"that"_s, u"those"_s, u"here"_s, u"above"_s, u"it"_s,
        u"them"_s, u"him"_s, u"her"_s };
    return words;
}

const QSet<QString> &writingWords()
{
    static const QSet<QString> words { u"reply"_s, u"replies"_s, u"respond"_s, u"rephrase"_s, u"reword"_s,
        u"rewrite"_s, u"paraphrase"_s, u"proofread"_s, u"draft"_s, u"write"_s, u"compose"_s, u"response"_s,
        u"responses"_s, u"answer"_s, u"sound"_s, u"make"_s, u"back"_s, u"good"_s, u"nice"_s };
    return words;
}

/// The known word in the typed word's letter case.
QString inTypedCase(const QString &typed, const QString &known)
{
    // The second comparison rules out text without letter case, which equals its own upper-case
    // form. A lone capital is left to the initial-letter rule below.
    const bool allCapitals = typed.toUpper() == typed && typed.toLower() != typed;
    if (Graphemes::count(typed) > 1 && allCapitals)
        return known.toUpper();
    // Only the first character is raised, so "Reakt" with the known word "react" gives "React".
    if (!typed.isEmpty() && QChar::isUpper(char32_t(typed.toUcs4().constFirst()))) {
        const qsizetype first = Graphemes::offsetAfter(known, 1);
        return known.first(first).toUpper() + known.sliced(first);
    }
    return known;
}

} // namespace

// Joiners count only between letters or numbers: "node.js is." gives (0, 7) and (8, 2), with the
// final dot left out. Ranges are in UTF-16 units although the scan runs over code points.
QList<WordRange> words(const QString &text)
{
    QList<WordRange> ranges;
    const QList<uint> ucs4 = text.toUcs4();
    // UTF-16 offset of each code point, and one past the end.
    std::vector<qsizetype> offsets;
    offsets.reserve(ucs4.size() + 1);
    qsizetype offset = 0;
    for (uint c : ucs4) {
        offsets.push_back(offset);
        offset += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    // The extra entry lets a word that reaches the end of the text look up offsets[n].
    offsets.push_back(offset);
    qsizetype i = 0;
    const auto n = static_cast<qsizetype>(ucs4.size());
    while (i < n) {
        if (!isLetterOrNumber(ucs4[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        qsizetype end = i + 1;
        while (end < n) {
            if (isLetterOrNumber(ucs4[end])) {
                ++end;
                continue;
            }
            // Looks past a whole run of joiners. The word goes on only if a letter or number
            // follows; otherwise `end` stays before the run.
            qsizetype next = end;
            while (next < n && isJoiner(ucs4[next]))
                ++next;
            if (next > end && next < n && isLetterOrNumber(ucs4[next])) {
                end = next;
                continue;
            }
            break;
        }
        ranges.append({ offsets[start], offsets[end] - offsets[start] });
        i = end;
    }
    return ranges;
}

// Applies the same length, number and colon tests as correct() and the same lower-casing, so the
// results can be compared directly with its `correctlySpelled` set.
QSet<QString> corrections(const QString &query, const QSet<QString> &known)
{
    QSet<QString> candidates;
    for (const WordRange &range : words(query)) {
        if (!isRespellable(query, range))
            continue;
        const QString lowered = query.sliced(range.start, range.length).toLower();
        if (!known.contains(lowered))
            candidates.insert(lowered);
    }
    return candidates;
}

quint64 letterSignature(const QString &word)
{
    // Only ASCII bytes have their own bit; every byte of a non-ASCII character's UTF-8 form falls
    // under bit 63, so the UTF-16 text gives the same set.
    quint64 signature = 0;
    // Letters take bits 0 to 25, digits 26 to 35, and anything else shares bit 63. "cab" gives
    // bits 0, 1 and 2, which is 7. Repeated letters change nothing, and upper-case input would
    // land in bit 63.
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            signature |= quint64(1) << (u - u'a');
        else if (u >= u'0' && u <= u'9')
            signature |= quint64(1) << (u - u'0' + 26);
        else
            signature |= quint64(1) << 63;
    }
    return signature;
}

// Weighted edit distance, kept to three rows. A wrong letter costs 1, a missing one 0.8, swapped
// neighbours 0.8, and a surplus one 1, or 0.7 if it repeats the letter before. "recat" for "react"
// costs 0.8 and "reeact" costs 0.7. Returns nothing when the cost exceeds the budget or either
// word is empty.
std::optional<double> editCost(const std::u32string &typed, const std::u32string &known, double budget)
{
    const size_t m = typed.size();
    const size_t n = known.size();
    if (m == 0 || n == 0)
        return std::nullopt;
    const double limit = budget + epsilon;
    std::vector<double> twoBack(n + 1);
    std::vector<double> previous(n + 1);
    std::vector<double> current(n + 1);
    // Row zero: nothing typed yet, so each known letter counts as missing; five letters cost 4.0.
    for (size_t j = 0; j <= n; ++j)
        previous[j] = 0.8 * double(j);
    double previousMin = 0;
    for (size_t i = 1; i <= m; ++i) {
        current[0] = double(i);
        double rowMin = current[0];
        const double extra = (i >= 2 && typed[i - 1] == typed[i - 2]) ? 0.7 : 1.0;
        for (size_t j = 1; j <= n; ++j) {
            double cost = previous[j - 1] + (typed[i - 1] == known[j - 1] ? 0.0 : 1.0);
            cost = std::min(cost, current[j - 1] + 0.8);
            cost = std::min(cost, previous[j] + extra);
            // A swap uses up two letters on both sides, so it continues from the row before the
            // previous one.
            if (i > 1 && j > 1 && typed[i - 1] == known[j - 2] && typed[i - 2] == known[j - 1])
                cost = std::min(cost, twoBack[j - 2] + 0.8);
            current[j] = cost;
            rowMin = std::min(rowMin, cost);
        }
        // Later rows build only on the last two, and no step has a negative cost. Both must be
        // over the limit before giving up, since a swap can still start from the older row.
        if (i >= 2 && rowMin > limit && previousMin > limit)
            return std::nullopt;
        previousMin = rowMin;
        // Rotates the buffers: the row just filled becomes `previous`, and the oldest is reused as
        // `current`. After the loop the final row is therefore in `previous`.
        std::swap(twoBack, previous);
        std::swap(previous, current);
    }
    const double result = previous[n];
    if (result > limit)
        return std::nullopt;
    return result;
}

std::optional<QString> bestMatch(const QString &word, const QSet<QString> &known)
{
    const qsizetype length = Graphemes::count(word);
    if (length < 4)
        return std::nullopt;
    // Longer words may contain more errors: 4 to 5 characters allow 1.0, 6 to 9 allow 1.6, and
    // longer ones 2.0.
    const double budget = length <= 5 ? 1.0 : (length <= 9 ? 1.6 : 2.0);
    // The most edits the budget can pay for, at 0.7 for the cheapest: 1.0 gives 1, while 1.6 and
    // 2.0 both give 2.
    const int slack = static_cast<int>(budget / 0.7);
    const quint64 signature = letterSignature(word);
    const qsizetype points = codePointCount(word);
    const std::u32string typed = codePoints(word);
    const char32_t first = typed.front();
    std::optional<QString> best;
    double bestCost = 0;
    for (const QString &candidate : known) {
        // One edit changes at most two signature bits, as a substitution can remove one letter and
        // add another. More differing bits than this cannot fit the budget, so the costly
        // comparison is skipped.
        if (std::popcount(signature ^ letterSignature(candidate)) > 2 * slack)
            continue;
        // One edit changes the length by at most one code point.
        if (std::abs(codePointCount(candidate) - points) > slack)
            continue;
        const std::u32string target = codePoints(candidate);
        // A different first letter limits the budget to 1.0, enough for one substitution even in a
        // long word. The emptiness test protects front().
        const double own = (!target.empty() && target.front() == first) ? budget : 1.0;
        const std::optional<double> cost = editCost(typed, target, own);
        if (!cost)
            continue;
        // QSet has no fixed order, so equal costs are settled by the smaller string; the same
        // input then gives the same answer.
        if (!best || *cost < bestCost || (*cost == bestCost && candidate < *best)) {
            best = candidate;
            bestCost = *cost;
        }
    }
    return best;
}

std::optional<Correction> correct(
    const QString &query, const QSet<QString> &known, const QSet<QString> &correctlySpelled)
{
    if (known.isEmpty())
        return std::nullopt;
    const QList<WordRange> ranges = words(query);
    QString corrected = query;
    QList<Replacement> replacements;
    // Works from the last word to the first: a replacement of another length would shift the
    // offsets of the words after it, which are already done. prepend() restores reading order in
    // the list.
    for (auto it = ranges.crbegin(); it != ranges.crend(); ++it) {
        if (!isRespellable(query, *it))
            continue;
        const QString typed = query.sliced(it->start, it->length);
        const QString lowered = typed.toLower();
        if (known.contains(lowered) || correctlySpelled.contains(lowered))
            continue;
        const std::optional<QString> meant = bestMatch(lowered, known);
        if (!meant)
            continue;
        corrected.replace(it->start, it->length, inTypedCase(typed, *meant));
        // Records the known word as stored, while the corrected text carries it in the typed
        // letter case.
        replacements.prepend({ typed, *meant });
    }
    if (replacements.isEmpty())
        return std::nullopt;
    return Correction { query, corrected, replacements };
}

// Only letters, numbers, "'" and "/" stay inside a term, so hyphens and dots split here, unlike in
// words(): "Don't follow-up" gives "don't", "follow" and "up".
QStringList queryTerms(const QString &text)
{
    QStringList terms;
    QString current;
    const QString lowered = text.toLower();
    for (const uint point : lowered.toUcs4()) {
        const auto c = char32_t(point);
        if (QChar::isLetterOrNumber(c) || c == U'\'' || c == U'/') {
            current.append(QString::fromUcs4(&c, 1));
        } else if (!current.isEmpty()) {
            terms.append(current);
            current.clear();
        }
    }
    // The loop saves a term only on reaching a separator, so one that ends the text is added here.
    if (!current.isEmpty())
        terms.append(current);
    return terms;
}

// Keeps the order of first appearance. Writing words such as "reply" are dropped only for a
// writing request, where they describe the task instead of its subject.
QStringList significantTerms(const QStringList &terms, bool isWritingRequest)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &term : terms) {
        if (Graphemes::count(term) < 2 || fillerWords().contains(term) || pointingWords().contains(term)
            || (isWritingRequest && writingWords().contains(term)) || seen.contains(term))
            continue;
        seen.insert(term);
        kept.append(term);
    }
    return kept;
}

QStringList contextTerms(const std::optional<QString> &text)
{
    if (!text)
        return {};
    QStringList kept;
    QSet<QString> seen;
    for (const QString &term : queryTerms(*text)) {
        // Counts kept terms, not terms read, so skipped words do not use up the limit of ten.
        if (kept.size() >= 10)
            break;
        if (Graphemes::count(term) < 4 || fillerWords().contains(term) || seen.contains(term))
            continue;
        seen.insert(term);
        kept.append(term);
    }
    return kept;
}

// Example: the writing request "reply to this" leaves no significant terms, but "this" points at
// the screen, so the page title "Quarterly budget review" makes the query "quarterly budget
// review".
QString recallQuery(const QString &message, bool isWritingRequest, const std::optional<QString> &pageTitle)
{
    const QStringList terms = queryTerms(message);
    const QStringList significant = significantTerms(terms, isWritingRequest);
    const bool pointsAtScreen
        = std::any_of(terms.cbegin(), terms.cend(), [](const QString &t) { return pointingWords().contains(t); });
    QStringList extra;
    if (pointsAtScreen)
        extra = contextTerms(pageTitle);
    else if (isWritingRequest && significant.size() <= 1)
        extra = contextTerms(pageTitle);
    // An ordinary question that gains nothing from the page title keeps its full original wording.
    if (!isWritingRequest && extra.isEmpty())
        return message;
    QStringList joined = significant;
    for (const QString &word : std::as_const(extra)) {
        if (!significant.contains(word))
            joined.append(word);
    }
    // A writing request with no terms left falls back to the message, so the query is not empty
    // unless the message is.
    return joined.isEmpty() ? message : joined.join(u' ');
}

} // namespace QuerySpelling
