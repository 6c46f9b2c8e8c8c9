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

QTextBlockFormat AttributedText::lineFormat(qsizetype lineStart) const
{
    if (lineStart == 0)
        return blockFormat(m_text.isEmpty() ? std::nullopt : paragraphStyleAt(0), true);
    // Lines of one paragraph share its style; the space before belongs to its first line.
    bool first = true;
    for (const ParagraphRun &p : m_paragraphs) {
        if (p.start == lineStart)
            break;
        if (lineStart > p.start && lineStart < p.start + p.length)
            first = false;
    }
    return blockFormat(paragraphStyleAt(lineStart), first);
}

void AttributedText::writeRuns(QTextCursor &cursor, qsizetype firstRun, qsizetype from) const
{
    for (qsizetype i = firstRun; i < m_runs.size(); ++i) {
        const Run &r = m_runs.at(i);
        qsizetype at = std::max(from, r.start);
        const qsizetype end = r.start + r.length;
        const QTextCharFormat format = charFormat(r.attributes);
        if (at == r.start && !r.attributes.inlineImage.isEmpty() && !m_text.sliced(r.start, r.length).contains(u'\n')) {
            QTextImageFormat image;
            image.merge(format);
            image.setName(r.attributes.inlineImage);
            image.setWidth(r.attributes.inlineImageSize.width());
            image.setHeight(r.attributes.inlineImageSize.height());
            image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            cursor.insertImage(image);
            continue;
        }
        while (at < end) {
            const qsizetype lf = m_text.indexOf(u'\n', at);
            const qsizetype stop = (lf < 0 || lf >= end) ? end : lf;
            if (stop > at)
                cursor.insertText(m_text.sliced(at, stop - at), format);
            if (stop == lf && lf < end) {
                cursor.insertBlock(lineFormat(lf + 1), format);
                at = lf + 1;
            } else {
                at = stop;
            }
        }
    }
}

void AttributedText::writeToDocument(QTextDocument *document) const
{
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setBlockFormat(lineFormat(0));
    writeRuns(cursor, 0, 0);
    cursor.endEditBlock();
}

bool AttributedText::updateDocument(QTextDocument *document, const AttributedText &shown) const
{
    if (shown.m_runs.isEmpty() || m_runs.isEmpty())
        return false;
    // The runs both texts share; the first that differs may still keep its start if it only changed length.
    const qsizetype runs = std::min(m_runs.size(), shown.m_runs.size());
    qsizetype same = 0;
    while (same < runs && m_runs.at(same) == shown.m_runs.at(same))
        ++same;
    qsizetype keep = same > 0 ? m_runs.at(same - 1).start + m_runs.at(same - 1).length : 0;
    if (same < runs) {
        const Run &was = shown.m_runs.at(same);
        const Run &now = m_runs.at(same);
        if (now.start == was.start && now.attributes == was.attributes && was.attributes.inlineImage.isEmpty())
            keep = now.start + std::min(now.length, was.length);
    }
    // ...and as far as the texts agree.
    keep = std::min({ keep, m_text.size(), shown.m_text.size() });
    const auto agree = std::mismatch(m_text.constBegin(), m_text.constBegin() + keep, shown.m_text.constBegin());
    keep = agree.first - m_text.constBegin();
    // An image is one character of the document: it is kept whole or written again.
    qsizetype run = 0;
    qsizetype documentKeep = keep;
    for (; run < shown.m_runs.size(); ++run) {
        const Run &r = shown.m_runs.at(run);
        if (r.start + r.length > keep)
            break;
        if (!r.attributes.inlineImage.isEmpty() && !shown.m_text.sliced(r.start, r.length).contains(u'\n'))
            documentKeep -= r.length - 1;
    }
    if (run < shown.m_runs.size() && !shown.m_runs.at(run).attributes.inlineImage.isEmpty()
        && keep > shown.m_runs.at(run).start) {
        documentKeep -= keep - shown.m_runs.at(run).start;
        keep = shown.m_runs.at(run).start;
    }
    // The lines before the one holding the first change keep their paragraph formats: the paragraph
    // runs differ only from that line on (the first that differs may change length past its start).
    const qsizetype line = keep > 0 ? shown.m_text.lastIndexOf(u'\n', keep - 1) + 1 : 0;
    if (line == 0 && keep == 0)
        return false;
    const qsizetype paragraphs = std::min(m_paragraphs.size(), shown.m_paragraphs.size());
    qsizetype sameParagraphs = 0;
    while (sameParagraphs < paragraphs && m_paragraphs.at(sameParagraphs) == shown.m_paragraphs.at(sameParagraphs))
        ++sameParagraphs;
    auto laterStartOnTheLine = [&](const QList<ParagraphRun> &list, qsizetype from) {
        for (qsizetype i = from; i < list.size(); ++i) {
            if (list.at(i).start < line)
                return false;
        }
        return true;
    };
    qsizetype laterFrom = sameParagraphs;
    if (sameParagraphs < paragraphs) {
        const ParagraphRun &p = shown.m_paragraphs.at(sameParagraphs);
        const ParagraphRun &q = m_paragraphs.at(sameParagraphs);
        if (q.start == p.start && q.style == p.style && p.start + p.length >= line && q.start + q.length >= line)
            ++laterFrom;
    }
    if (!laterStartOnTheLine(shown.m_paragraphs, laterFrom) || !laterStartOnTheLine(m_paragraphs, laterFrom))
        return false;

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(int(documentKeep));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The changed line's paragraph may have begun, grown or ended with this text.
    cursor.setBlockFormat(lineFormat(line));
    qsizetype first = std::min(run, m_runs.size() - 1);
    while (first > 0 && m_runs.at(first).start > keep)
        --first;
    writeRuns(cursor, first, keep);
    cursor.endEditBlock();
    return true;
}
