#include "panel/markdown/OpenMarkup.h"

#include <functional>

namespace OpenMarkup {

namespace {

Kinds emphasisKind(QChar c)
{
    switch (c.unicode()) {
    case u'*':
        return star;
    case u'_':
        return underscore;
    case u'~':
        return tilde;
    default:
        return 0;
    }
}

// Whether the delimiter run [from, to) of `s`, read on its own (white space before and after it),
// may open (or, `closing`, close) emphasis or strike-through, by the reader's flanking rules. A run
// the reader starts one unit later, after an escaped delimiter, has a punctuation mark before it as
// this one does, and so the same flanks.
bool mayDelimit(QStringView s, qsizetype from, qsizetype to, bool closing)
{
    const QChar before = from > 0 ? s[from - 1] : QChar(u' ');
    const QChar after = to < s.size() ? s[to] : QChar(u' ');
    const DelimiterFlanks flanks = delimiterFlanks(s[from], before, before.isSpace(), after, after.isSpace());
    return closing ? flanks.canClose : flanks.canOpen;
}

// Whether the unit at `at` follows an odd number of backslashes.
bool escapedAt(QStringView s, qsizetype at)
{
    qsizetype n = 0;
    while (at - 1 - n >= 0 && s[at - 1 - n] == u'\\')
        ++n;
    return n % 2 == 1;
}

qsizetype runEnd(QStringView s, qsizetype from)
{
    qsizetype j = from;
    while (j < s.size() && s[j] == s[from])
        ++j;
    return j;
}

// Whether the delimiters from `from` to the end of their run in `s` may open (or, `closing`, close):
// an escaped first one is text, and the reader's run starts after it.
bool runMayDelimit(QStringView s, qsizetype from, bool closing)
{
    const qsizetype to = runEnd(s, from);
    if (escapedAt(s, from))
        ++from;
    return from < to && mayDelimit(s, from, to, closing);
}

// The emphasis kinds of which `s` holds a run that may open (`opening`), close (`closing`), or, both
// given, do both.
Kinds delimitingRuns(QStringView s, bool opening, bool closing)
{
    Kinds kinds = 0;
    for (qsizetype i = 0; i < s.size();) {
        const Kinds k = emphasisKind(s[i]);
        if (k == 0) {
            ++i;
            continue;
        }
        if ((!opening || runMayDelimit(s, i, false)) && (!closing || runMayDelimit(s, i, true)))
            kinds |= k;
        i = runEnd(s, i);
    }
    return kinds;
}

// Where a span's text lies in the text read, or -1 when the reader joined it from pieces (a decoded
// reference, the text around an escape), whose places are not known.
qsizetype offsetIn(QStringView text, QStringView piece)
{
    const std::less_equal<const QChar *> notAfter;
    if (notAfter(text.data(), piece.data()) && notAfter(piece.data() + piece.size(), text.data() + text.size()))
        return piece.data() - text.data();
    return -1;
}

// The emphasis kinds among the literal delimiter characters of `spans` (outside code and links: a
// link's delimiters leave the list when it closes) whose runs may open (or, `closing`, close): a run
// left open shows its characters, a run fully matched none. Characters the reader joined count for
// any run of theirs in `text`.
Kinds literalDelimiters(QStringView text, const std::vector<InlineSpanView> &spans, bool closing)
{
    Kinds kinds = 0;
    Kinds joined = 0;
    for (const InlineSpanView &span : spans) {
        if (span.code || span.link)
            continue;
        const qsizetype at = offsetIn(text, span.text);
        for (qsizetype i = 0; i < span.text.size(); ++i) {
            const Kinds k = emphasisKind(span.text[i]);
            if (k == 0)
                continue;
            if (at < 0) {
                joined |= k;
                continue;
            }
            // (A run's literal characters are its first ones: those matched are taken from its end.)
            if (runMayDelimit(text, at + i, closing))
                kinds |= k;
            while (i + 1 < span.text.size() && span.text[i + 1] == span.text[i])
                ++i;
        }
    }
    if (joined != 0)
        kinds |= delimitingRuns(text, !closing, closing) & joined;
    return kinds;
}

constexpr QStringView linkTailCharacters = u")\"'(>";

} // namespace

Kinds leftOpen(QStringView text, const std::vector<InlineSpanView> &spans)
{
    Kinds kinds = literalDelimiters(text, spans, false);
    // Brackets still open at the end: every literal "[" counts, and only a "]" that surely tried to
    // close one (where it stands in the text, unescaped) takes one off. A link's text holds none
    // left open.
    qsizetype brackets = 0;
    bool literalClose = false;
    for (const InlineSpanView &span : spans) {
        if (span.code)
            continue;
        const qsizetype at = offsetIn(text, span.text);
        for (qsizetype i = 0; i < span.text.size(); ++i) {
            const QChar c = span.text[i];
            if (c == u'`' && (at < 0 || !escapedAt(text, at + i)))
                kinds |= codeSpan; // an opener without its closer
            if (c == u']')
                literalClose = true;
            if (span.link)
                continue;
            if (c == u'[')
                ++brackets;
            else if (c == u']' && brackets > 0 && at >= 0 && !escapedAt(text, at + i))
                --brackets;
        }
    }
    if (brackets > 0)
        kinds |= bracket;
    // A destination or title runs to the end only after a "](" whose "]" stayed text.
    if (literalClose && text.contains(u"]("))
        kinds |= linkTail;
    return kinds;
}

Kinds reachedBy(QStringView text, const std::vector<InlineSpanView> &spans)
{
    // A closer that found nothing to close on its own shows as text, unless it may also open: another
    // closer may then have taken it as its opener, where with what was held before it would have
    // closed there first.
    Kinds kinds = literalDelimiters(text, spans, true) | delimitingRuns(text, true, true);
    // A "]" reaches a bracket before the text when none of the text's own is open: only a "[" that
    // surely opened one (where it stands in the text, unescaped) counts.
    qsizetype brackets = 0;
    for (const InlineSpanView &span : spans) {
        if (span.code || span.link || (kinds & bracket))
            continue;
        const qsizetype at = offsetIn(text, span.text);
        for (qsizetype i = 0; i < span.text.size(); ++i) {
            const QChar c = span.text[i];
            if (c == u'[' && at >= 0 && !escapedAt(text, at + i)) {
                ++brackets;
            } else if (c == u']') {
                if (brackets == 0) {
                    kinds |= bracket;
                    break;
                }
                --brackets;
            }
        }
    }
    // A code span's closer or a link's end anywhere, code spans and links included.
    if (text.contains(u'`'))
        kinds |= codeSpan;
    for (const QChar c : text) {
        if (linkTailCharacters.contains(c)) {
            kinds |= linkTail;
            break;
        }
    }
    return kinds;
}

Kinds reachedByUnread(QStringView text)
{
    Kinds kinds = delimitingRuns(text, false, true);
    for (const QChar c : text) {
        if (c == u']')
            kinds |= bracket;
        else if (c == u'`')
            kinds |= codeSpan;
        else if (linkTailCharacters.contains(c))
            kinds |= linkTail;
    }
    return kinds;
}

} // namespace OpenMarkup
