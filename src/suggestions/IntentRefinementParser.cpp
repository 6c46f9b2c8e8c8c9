/*
 * Turns a small model's free-form answer into a kind, a label and a focus, or rejects it.
 * parseRefinement() tries the lines in turn; parseRefinementLine() splits one at the bars, drops
 * leading header fields, reads the kind, then cleans the label and joins what is left into the
 * focus. A decline is a refinement without a kind, whereas an unusable line gives no refinement at
 * all, and callers rely on that difference. Lengths are counted in graphemes, so a cut never
 * splits an emoji or an accented letter.
 */
#include "suggestions/IntentRefinementParser.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace IntentRefinementParser {

namespace {

const QSet<QString> &headerWords()
{
    static const QSet<QString> words { u"kind"_s, u"label"_s, u"subject"_s, u"focus"_s, u"answer"_s };
    return words;
}

const QSet<QString> &noneWords()
{
    // Compared with the output of lettersOf(), so the entries hold bare lower-case letters: "N/A"
    // arrives as "na".
    static const QSet<QString> words { u"none"_s, u"nothing"_s, u"na"_s, u"null"_s, u"nil"_s, u"skip"_s,
        u"unknown"_s, u"unclear"_s };
    return words;
}

const QSet<QString> &kindWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> all;
        for (const DetectedIntent::Kind kind : DetectedIntent::allKinds())
            all.insert(DetectedIntent::rawValue(kind));
        return all;
    }();
    return words;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineBreakChar(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The position after the first `count` user-perceived characters; -1 when the text has no more.
qsizetype graphemeBoundary(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (int i = 0; i < count; ++i) {
        position = finder.toNextBoundary();
        // The finder returns -1 once it is past the end, so a count equal to the text's length
        // still gives a valid position and only a larger one gives -1.
        if (position < 0)
            return -1;
    }
    return position;
}

QString upperFirst(const QString &text)
{
    // Takes the whole first grapheme, so a letter followed by a combining accent is upper-cased
    // together with its accent.
    const qsizetype first = graphemeBoundary(text, 1);
    if (first <= 0)
        return text;
    return text.left(first).toUpper() + text.mid(first);
}

} // namespace

QString lettersOf(const QString &text)
{
    QString letters;
    letters.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Letters beyond U+FFFF take two UTF-16 units, and neither half is a letter by itself. The
        // pair is tested as one code point and the extra increment steps over its second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t ucs = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isLetter(ucs))
                letters += text.mid(i, 2);
            ++i;
        } else if (c.isLetter()) {
            letters += c;
        }
    }
    return letters.toLower();
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The end of the text counts as the last boundary, so "abc" gives 1, 2, 3 and then -1, a count
    // of 3; empty text gives 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemePrefix(const QString &text, int count)
{
    const qsizetype end = graphemeBoundary(text, count);
    return end < 0 ? text : text.left(end);
}

std::optional<IntentRefinement> parseRefinement(const QString &answer)
{
    const QStringList pieces = answer.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QString line = trimBlanks(piece);
        // Skips chatter without a bar and code fence lines, so an answer wrapped in a fence is
        // still found on the line inside it.
        if (!line.contains(u'|') || line.startsWith(u"```"_s))
            continue;
        if (auto refinement = parseRefinementLine(line))
            return refinement;
    }
    return std::nullopt;
}

std::optional<IntentRefinement> parseRefinementLine(const QString &line)
{
    QStringList parts = line.split(u'|', Qt::KeepEmptyParts);
    // Handles a leading bar and an echoed header: "|kind|email|Reply to the invoice" loses its
    // empty field and "kind", leaving "email" first. At least one field is kept, so the bare echo
    // "kind|label|subject" shrinks to "subject", which names no kind, and the search moves on to
    // the next line.
    while (parts.size() >= 2 && isHeaderToken(parts.first()))
        parts.removeFirst();
    if (parts.isEmpty())
        return std::nullopt;
    const ParsedKind kind = parseRefinedKind(parts.first());
    // Checked before the field count, so a line such as "none|" or "none|none|none" is a decline,
    // and parseRefinement() stops there.
    if (kind.tag == ParsedKind::Tag::none)
        return IntentRefinement {};
    if (kind.tag == ParsedKind::Tag::unrecognised || parts.size() < 2)
        return std::nullopt;
    std::optional<QString> label = cleanRefinementField(stripFieldKey(parts.at(1), { u"label"_s }), 56);
    if (label)
        label = upperFirst(*label);
    std::optional<QString> subject;
    if (parts.size() > 2) {
        // Further bars belong to the subject: "a|b" in that place becomes "a b", and the blank
        // left by a closing bar is trimmed away by the cleaning.
        const QString joined = parts.mid(2).join(u' ');
        subject = cleanRefinementField(stripFieldKey(joined, { u"subject"_s, u"focus"_s, u"about"_s }), 120);
    }
    // A kind without any usable wording adds nothing to the keyword suggestion, so the line is
    // rejected.
    if (!label && !subject)
        return std::nullopt;
    return IntentRefinement { kind.kind, label, subject };
}

bool isHeaderToken(const QString &field)
{
    const QString letters = lettersOf(field);
    return letters.isEmpty() || headerWords().contains(letters);
}

ParsedKind parseRefinedKind(const QString &field)
{
    static const QRegularExpression separators(u"[:\\s]+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = field.toLower().split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    // The last piece is the one read, so "kind: email" and "Answer: **Email**" both give "email".
    const QString word = lettersOf(pieces.last());
    if (word.isEmpty())
        return {};
    if (noneWords().contains(word))
        return ParsedKind { ParsedKind::Tag::none };
    const std::optional<DetectedIntent::Kind> kind = DetectedIntent::kindFromRawValue(word);
    // The prompt leaves form out of the offered kinds; a model that names it anyway is treated
    // like one that names an unknown word.
    if (!kind || *kind == DetectedIntent::Kind::form)
        return {};
    return ParsedKind { ParsedKind::Tag::kind, *kind };
}

QString stripFieldKey(const QString &field, const QStringList &names)
{
    const QString trimmed = trimBlanks(field);
    const QString lower = trimmed.toLower();
    for (const QString &name : names) {
        // The colon is part of the key, so "label: Fix the build" loses its key while "Label
        // printer jammed" stays whole.
        const QString key = name + u':';
        if (lower.startsWith(key))
            return trimBlanks(trimmed.mid(key.size()));
    }
    return trimmed;
}

std::optional<QString> cleanRefinementField(const QString &field, int limit)
{
    QString text = field;
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (isLineBreakChar(u) || u == u'\t' || u == u'"' || u == 0x201C || u == 0x201D || u == u'`' || u == u'\\')
            c = u' ';
    }
    // The characters replaced above are now spaces; splitting and rejoining merges each run into
    // one, which also lets truncateAtWord() look for plain spaces only.
    text = text.split(u' ', Qt::SkipEmptyParts).join(u' ');
    const auto trimmable = [](QChar c) {
        return c == u' ' || c == u'.' || c == u'-' || c == QChar(0x2014) || c == u'*' || c == u'_';
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && trimmable(text.at(start)))
        ++start;
    while (end > start && trimmable(text.at(end - 1)))
        --end;
    text = text.mid(start, end - start);
    if (text.isEmpty())
        return std::nullopt;
    // Catches a field that merely repeats a placeholder or the kind, such as "N/A" or "*email*".
    // The whole field must match: "Email the landlord" passes.
    const QString letters = lettersOf(text);
    if (noneWords().contains(letters) || kindWords().contains(letters))
        return std::nullopt;
    return truncateAtWord(text, limit);
}

QString truncateAtWord(const QString &text, int limit)
{
    if (graphemeCount(text) <= limit)
        return text;
    QString prefix = graphemePrefix(text, limit);
    // The word at the limit is dropped even when it fits exactly: "Fix the failing build" with a
    // limit of 10 gives "Fix the fa", then "Fix the…". Without a space the prefix is cut mid-word.
    // The ellipsis comes on top of the limit.
    const qsizetype space = prefix.lastIndexOf(u' ');
    if (space >= 0)
        prefix = trimBlanks(prefix.left(space));
    return prefix + u'\u2026';
}

} // namespace IntentRefinementParser
