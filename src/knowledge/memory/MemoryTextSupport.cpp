/*
 * Wraps ICU and Qt for the text work that memory rules need: regular expressions, normalisation,
 * case, character classes, splitting, trimming, grapheme-based cutting and hashing. Regex calls
 * take a pattern from compilePattern, borrow the QString's characters without copying them, and
 * fall back to a neutral answer when the pattern is null or ICU reports an error. Splitting and
 * trimming walk the text by code point and share one loop each, with a predicate that decides
 * which characters count. The functions keep no state between calls.
 */
#include "knowledge/memory/MemoryTextSupport.h"

#include "base/text/Graphemes.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <limits>

#include <openssl/evp.h>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace MemoryTextSupport {

namespace {

// Read-only alias: ICU reads the QString's own buffer, so `text` must outlive the result and stay
// unmodified meanwhile. The `false` tells ICU not to rely on a terminating zero.
icu::UnicodeString memoryAlias(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString memoryFromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

std::shared_ptr<const icu::RegexPattern> compilePattern(const QString &expression, unsigned flags)
{
    UParseError where {};
    UErrorCode status = U_ZERO_ERROR;
    // This constructor copies the characters, unlike memoryAlias, so the pattern source does not
    // depend on `expression`.
    const icu::UnicodeString source(reinterpret_cast<const UChar *>(expression.utf16()), int32_t(expression.size()));
    std::shared_ptr<const icu::RegexPattern> pattern(icu::RegexPattern::compile(source, flags, where, status));
    if (U_FAILURE(status))
        return nullptr;
    return pattern;
}

QString replaceMatches(const icu::RegexPattern *pattern, const QString &text, const QString &replacement)
{
    // ICU lengths are int32_t while a QString's are wider; the limit keeps the cast in memoryAlias
    // from overflowing. Longer text comes back unchanged.
    if (!pattern || text.size() > std::numeric_limits<int32_t>::max() / 2)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    // Must stay a named local: the matcher keeps a reference to its input instead of copying it,
    // so a temporary would dangle.
    const icu::UnicodeString input = memoryAlias(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return text;
    const icu::UnicodeString result = matcher->replaceAll(memoryAlias(replacement), status);
    if (U_FAILURE(status))
        return text;
    return memoryFromIcu(result);
}

QString removeMatches(const icu::RegexPattern *pattern, const QString &text)
{
    return replaceMatches(pattern, text, QString());
}

bool findsMatch(const icu::RegexPattern *pattern, const QString &text)
{
    if (!pattern || text.size() > std::numeric_limits<int32_t>::max() / 2)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = memoryAlias(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

std::optional<QString> firstGroup(const icu::RegexPattern *pattern, const QString &text)
{
    if (!pattern || text.size() > std::numeric_limits<int32_t>::max() / 2)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = memoryAlias(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    // The order matters: find() has to succeed before group() may be read, and the last test
    // catches an error that find() itself has put into `status`.
    if (U_FAILURE(status) || !matcher || !matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    // A pattern without a capture group sets an error here and yields nullopt. A group that exists
    // but took no part in the match yields an empty string, so callers can receive a value that is
    // empty.
    const icu::UnicodeString group = matcher->group(1, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return memoryFromIcu(group);
}

QString composed(const QString &text)
{
    // Text too long for ICU's int32_t lengths is composed by Qt instead.
    if (text.size() > std::numeric_limits<int32_t>::max() / 2)
        return text.normalized(QString::NormalizationForm_C);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    if (nfc->isNormalized(source, status) && U_SUCCESS(status))
        return text;
    // ICU functions do nothing when handed a failed status, so an error from isNormalized has to
    // be cleared before normalize can run.
    status = U_ZERO_ERROR;
    const icu::UnicodeString result = nfc->normalize(source, status);
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}

QString lower(const QString &text)
{
    // Plain ASCII lower-cases the same under every rule, without a trip through ICU.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLower();
    if (text.size() > std::numeric_limits<int32_t>::max() / 2)
        return text.toLower();
    icu::UnicodeString value(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    // The root locale keeps the result independent of the user's language: "I" becomes "i" even on
    // a Turkish system.
    value.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar *>(value.getBuffer()), value.length());
}

QString composedLower(const QString &text)
{
    // Composition comes first, so "E" followed by a combining acute accent becomes "É" and then
    // "é".
    return lower(composed(text));
}

bool isWhiteSpace(char32_t c)
{
    if (c < 0x80)
        return c == U' ' || (c >= U'\t' && c <= U'\r');
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

bool isLetterOrNumber(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    const auto u = UChar32(c);
    // The numeric type also admits characters that are numbers without being decimal digits, such
    // as "½".
    return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWordCharacter(char32_t c)
{
    return c == U'+' || c == U'#' || isLetterOrNumber(c);
}

namespace {

// Emits the stretch between `start` and each separator, unless it is empty. For "a  b" split at
// spaces, index 1 emits "a" and moves `start` to 2, index 2 emits nothing and moves it to 3, and
// the tail after the loop adds "b".
template <typename Separator>
QStringList memorySplitWhere(const QString &text, Separator isSeparator)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = Graphemes::codePointAt(text, i);
        // Code points above U+FFFF take two UTF-16 units; stepping by one would land inside the
        // pair.
        const qsizetype width = c > 0xFFFF ? 2 : 1;
        if (isSeparator(c)) {
            if (i > start)
                pieces.append(text.sliced(start, i - start));
            start = i + width;
        }
        i += width;
    }
    if (start < text.size())
        pieces.append(text.sliced(start));
    return pieces;
}

} // namespace

QStringList splitOnWhitespace(const QString &text)
{
    return memorySplitWhere(text, [](char32_t c) { return isWhiteSpace(c); });
}

QStringList splitOnNewlines(const QString &text)
{
    return memorySplitWhere(text, [](char32_t c) {
        // CR and LF count as two separators, but the empty piece between them is dropped, so a CR
        // LF pair still splits once.
        return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
    });
}

QString trimmedWhite(const QString &text)
{
    return trimmedWhere(text, isWhiteSpace);
}

QString trimmedWhere(const QString &text, bool (*trims)(char32_t))
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // If every character is trimmed, this loop ends with begin == end, the second loop does not
    // run and the result is empty.
    while (begin < end) {
        const char32_t c = Graphemes::codePointAt(text, begin);
        if (!trims(c))
            break;
        begin += c > 0xFFFF ? 2 : 1;
    }
    while (end > begin) {
        qsizetype at = end - 1;
        // `at` points at the last UTF-16 unit; for a surrogate pair it moves back to the high half
        // so that the predicate sees the whole code point.
        if (text[at].isLowSurrogate() && at > begin && text[at - 1].isHighSurrogate())
            --at;
        if (!trims(Graphemes::codePointAt(text, at)))
            break;
        end = at;
    }
    return text.sliced(begin, end - begin);
}

qsizetype length(const QString &text)
{
    return Graphemes::count(text);
}

QString prefix(const QString &text, qsizetype n)
{
    return text.first(Graphemes::offsetAfter(text, n));
}

QString suffix(const QString &text, qsizetype n)
{
    const qsizetype total = Graphemes::count(text);
    if (n >= total)
        return text;
    if (n <= 0)
        return QString();
    // Skips the leading graphemes: with 5 in total and n = 2, the cut falls after the third.
    return text.sliced(Graphemes::offsetAfter(text, total - n));
}

QString sha256Hex(const QByteArray &data, int bytes)
{
    unsigned char digest[32] = {};
    unsigned int size = 0;
    // A failed digest gives an empty string, as does a request for zero or fewer bytes.
    if (EVP_Digest(data.constData(), size_t(data.size()), digest, &size, EVP_sha256(), nullptr) != 1 || size != 32)
        return QString();
    // Clamped to the 32 bytes that exist. Each byte gives two hex digits, so bytes = 8 returns 16
    // characters.
    const QByteArray raw(reinterpret_cast<const char *>(digest), qBound(0, bytes, 32));
    return QString::fromLatin1(raw.toHex());
}

} // namespace MemoryTextSupport
