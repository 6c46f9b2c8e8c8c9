#include "base/text/TokenEstimate.h"

#include "base/text/Graphemes.h"

#include <unicode/uchar.h>

#include <optional>

namespace {

// White space among ASCII characters: tab to carriage return, and space.
bool isAsciiSpace(char16_t unit)
{
    return unit == u' ' || char16_t(unit - 0x09) <= 0x04;
}

bool isWhiteSpace(char32_t c)
{
    return u_isUWhiteSpace(UChar32(c));
}

// The number of user-perceived characters and of words: maximal runs of them that are not white
// space; a character is white space when its first code point is ("\r\n" is, " " with a combining
// mark is). One walk gives both.
struct TextCounts {
    qsizetype characters = 0;
    qsizetype words = 0;
};

/// The counts of an ASCII text in one walk that compilers vectorise: every unit is a character
/// except the line feed of "\r\n", and a word starts at each non-space unit that follows a space
/// or opens the text. Empty when a unit is not ASCII.
std::optional<TextCounts> asciiCounts(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    if (size == 0)
        return TextCounts {};
    char16_t any = units[0];
    qsizetype crlf = 0;
    qsizetype words = isAsciiSpace(units[0]) ? 0 : 1;
    for (qsizetype i = 1; i < size; ++i) {
        const char16_t left = units[i - 1];
        const char16_t right = units[i];
        any |= right;
        crlf += qsizetype(left == u'\r') & qsizetype(right == u'\n');
        words += qsizetype(isAsciiSpace(left)) & qsizetype(!isAsciiSpace(right));
    }
    if (any >= 0x80)
        return std::nullopt;
    return TextCounts { size - crlf, words };
}

TextCounts textCounts(QStringView text)
{
    if (const std::optional<TextCounts> ascii = asciiCounts(text))
        return *ascii;
    TextCounts counts;
    bool inWord = false;
    Graphemes::forEachCluster(text, [&](qsizetype start, qsizetype) {
        ++counts.characters;
        const char16_t unit = text[start].unicode();
        const bool space = unit < 0x80 ? isAsciiSpace(unit) : isWhiteSpace(Graphemes::codePointAt(text, start));
        if (!space && !inWord)
            ++counts.words;
        inWord = !space;
    });
    return counts;
}

} // namespace

qsizetype estimatedTokenCount(QStringView text)
{
    const TextCounts counts = textCounts(text);
    const qsizetype quarter = (counts.characters + 3) / 4;
    return std::max(quarter, counts.words);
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
