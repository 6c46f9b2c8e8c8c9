/*
 * Cuts plain text into pseudo-pages and pages into numbered passages, and scores the passages
 * found for a query. Limits are counted in user-perceived characters while strings are cut at
 * UTF-16 offsets; prefixOffset converts between the two, so a forced cut doesn't split a
 * character. The cutting loops share one pattern: take a window of the allowed length, cut at a
 * good break inside it or else at its end, then skip the blanks after the cut. Query terms and
 * match expressions come from the vault recall rules.
 */
#include "context/documents/DocumentSearchLogic.h"

#include "base/text/Graphemes.h"
#include "vault/VaultRecallLogic.h"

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
    // For "ab\r\n" this gives 2 and not 3, so the page ends before the "\r".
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
        // Each separator ends a line by itself, so "a\r\nb" gives "a", "" and "b". A page without
        // separators gives one line, even when it is empty.
        if (isLineSeparator(page[i])) {
            lines.append(page.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(page.mid(start));
    return lines;
}

} // namespace

double score(const Candidate &candidate)
{
    // Lexical 2 with standout 1.5 gives 3.8. A standout of -1 counts as 0, so a weak meaning match
    // never lowers a word match.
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
        // Once the window would cover the whole text, the text itself is measured. Callers take a
        // result that reaches the text's size to mean that the text fits.
        if (window >= text.size())
            return Graphemes::offsetAfter(text, n);
        const qsizetype offset = Graphemes::offsetAfter(text.first(window), n);
        // An offset inside the window means the last character ended before the edge and is
        // complete. For n = 3000 the first window is 3064 code units and the next 6128.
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
        // A newline wins over a space even when the space comes later, so pages tend to end at
        // line ends.
        qsizetype cut = lastNewline(window);
        if (cut < 0)
            cut = window.lastIndexOf(u' ');
        // A cut at 0 would add an empty page and might make no progress, so the full window is
        // taken. An unbroken text of 7000 characters becomes pages of 3000, 3000 and 1000.
        if (cut <= 0)
            cut = windowEnd;
        result.append(rest.first(cut).toString());
        rest = rest.sliced(cut);
        qsizetype skip = 0;
        // These blanks belong to no page. If nothing else is left, the loop ends without adding a
        // blank page.
        while (skip < rest.size() && isPageBreakSpace(rest[skip]))
            ++skip;
        rest = rest.sliced(skip);
    }
    return result;
}

QStringList splitLine(const QString &line, qsizetype maxLength)
{
    QStringView rest(line);
    // A limit of 0 or less returns the line whole; in the loop below it would cut at 0 forever.
    if (maxLength <= 0 || prefixOffset(rest, maxLength) >= rest.size())
        return { line };
    QStringList pieces;
    while (true) {
        const qsizetype windowEnd = prefixOffset(rest, maxLength);
        if (windowEnd >= rest.size())
            break;
        // With a limit of 5, "aaa bbb ccc" has the window "aaa b", is cut at offset 3 and ends up
        // as "aaa", "bbb" and "ccc".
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
    // Nothing is left when only spaces followed the last cut.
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
            // Blank buffers are dropped before a number is given out, so ordinals stay consecutive
            // across pages.
            if (!text.isEmpty())
                result.append(Chunk { int(result.size()), int(p + 1), text });
            buffer.clear();
            bufferLength = 0;
        };
        for (const QString &line : linesOf(pages[p])) {
            // Blank lines at the start of a passage are dropped; later ones add a newline, which
            // counts towards the length.
            if (line.isEmpty()) {
                if (!buffer.isEmpty()) {
                    buffer.append(u'\n');
                    ++bufferLength;
                }
                continue;
            }
            for (const QString &piece : splitLine(line, maxChunkLength)) {
                const qsizetype pieceLength = Graphemes::count(piece);
                // The 1 is the newline that would join the two. With 1000 characters gathered, a
                // piece of 300 makes 1301, over 1200, so it starts a new passage. An empty buffer
                // takes any piece, which is how a single piece of up to 1800 can exceed the
                // gathering limit.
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

// One definition with vault recall: the same terms and match expression.
QStringList queryTerms(const QString &query)
{
    return VaultRecallLogic::queryTerms(query);
}

std::optional<QString> searchExpression(const QString &query)
{
    return VaultRecallLogic::searchExpression(query);
}

} // namespace DocumentSearchLogic
