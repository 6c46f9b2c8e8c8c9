#include "panel/markdown/AssistantDisplayText.h"

#include <QStringList>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <array>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum Pattern {
    citation,
    unfinishedCitation,
    code,
    linksAfterSentenceAtEnd,
    linksAfterSentence,
    linksOnlyLine,
    wikilink,
    unfinishedLink,
    patternCount
};

const icu::RegexPattern &pattern(Pattern which)
{
    // ICU patterns, compiled once; a pattern that does not compile is a programming error.
    static const auto compiled = [] {
        const struct {
            const char16_t *text;
            uint32_t flags;
        } sources[patternCount] = {
            { u"\uE200cite\uE202[^\uE201\\r\\n]*\uE201", 0 },
            { u"\uE200(?:c(?:i(?:t(?:e(?:\uE202[^\uE201\\r\\n]*)?)?)?)?)?$", 0 },
            { u"(?s)```.*?(?:```|\\z)|`[^`\\n]*`", 0 },
            // An "!" directly before "[[" is an embed's own marker, not the end of a sentence.
            { u"(?<![0-9])([.?]|!(?!\\[\\[))[ \\t]*(?:!?\\[\\[[^\\[\\]\\n]+\\]\\][ \\t,]*)+$", UREGEX_MULTILINE },
            { u"(?<![0-9])([.!?])[ \\t]+(?:!?\\[\\[[^\\[\\]\\n]+\\]\\][ \\t,]*)+(?=\\S)", 0 },
            { u"^[ \\t]*(?:!?\\[\\[[^\\[\\]\\n]+\\]\\][ \\t,]*)+$\\n?", UREGEX_MULTILINE },
            { u"!?\\[\\[([^\\[\\]|\\n]+?)(?:\\|([^\\[\\]\\n]+?))?\\]\\]", 0 },
            { u"!?\\[\\[[^\\[\\]\\n]*\\]?\\z", 0 },
        };
        std::array<std::unique_ptr<icu::RegexPattern>, patternCount> out;
        for (int i = 0; i < patternCount; ++i) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError;
            out[size_t(i)].reset(
                icu::RegexPattern::compile(icu::UnicodeString(sources[i].text), sources[i].flags, parseError, status));
            if (U_FAILURE(status))
                std::abort();
        }
        return out;
    }();
    return *compiled[size_t(which)];
}

icu::UnicodeString toIcu(const QString &s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

QString replaceAll(Pattern which, const QString &text, const char16_t *replacement)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(pattern(which).matcher(input, status));
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString out = m->replaceAll(icu::UnicodeString(replacement), status);
    return U_FAILURE(status) ? text : fromIcu(out);
}

QString trimSpacesAndTabs(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.sliced(b, e - b).toString();
}

} // namespace

namespace AssistantDisplayText {

QString cleaned(const QString &text)
{
    QString out = text;
    if (out.contains(u'\uE200')) {
        out = replaceAll(citation, out, u"");
        out = replaceAll(unfinishedCitation, out, u"");
    }
    if (!out.contains(u"[["))
        return out;
    return cleanOutsideCode(out);
}

QString cleanOutsideCode(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(pattern(code).matcher(input, status));
    if (U_FAILURE(status))
        return text;
    QString out;
    qsizetype previousEnd = 0;
    while (m->find(status) && U_SUCCESS(status)) {
        const qsizetype start = m->start(status);
        const qsizetype end = m->end(status);
        out += cleanWikilinks(text.sliced(previousEnd, start - previousEnd), false);
        out += QStringView(text).sliced(start, end - start);
        previousEnd = end;
    }
    out += cleanWikilinks(text.sliced(previousEnd), true);
    return out;
}

QString cleanWikilinks(const QString &segment, bool isFinalSegment)
{
    if (!segment.contains(u"[["))
        return segment;
    QString s = segment;
    if (isFinalSegment)
        s = replaceAll(unfinishedLink, s, u"");
    s = replaceAll(linksAfterSentenceAtEnd, s, u"$1");
    s = replaceAll(linksAfterSentence, s, u"$1 ");
    s = replaceAll(linksOnlyLine, s, u"");
    return renderWikilinks(s);
}

QString renderWikilinks(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = toIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(pattern(wikilink).matcher(input, status));
    if (U_FAILURE(status))
        return text;
    QString out;
    qsizetype previousEnd = 0;
    while (m->find(status) && U_SUCCESS(status)) {
        const qsizetype start = m->start(status);
        out += QStringView(text).sliced(previousEnd, start - previousEnd);
        if (m->start(2, status) >= 0) {
            const qsizetype a = m->start(2, status);
            out += trimSpacesAndTabs(QStringView(text).sliced(a, m->end(2, status) - a));
        } else {
            const qsizetype t = m->start(1, status);
            const QString target = text.sliced(t, m->end(1, status) - t);
            QStringList pieces;
            for (const QString &piece : target.split(u'#', Qt::SkipEmptyParts)) {
                const QString p = trimSpacesAndTabs(piece);
                if (!p.isEmpty() && !p.startsWith(u'^'))
                    pieces.append(p);
            }
            out += pieces.join(u" \u203A "_s);
        }
        previousEnd = m->end(status);
    }
    out += QStringView(text).sliced(previousEnd);
    return out;
}

} // namespace AssistantDisplayText
