/*
 * Trims, shortens and splits text by Unicode code point, stepping over both halves of a surrogate
 * pair so that characters outside the 16-bit range stay whole.
 */
#include "knowledge/brain/BrainTextSupport.h"

#include "base/text/Graphemes.h"

#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

namespace BrainText {

QString trimSpaces(const QString &text)
{
    return MemoryTextSupport::trimmedWhere(
        text, [](char32_t c) { return MemoryTextSupport::isWhiteSpace(c) && !isLineBreak(c); });
}

// One place is kept for the ellipsis: "alpha beta" with max 5 becomes "alph…". Trimming before the
// ellipsis can make the result shorter than max.
QString cut(const QString &text, qsizetype max)
{
    if (MemoryTextSupport::length(text) <= max)
        return text;
    return trimSpaces(MemoryTextSupport::prefix(text, max - 1)) + u"…"_s;
}

bool hasLetter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = Graphemes::codePointAt(text, i);
        if (c > 0xFFFF)
            ++i;
        if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
            return true;
    }
    return false;
}

QStringList wordsKeeping(const QString &text, QStringView keep)
{
    QStringList words;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = Graphemes::codePointAt(text, i);
        const qsizetype width = c > 0xFFFF ? 2 : 1;
        // Characters in keep count when they are ASCII. With keep "-", "a-b, c" gives "a-b" and
        // "c".
        const bool inWord = MemoryTextSupport::isLetterOrNumber(c) || (c < 0x80 && keep.contains(QChar(char16_t(c))));
        if (inWord) {
            current += text.sliced(i, width);
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
        // The loop's own increment covers the last unit, so a pair advances by two in total.
        i += width - 1;
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

QString counted(qsizetype n, const QString &word)
{
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s);
}

} // namespace BrainText
