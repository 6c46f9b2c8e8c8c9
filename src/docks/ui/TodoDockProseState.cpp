/*
 * Holds a prose block's text and works out from its laid-out document how tall the collapsed text
 * stands and whether a toggle is needed. Changing the text or size only announces new content; the
 * heights stay as they were until measure() runs on the new layout. A new line limit or document
 * measures at once.
 */
#include "docks/ui/TodoDockProseState.h"

#include "docks/todos/DockProse.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

TodoDockProseState::TodoDockProseState(QObject *parent)
    : QObject(parent)
{
}

void TodoDockProseState::setText(const QVariant &text)
{
    const AttributedText value = text.canConvert<AttributedText>() ? text.value<AttributedText>() : AttributedText();
    if (value == m_text)
        return;
    m_text = value;
    Q_EMIT textChanged();
}

void TodoDockProseState::setLines(int lines)
{
    lines = std::max(1, lines);
    if (lines == m_lines)
        return;
    m_lines = lines;
    Q_EMIT linesChanged();
    measure();
}

void TodoDockProseState::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    Q_EMIT textChanged();
}

QVariant TodoDockProseState::content() const
{
    return QVariant::fromValue(dockProseStyled(m_text, m_size));
}

void TodoDockProseState::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
    // The heights are not read again here, but showsToggle depends on the expanded flag and is
    // announced through measured(); a later measurement with equal heights would stay silent.
    Q_EMIT measured();
}

void TodoDockProseState::setTextDocument(QQuickTextDocument *document)
{
    if (document == m_textDocument)
        return;
    m_textDocument = document;
    measure();
}

QString TodoDockProseState::toggleText() const
{
    return m_expanded ? tr("Show less") : tr("Show more");
}

void TodoDockProseState::measure()
{
    measureDocument(m_textDocument ? m_textDocument->textDocument() : nullptr);
}

void TodoDockProseState::measureDocument(QTextDocument *document)
{
    // While expanded the probe is gone: its last height stays, and the toggle shows anyway.
    const qreal shown = heightOfLines(document, m_expanded ? std::numeric_limits<int>::max() : m_lines);
    const qreal probe = m_expanded ? m_probeHeight : heightOfLines(document, m_lines + 1);
    // qFuzzyCompare does not work against zero, which both heights are at first and without a
    // document, so each side is raised by 1.
    if (qFuzzyCompare(shown + 1, m_shownHeight + 1) && qFuzzyCompare(probe + 1, m_probeHeight + 1))
        return;
    m_shownHeight = shown;
    m_probeHeight = probe;
    Q_EMIT measured();
}

bool TodoDockProseState::showsToggle(bool expanded, qreal probeHeight, qreal shownHeight)
{
    return expanded || probeHeight > shownHeight + 1;
}

qreal TodoDockProseState::heightOfLines(QTextDocument *document, int lines)
{
    if (!document || lines <= 0)
        return 0;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    qreal bottom = 0;
    int left = lines;
    for (QTextBlock block = document->begin(); block.isValid() && left > 0; block = block.next()) {
        const QTextLayout *blockLayout = block.layout();
        const QRectF rect = layout->blockBoundingRect(block);
        const int count = blockLayout ? blockLayout->lineCount() : 0;
        // A block without laid-out lines still uses up one line of the limit.
        if (count == 0) {
            bottom = rect.bottom();
            --left;
            continue;
        }
        // With a limit of 5 and blocks of 3 and 4 lines, the first gives 3 and the second 2, so
        // the bottom is that of the second block's second line. The probe for 6 lines ends one
        // line lower, and the toggle shows.
        const int taken = std::min(count, left);
        const QTextLine last = blockLayout->lineAt(taken - 1);
        // A line's y counts from its own block, so the block's top is added.
        bottom = rect.top() + last.y() + last.height();
        left -= taken;
    }
    return bottom;
}
