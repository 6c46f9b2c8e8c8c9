// User-perceived characters (extended grapheme clusters) of a text.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace Graphemes {

/// The number of user-perceived characters. Linear; an ASCII text is counted without a
/// boundary finder (only "\r\n" joins two code units there).
[[nodiscard]] qsizetype count(QStringView text);

/// Whether Qt's boundary finder tailors its clusters to a script the text holds (Indic and South-East
/// Asian scripts, and a wider band around them): its result then depends on the whole text.
[[nodiscard]] inline bool hasTailoredScript(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0900 && u <= 0x1CFF) || (u >= 0xA800 && u <= 0xABFF) || (u >= 0xD804 && u <= 0xD807))
            return true;
    }
    return false;
}

/// Calls `visit(start, end)` for each user-perceived character in order, with the same clusters a
/// boundary finder over the whole text gives. Two ASCII characters other than "\r\n" never join,
/// so only the stretches around other characters go through a finder: a long text with a few
/// non-ASCII characters costs little more than an ASCII one.
template <typename Visit> void forEachCluster(QStringView text, Visit &&visit)
{
    const qsizetype size = text.size();
    // The clusters of text[from, to) as a finder over that stretch gives them.
    const auto visitFound = [&text, &visit](qsizetype from, qsizetype to) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data() + from, to - from);
        qsizetype start = 0;
        qsizetype next;
        while ((next = finder.toNextBoundary()) != -1) {
            if (next > start)
                visit(from + start, from + next);
            start = next;
        }
    };
    if (hasTailoredScript(text)) {
        visitFound(0, size);
        return;
    }
    const auto cutBefore = [text](qsizetype j) {
        const char16_t left = text[j - 1].unicode();
        const char16_t right = text[j].unicode();
        return left < 0x80 && right < 0x80 && !(left == u'\r' && right == u'\n');
    };
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 && (i + 1 == size || text[i + 1].unicode() < 0x80)) {
            const qsizetype length = (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ? 2 : 1;
            visit(i, i + length);
            i += length;
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && !cutBefore(end))
            ++end;
        visitFound(i, end);
        i = end;
    }
}

/// The UTF-16 offset just past the first `n` user-perceived characters (the text's length when it
/// has fewer; 0 for n <= 0).
[[nodiscard]] qsizetype offsetAfter(QStringView text, qsizetype n);

/// The first `n` user-perceived characters of the text: the one cut for every length limit on
/// text a person reads, so a cut never splits an emoji, a combining mark or a surrogate pair.
[[nodiscard]] inline QString prefix(const QString &text, qsizetype n)
{
    return text.left(offsetAfter(text, n));
}

/// Whether `offset` falls on a boundary between user-perceived characters (0 and the length do).
[[nodiscard]] bool isBoundary(QStringView text, qsizetype offset);

/// The code point at UTF-16 offset `i`: a surrogate pair read as one, a lone surrogate as itself.
[[nodiscard]] inline char32_t codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i + 1]);
    return c.unicode();
}

/// Whether the text ends with `suffix` as whole user-perceived characters (the suffix starts on a
/// character boundary).
[[nodiscard]] bool endsWith(QStringView text, QStringView suffix);

} // namespace Graphemes
