#include "base/text/ContentTokens.h"

#include "base/text/Graphemes.h"

#include <QTextBoundaryFinder>

#include <limits>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

using namespace Qt::StringLiterals;

namespace {

// Canonical composition, then full lower case with the root locale (no locale's special rules).
QString composedLowerCase(const QString &text)
{
    // ICU strings are limited to 2^31 units; Qt's own tables serve the (theoretical) larger texts.
    if (text.size() > std::numeric_limits<int32_t>::max() / 2)
        return text.normalized(QString::NormalizationForm_C).toLower();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString source(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    icu::UnicodeString composed = U_SUCCESS(status) ? nfc->normalize(source, status) : source;
    if (U_FAILURE(status))
        composed = source;
    composed.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar *>(composed.getBuffer()), composed.length());
}

// A user-perceived character belongs to a word when its first code point is a letter
// (Alphabetic), a number (any numeric type), "+" or "#".
bool isWordCharacter(char32_t first)
{
    if (first == U'+' || first == U'#')
        return true;
    const auto c = UChar32(first);
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

namespace ContentTokens {

const QSet<QString> &stopWords()
{
    static const QSet<QString> words{
        u"the"_s, u"and"_s, u"for"_s, u"with"_s, u"that"_s, u"this"_s, u"was"_s, u"are"_s,
        u"his"_s, u"her"_s, u"them"_s, u"they"_s, u"you"_s, u"your"_s, u"about"_s, u"from"_s,
        u"into"_s, u"what"_s, u"when"_s, u"where"_s, u"how"_s, u"why"_s, u"who"_s, u"does"_s,
        u"did"_s, u"has"_s, u"have"_s, u"had"_s, u"use"_s, u"uses"_s,
    };
    return words;
}

const QSet<QString> &shortStopWords()
{
    static const QSet<QString> words{
        u"a"_s, u"an"_s, u"i"_s, u"me"_s, u"my"_s, u"to"_s, u"of"_s, u"in"_s, u"on"_s, u"it"_s, u"is"_s, u"be"_s,
    };
    return words;
}

QSet<QString> tokens(const QString &text)
{
    QSet<QString> result;
    if (text.isEmpty())
        return result;
    const QString folded = composedLowerCase(text);
    const QSet<QString> &longWords = stopWords();
    const QSet<QString> &shortWords = shortStopWords();
    const auto flush = [&](qsizetype start, qsizetype end) {
        if (end <= start)
            return;
        QString word = folded.sliced(start, end - start);
        if (!longWords.contains(word) && !shortWords.contains(word))
            result.insert(std::move(word));
    };

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, folded);
    qsizetype wordStart = -1;
    qsizetype start = 0;
    qsizetype end;
    while ((end = finder.toNextBoundary()) != -1) {
        if (end <= start)
            continue;
        if (isWordCharacter(Graphemes::codePointAt(folded, start))) {
            if (wordStart < 0)
                wordStart = start;
        } else if (wordStart >= 0) {
            flush(wordStart, start);
            wordStart = -1;
        }
        start = end;
    }
    if (wordStart >= 0)
        flush(wordStart, folded.size());
    return result;
}

} // namespace ContentTokens
