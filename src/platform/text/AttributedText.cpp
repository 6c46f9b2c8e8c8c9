#include "platform/text/AttributedText.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

QString TextFont::family() const
{
    return design == Design::monospaced ? u"JetBrains Mono"_s : u"Inter"_s;
}

QString TextFont::postScriptName() const
{
    QString w;
    switch (weight) {
    case 100:
        w = u"Thin"_s;
        break;
    case 200:
        w = u"ExtraLight"_s;
        break;
    case 300:
        w = u"Light"_s;
        break;
    case 500:
        w = u"Medium"_s;
        break;
    case 600:
        w = u"SemiBold"_s;
        break;
    case 700:
        w = u"Bold"_s;
        break;
    case 800:
        w = u"ExtraBold"_s;
        break;
    case 900:
        w = u"Black"_s;
        break;
    default:
        w = weight == 400 ? QString() : QString::number(weight);
        break;
    }
    if (italic)
        w += u"Italic"_s;
    if (w.isEmpty())
        w = u"Regular"_s;
    const QString face = design == Design::monospaced ? u"JetBrainsMono"_s : u"Inter"_s;
    return face + u'-' + w;
}

AttributedText::AttributedText(const QString &text, const TextAttributes &attributes)
{
    append(text, attributes);
}

const TextAttributes &AttributedText::attributesAt(qsizetype pos) const
{
    const auto it
        = std::upper_bound(m_runs.cbegin(), m_runs.cend(), pos, [](qsizetype p, const Run &r) { return p < r.start; });
    Q_ASSERT(it != m_runs.cbegin());
    return std::prev(it)->attributes;
}

std::optional<ParagraphStyle> AttributedText::paragraphStyleAt(qsizetype pos) const
{
    for (const ParagraphRun &p : m_paragraphs) {
        if (pos >= p.start && pos < p.start + p.length)
            return p.style;
    }
    return std::nullopt;
}

void AttributedText::append(QStringView text, const TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    if (!m_runs.isEmpty() && m_runs.last().attributes == attributes)
        m_runs.last().length += text.size();
    else
        m_runs.append(Run { m_text.size(), text.size(), attributes });
    m_text += text;
}

void AttributedText::append(const AttributedText &other)
{
    const qsizetype offset = m_text.size();
    for (const Run &r : other.m_runs)
        append(QStringView(other.m_text).sliced(r.start, r.length), r.attributes);
    for (ParagraphRun p : other.m_paragraphs) {
        p.start += offset;
        m_paragraphs.append(p);
    }
}

void AttributedText::appendParagraph(
    const AttributedText &piece, const TextAttributes &lineFeed, const ParagraphStyle &style)
{
    const qsizetype start = m_text.size();
    for (const Run &r : piece.m_runs)
        append(QStringView(piece.m_text).sliced(r.start, r.length), r.attributes);
    append(u"\n", lineFeed);
    m_paragraphs.append(ParagraphRun { start, m_text.size() - start, style });
}

void AttributedText::setParagraphStyle(const ParagraphStyle &style)
{
    m_paragraphs = { ParagraphRun { 0, m_text.size(), style } };
}

void AttributedText::truncate(qsizetype size)
{
    if (size >= m_text.size())
        return;
    size = std::max<qsizetype>(0, size);
    m_text.truncate(size);
    while (!m_runs.isEmpty() && m_runs.last().start >= size)
        m_runs.removeLast();
    if (!m_runs.isEmpty())
        m_runs.last().length = size - m_runs.last().start;
    while (!m_paragraphs.isEmpty() && m_paragraphs.last().start >= size)
        m_paragraphs.removeLast();
    // Paragraph runs follow one another: only the last ones can reach past the cut.
    for (qsizetype i = m_paragraphs.size() - 1; i >= 0 && m_paragraphs.at(i).start + m_paragraphs.at(i).length > size;
         --i)
        m_paragraphs[i].length = size - m_paragraphs.at(i).start;
}

void AttributedText::setTrailingParagraph(qsizetype start, const ParagraphStyle &style)
{
    // A paragraph drawn on step by step: its run is the last one already, only its length changes.
    if (!m_paragraphs.isEmpty() && m_paragraphs.last().start == start && start < m_text.size()
        && m_paragraphs.last().style == style) {
        m_paragraphs.last().length = m_text.size() - start;
        return;
    }
    while (!m_paragraphs.isEmpty() && m_paragraphs.last().start >= start)
        m_paragraphs.removeLast();
    if (start < m_text.size())
        m_paragraphs.append(ParagraphRun { start, m_text.size() - start, style });
}

void AttributedText::chopLast()
{
    if (m_text.isEmpty())
        return;
    m_text.chop(1);
    if (--m_runs.last().length == 0)
        m_runs.removeLast();
    for (qsizetype i = m_paragraphs.size() - 1; i >= 0; --i) {
        ParagraphRun &p = m_paragraphs[i];
        if (p.start >= m_text.size())
            m_paragraphs.removeAt(i);
        else
            p.length = std::min(p.length, m_text.size() - p.start);
    }
}

void AttributedText::splitAt(qsizetype pos)
{
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        Run &r = m_runs[i];
        if (pos > r.start && pos < r.start + r.length) {
            Run right { pos, r.start + r.length - pos, r.attributes };
            r.length = pos - r.start;
            m_runs.insert(i + 1, right);
            return;
        }
    }
}

void AttributedText::mergeRuns()
{
    for (qsizetype i = m_runs.size() - 1; i > 0; --i) {
        if (m_runs[i].attributes == m_runs[i - 1].attributes) {
            m_runs[i - 1].length += m_runs[i].length;
            m_runs.removeAt(i);
        }
    }
}

namespace {

QTextCharFormat charFormat(const TextAttributes &a)
{
    QTextCharFormat f;
    f.setFontFamilies({ a.font.family() });
    // Sizes are logical pixels; Qt's point is 4/3 of one at 96 logical dpi.
    f.setFontPointSize(a.font.pointSize * 0.75);
    f.setFontWeight(a.font.weight);
    f.setFontItalic(a.font.italic);
    // Inline code shows the characters typed: the monospaced face's ligatures ("->" as an arrow)
    // come from shaping, which Latin text does not need.
    if (a.font.design == TextFont::Design::monospaced)
        f.setFontStyleStrategy(QFont::PreferNoShaping);
    f.setForeground(a.foreground);
    if (a.background)
        f.setBackground(*a.background);
    if (!a.link.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(a.link);
    }
    f.setFontUnderline(a.underline);
    f.setFontStrikeOut(a.strikethrough);
    return f;
}

QTextBlockFormat blockFormat(const std::optional<ParagraphStyle> &style, bool firstLineOfParagraph)
{
    QTextBlockFormat f;
    if (!style)
        return f;
    f.setLineHeight(style->lineSpacing, QTextBlockFormat::LineDistanceHeight);
    f.setBottomMargin(style->paragraphSpacing);
    f.setTopMargin(firstLineOfParagraph ? style->paragraphSpacingBefore : 0);
    f.setLeftMargin(style->headIndent);
    f.setTextIndent(style->firstLineHeadIndent - style->headIndent);
    QList<QTextOption::Tab> tabs;
    for (qreal stop : style->tabStops)
        tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
    f.setTabPositions(tabs);
    return f;
}

} // namespace

void AttributedText::writeToDocument(QTextDocument *document) const
{
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    qsizetype lineStart = 0;
    cursor.setBlockFormat(blockFormat(m_text.isEmpty() ? std::nullopt : paragraphStyleAt(0), true));
    for (const Run &r : m_runs) {
        const QTextCharFormat format = charFormat(r.attributes);
        if (!r.attributes.inlineImage.isEmpty() && !m_text.sliced(r.start, r.length).contains(u'\n')) {
            QTextImageFormat image;
            image.merge(format);
            image.setName(r.attributes.inlineImage);
            image.setWidth(r.attributes.inlineImageSize.width());
            image.setHeight(r.attributes.inlineImageSize.height());
            image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            cursor.insertImage(image);
            continue;
        }
        qsizetype from = r.start;
        const qsizetype end = r.start + r.length;
        while (from < end) {
            const qsizetype lf = m_text.indexOf(u'\n', from);
            const qsizetype stop = (lf < 0 || lf >= end) ? end : lf;
            if (stop > from)
                cursor.insertText(m_text.sliced(from, stop - from), format);
            if (stop == lf && lf < end) {
                lineStart = lf + 1;
                // Lines of one paragraph share its style; the space before belongs to its first line.
                const auto style = paragraphStyleAt(lineStart);
                bool first = true;
                for (const ParagraphRun &p : m_paragraphs) {
                    if (p.start == lineStart)
                        break;
                    if (lineStart > p.start && lineStart < p.start + p.length)
                        first = false;
                }
                cursor.insertBlock(blockFormat(style, first), format);
                from = lf + 1;
            } else {
                from = stop;
            }
        }
    }
    cursor.endEditBlock();
}
