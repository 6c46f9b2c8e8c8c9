#include "base/text/TokenEstimate.h"

#include "base/text/Graphemes.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

namespace {

bool isWhiteSpace(char32_t c)
{
    return u_isUWhiteSpace(UChar32(c));
}

// The number of words: maximal runs of user-perceived characters that are not white space; a
// character is white space when its first code point is ("\r\n" is, " " with a combining mark is).
qsizetype wordCount(QStringView text)
{
    qsizetype words = 0;
    bool inWord = false;
    const auto visit = [&](char32_t first) {
        const bool space = isWhiteSpace(first);
        if (!space && !inWord)
            ++words;
        inWord = !space;
    };
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // Every ASCII character is its own cluster except "\r\n", whose halves are both white space.
        for (const QChar c : text)
            visit(c.unicode());
        return words;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    qsizetype end;
    while ((end = finder.toNextBoundary()) != -1) {
        if (end > start)
            visit(Graphemes::codePointAt(text, start));
        start = end;
    }
    return words;
}

} // namespace

qsizetype estimatedTokenCount(QStringView text)
{
    const qsizetype characters = Graphemes::count(text);
    const qsizetype quarter = (characters + 3) / 4;
    return std::max(quarter, wordCount(text));
}

QString truncateToTokenBudget(const QString &text, qsizetype budget)
{
    if (estimatedTokenCount(text) <= budget)
        return text;
    if (budget <= 0)
        return QString();
    // The estimate exceeds the budget, so the budget is below the text's length and 4 × budget
    // cannot overflow.
    const qsizetype cutLength = Graphemes::offsetAfter(text, 4 * budget);
    const QStringView cut = QStringView(text).first(cutLength);
    // The last bare line feed: one that is not the second half of "\r\n".
    for (qsizetype i = cut.size() - 1; i >= 0; --i) {
        if (cut[i] != u'\n' || (i > 0 && cut[i - 1] == u'\r'))
            continue;
        const QStringView head = cut.first(i);
        if (estimatedTokenCount(head) >= budget / 2)
            return head.toString();
        break;
    }
    return cut.toString();
}
