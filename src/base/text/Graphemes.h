// User-perceived characters (extended grapheme clusters) of a text.
#pragma once

#include <QList>
#include <QStringView>

namespace Graphemes {

/// The number of user-perceived characters. Linear; an ASCII text is counted without a
/// boundary finder (only "\r\n" joins two code units there).
[[nodiscard]] qsizetype count(QStringView text);

/// The UTF-16 offset just past the first `n` user-perceived characters (the text's length when it
/// has fewer; 0 for n <= 0).
[[nodiscard]] qsizetype offsetAfter(QStringView text, qsizetype n);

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
