#include "context/documents/DocumentSearchLogic.h"

#include "base/text/Graphemes.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DocumentSearchLogic {

namespace {

bool isPageBreakSpace(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\r';
}

// The offset of the last "\n" (taking a "\r" before it along) in the window, or -1.
qsizetype lastNewline(QStringView window)
{
    const qsizetype at = window.lastIndexOf(u'\n');
    if (at > 0 && window[at - 1] == u'\r')
        return at - 1;
    return at;
}

bool isLineSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringList linesOf(const QString &page)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (isLineSeparator(page[i])) {
            lines.append(page.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(page.mid(start));
    return lines;
}

const QSet<QString> &recallStopWords()
{
    static const QSet<QString> words { u"a"_s, u"an"_s, u"and"_s, u"are"_s, u"as"_s, u"at"_s, u"be"_s, u"but"_s,
        u"by"_s, u"did"_s, u"do"_s, u"does"_s, u"for"_s, u"from"_s, u"had"_s, u"has"_s, u"have"_s, u"i"_s, u"if"_s,
        u"in"_s, u"is"_s, u"it"_s, u"its"_s, u"me"_s, u"my"_s, u"of"_s, u"on"_s, u"or"_s, u"our"_s, u"that"_s, u"the"_s,
        u"their"_s, u"then"_s, u"there"_s, u"these"_s, u"they"_s, u"this"_s, u"to"_s, u"was"_s, u"we"_s, u"were"_s,
        u"with"_s, u"you"_s, u"your"_s };
    return words;
}

} // namespace

double score(const Candidate &candidate)
{
    return candidate.lexical + 1.2 * std::max(candidate.standout.value_or(0.0), 0.0);
}

qsizetype prefixOffset(QStringView text, qsizetype n)
{
    if (n <= 0)
        return 0;
    // Look at a window a little longer than n code units, widening it while the n characters may
    // reach its end (a cluster cut by the window's edge would count as whole there).
    qsizetype window = n + 64;
    while (true) {
        if (window >= text.size())
            return Graphemes::offsetAfter(text, n);
        const qsizetype offset = Graphemes::offsetAfter(text.first(window), n);
        if (offset < window)
            return offset;
        window *= 2;
    }
}

QStringList pages(const QString &fromText)
{
    QStringList result;
    QStringView rest(fromText);
    while (!rest.isEmpty()) {
        const qsizetype windowEnd = prefixOffset(rest, pageLength);
        if (windowEnd >= rest.size()) {
            result.append(rest.toString());
            break;
        }
        const QStringView window = rest.first(windowEnd);
        qsizetype cut = lastNewline(window);
        if (cut < 0)
            cut = window.lastIndexOf(u' ');
        if (cut <= 0)
            cut = windowEnd;
        result.append(rest.first(cut).toString());
        rest = rest.sliced(cut);
        qsizetype skip = 0;
        while (skip < rest.size() && isPageBreakSpace(rest[skip]))
            ++skip;
        rest = rest.sliced(skip);
    }
    return result;
}

QStringList splitLine(const QString &line, qsizetype maxLength)
{
    QStringView rest(line);
    if (maxLength <= 0 || prefixOffset(rest, maxLength) >= rest.size())
        return { line };
    QStringList pieces;
    while (true) {
        const qsizetype windowEnd = prefixOffset(rest, maxLength);
        if (windowEnd >= rest.size())
            break;
        qsizetype cut = rest.first(windowEnd).lastIndexOf(u' ');
        if (cut <= 0)
            cut = windowEnd;
        pieces.append(rest.first(cut).toString());
        rest = rest.sliced(cut);
        qsizetype skip = 0;
        while (skip < rest.size() && rest[skip] == u' ')
            ++skip;
        rest = rest.sliced(skip);
    }
    if (!rest.isEmpty())
        pieces.append(rest.toString());
    return pieces;
}

QList<Chunk> chunks(const QStringList &pages)
{
    QList<Chunk> result;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QString buffer;
        qsizetype bufferLength = 0;
        const auto flush = [&] {
            const QString text = buffer.trimmed();
            if (!text.isEmpty())
                result.append(Chunk { int(result.size()), int(p + 1), text });
            buffer.clear();
            bufferLength = 0;
        };
        for (const QString &line : linesOf(pages[p])) {
            if (line.isEmpty()) {
                if (!buffer.isEmpty()) {
                    buffer.append(u'\n');
                    ++bufferLength;
                }
                continue;
            }
            for (const QString &piece : splitLine(line, maxChunkLength)) {
                const qsizetype pieceLength = Graphemes::count(piece);
                if (!buffer.isEmpty() && bufferLength + pieceLength + 1 > gatherLength) {
                    flush();
                    buffer = piece;
                    bufferLength = pieceLength;
                } else {
                    if (!buffer.isEmpty()) {
                        buffer.append(u'\n');
                        ++bufferLength;
                    }
                    buffer.append(piece);
                    bufferLength += pieceLength;
                }
            }
        }
        flush();
    }
    return result;
}

QStringList queryTerms(const QString &query)
{
    static const QRegularExpression separators(u"[^\\p{L}\\p{N}\\-_/]+"_s);
    const QSet<QString> &stopWords = recallStopWords();
    QStringList terms;
    QSet<QString> seen;
    for (const QString &word : query.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (Graphemes::count(word) < 2 || stopWords.contains(word) || seen.contains(word))
            continue;
        seen.insert(word);
        terms.append(word);
    }
    return terms;
}

std::optional<QString> searchExpression(const QString &query)
{
    const QStringList terms = queryTerms(query);
    if (terms.isEmpty())
        return std::nullopt;
    QStringList quoted;
    for (QString term : terms)
        quoted.append(u'"' + term.remove(u'"') + u'"');
    return quoted.join(u" OR "_s);
}

} // namespace DocumentSearchLogic
