/*
 * Finds where words and blanks end for the vocabularies, stepping over whole graphemes where a
 * character may take several UTF-16 units. Positions going in and out are UTF-16 indices, ready
 * for QString calls.
 */
#include "composer/ComposerVocabularyText.h"

#include <QTextBoundaryFinder>

namespace ComposerVocabularyText {

char32_t scalarAt(const QString &text, qsizetype index)
{
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index + 1]);
    return c.unicode();
}

bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpaceOrTab(text[from]))
        ++from;
    while (to > from && isSpaceOrTab(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

qsizetype endOfWord(const QString &text, qsizetype from)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(from);
    qsizetype i = from;
    while (i < text.size()) {
        // Only the first scalar of a grapheme is tested, so "e" with a combining accent passes as
        // one letter and the step covers both units.
        if (!QChar::isLetterOrNumber(scalarAt(text, i)))
            break;
        const qsizetype next = graphemes.toNextBoundary();
        i = next < 0 ? text.size() : next;
    }
    return i;
}

bool followsWhitespace(const QString &text, qsizetype index)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(index);
    const qsizetype previous = graphemes.toPreviousBoundary();
    // At index 0 there is no previous boundary and the answer is false, so tokens() checks for the
    // start itself.
    return previous >= 0 && QChar::isSpace(scalarAt(text, previous));
}

} // namespace ComposerVocabularyText
