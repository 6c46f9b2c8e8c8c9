#include "base/text/ForeignText.h"

#include "base/text/Graphemes.h"

#include <algorithm>

namespace ForeignText {

namespace {

bool isBidiFormatting(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString bounded(QStringView text, qsizetype maxCharacters)
{
    // Only what is read is cleaned: a 100,000-character message costs no more than its kept part.
    const qsizetype scanned = std::min<qsizetype>(text.size(), std::max<qsizetype>(maxCharacters, 0) * 8 + 64);
    QString clean;
    clean.reserve(scanned);
    bool pendingSpace = false;
    for (qsizetype i = 0; i < scanned; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (pendingSpace && !clean.isEmpty())
                clean.append(u' ');
            pendingSpace = false;
            clean.append(c);
            clean.append(text[++i]);
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || isBidiFormatting(u))
            continue;
        if (u == u'\t' || u == u'\n' || u == u'\r' || u == u' ' || u == 0x2028 || u == 0x2029) {
            pendingSpace = true;
            continue;
        }
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            continue;
        if (pendingSpace && !clean.isEmpty())
            clean.append(u' ');
        pendingSpace = false;
        clean.append(c);
    }
    QString cut = clean.left(Graphemes::offsetAfter(clean, maxCharacters));
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut;
}

} // namespace ForeignText
