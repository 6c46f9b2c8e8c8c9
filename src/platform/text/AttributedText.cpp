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

const AttributedText::Data &AttributedText::read() const
{
    static const Data empty;
    return m_d ? *m_d : empty;
}

AttributedText::Data &AttributedText::write()
{
    if (!m_d)
        m_d = new Data;
    else
        m_d.detach();
    return *m_d;
}

bool operator==(const AttributedText &a, const AttributedText &b)
{
    return a.m_d == b.m_d || a.read() == b.read();
}

AttributedText::AttributedText(const QString &text, const TextAttributes &attributes)
{
    append(text, attributes);
}

const TextAttributes &AttributedText::attributesAt(qsizetype pos) const
{
    const Data &d = read();
    const auto it
        = std::upper_bound(d.runs.cbegin(), d.runs.cend(), pos, [](qsizetype p, const Run &r) { return p < r.start; });
    Q_ASSERT(it != d.runs.cbegin());
    return std::prev(it)->attributes;
}

std::optional<ParagraphStyle> AttributedText::paragraphStyleAt(qsizetype pos) const
{
    const Data &d = read();
    for (const ParagraphRun &p : d.paragraphs) {
        if (pos >= p.start && pos < p.start + p.length)
            return p.style;
    }
    return std::nullopt;
}

void AttributedText::append(QStringView text, const TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    Data &d = write();
    if (!d.runs.isEmpty() && d.runs.last().attributes == attributes)
        d.runs.last().length += text.size();
    else
        d.runs.append(Run { d.text.size(), text.size(), attributes });
    d.text += text;
}

void AttributedText::append(const AttributedText &other)
{
    const Data &o = other.read();
    Data &d = write();
    const qsizetype offset = d.text.size();
    for (const Run &r : o.runs)
        append(QStringView(o.text).sliced(r.start, r.length), r.attributes);
    for (ParagraphRun p : o.paragraphs) {
        p.start += offset;
        d.paragraphs.append(p);
    }
}

void AttributedText::appendParagraph(
    const AttributedText &piece, const TextAttributes &lineFeed, const ParagraphStyle &style)
{
    const Data &pc = piece.read();
    Data &d = write();
    const qsizetype start = d.text.size();
    for (const Run &r : pc.runs)
        append(QStringView(pc.text).sliced(r.start, r.length), r.attributes);
    append(u"\n", lineFeed);
    d.paragraphs.append(ParagraphRun { start, d.text.size() - start, style });
}

void AttributedText::setParagraphStyle(const ParagraphStyle &style)
{
    Data &d = write();
    d.paragraphs = { ParagraphRun { 0, d.text.size(), style } };
}

void AttributedText::truncate(qsizetype size)
{
    if (size >= read().text.size())
        return;
    Data &d = write();
    size = std::max<qsizetype>(0, size);
    d.text.truncate(size);
    while (!d.runs.isEmpty() && d.runs.last().start >= size)
        d.runs.removeLast();
    if (!d.runs.isEmpty())
        d.runs.last().length = size - d.runs.last().start;
    while (!d.paragraphs.isEmpty() && d.paragraphs.last().start >= size)
        d.paragraphs.removeLast();
    // Paragraph runs follow one another: only the last ones can reach past the cut.
    for (qsizetype i = d.paragraphs.size() - 1; i >= 0 && d.paragraphs.at(i).start + d.paragraphs.at(i).length > size;
         --i)
        d.paragraphs[i].length = size - d.paragraphs.at(i).start;
}

namespace {

/// Puts `more` (not a part of `s`) in front of the last `tail` units of `s`: the string grows at its
/// end (in place while it has room) and the tail moves, which is what a streamed step does to the
/// text before its cursor.
void insertBeforeTail(QString &s, qsizetype tail, QStringView more)
{
    const qsizetype n = s.size();
    s.resize(n + more.size());
    QChar *d = s.data();
    std::copy_backward(d + n - tail, d + n, d + n + more.size());
    std::copy_n(more.data(), more.size(), d + n - tail);
}

} // namespace

bool AttributedText::insertBeforeEnd(qsizetype tailSize, QStringView text, const TextAttributes &attributes)
{
    const Data &r = read();
    const qsizetype at = r.text.size() - tailSize;
    if (tailSize < 0 || at <= 0 || r.runs.isEmpty() || r.runs.last().start >= at || !(r.runs.last().attributes == attributes))
        return false;
    if (text.isEmpty())
        return true;
    Data &d = write();
    insertBeforeTail(d.text, tailSize, text);
    d.runs.last().length += text.size();
    // The paragraph runs as the cut at `at` leaves them (the characters after it come back unstyled).
    while (!d.paragraphs.isEmpty() && d.paragraphs.last().start >= at)
        d.paragraphs.removeLast();
    for (qsizetype i = d.paragraphs.size() - 1; i >= 0 && d.paragraphs.at(i).start + d.paragraphs.at(i).length > at; --i)
        d.paragraphs[i].length = at - d.paragraphs.at(i).start;
    return true;
}

void AttributedText::insertIntoLastRun(qsizetype tailSize, QStringView text)
{
    if (text.isEmpty())
        return;
    Data &d = write();
    const qsizetype end = d.text.size();
    Q_ASSERT(tailSize >= 0 && !d.runs.isEmpty() && d.runs.last().start < end - tailSize);
    insertBeforeTail(d.text, tailSize, text);
    d.runs.last().length += text.size();
    if (!d.paragraphs.isEmpty() && d.paragraphs.last().start + d.paragraphs.last().length == end)
        d.paragraphs.last().length += text.size();
}

void AttributedText::setTrailingParagraph(qsizetype start, const ParagraphStyle &style)
{
    Data &d = write();
    // A paragraph drawn on step by step: its run is the last one already, only its length changes.
    if (!d.paragraphs.isEmpty() && d.paragraphs.last().start == start && start < d.text.size()
        && d.paragraphs.last().style == style) {
        d.paragraphs.last().length = d.text.size() - start;
        return;
    }
    while (!d.paragraphs.isEmpty() && d.paragraphs.last().start >= start)
        d.paragraphs.removeLast();
    if (start < d.text.size())
        d.paragraphs.append(ParagraphRun { start, d.text.size() - start, style });
}

void AttributedText::chopLast()
{
    if (isEmpty())
        return;
    Data &d = write();
    d.text.chop(1);
    if (--d.runs.last().length == 0)
        d.runs.removeLast();
    for (qsizetype i = d.paragraphs.size() - 1; i >= 0; --i) {
        ParagraphRun &p = d.paragraphs[i];
        if (p.start >= d.text.size())
            d.paragraphs.removeAt(i);
        else
            p.length = std::min(p.length, d.text.size() - p.start);
    }
}

void AttributedText::splitAt(qsizetype pos)
{
    Data &d = write();
    for (qsizetype i = 0; i < d.runs.size(); ++i) {
        Run &r = d.runs[i];
        if (pos > r.start && pos < r.start + r.length) {
            Run right { pos, r.start + r.length - pos, r.attributes };
            r.length = pos - r.start;
            d.runs.insert(i + 1, right);
            return;
        }
    }
}

void AttributedText::mergeRuns()
{
    Data &d = write();
    for (qsizetype i = d.runs.size() - 1; i > 0; --i) {
        if (d.runs[i].attributes == d.runs[i - 1].attributes) {
            d.runs[i - 1].length += d.runs[i].length;
            d.runs.removeAt(i);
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
    const Data &d = read();
    if (lineStart == 0)
        return blockFormat(d.text.isEmpty() ? std::nullopt : paragraphStyleAt(0), true);
    // Lines of one paragraph share its style; the space before belongs to its first line.
    bool first = true;
    for (const ParagraphRun &p : d.paragraphs) {
        if (p.start == lineStart)
            break;
        if (lineStart > p.start && lineStart < p.start + p.length)
            first = false;
    }
    return blockFormat(paragraphStyleAt(lineStart), first);
}

void AttributedText::writeRuns(QTextCursor &cursor, qsizetype firstRun, qsizetype from) const
{
    const Data &d = read();
    for (qsizetype i = firstRun; i < d.runs.size(); ++i) {
        const Run &r = d.runs.at(i);
        qsizetype at = std::max(from, r.start);
        const qsizetype end = r.start + r.length;
        const QTextCharFormat format = charFormat(r.attributes);
        if (at == r.start && !r.attributes.inlineImage.isEmpty() && !d.text.sliced(r.start, r.length).contains(u'\n')) {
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
            const qsizetype lf = d.text.indexOf(u'\n', at);
            const qsizetype stop = (lf < 0 || lf >= end) ? end : lf;
            if (stop > at)
                cursor.insertText(d.text.sliced(at, stop - at), format);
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
    const Data &d = read();
    const Data &s = shown.read();
    if (s.runs.isEmpty() || d.runs.isEmpty())
        return false;
    // The runs both texts share; the first that differs may still keep its start if it only changed length.
    const qsizetype runs = std::min(d.runs.size(), s.runs.size());
    qsizetype same = 0;
    while (same < runs && d.runs.at(same) == s.runs.at(same))
        ++same;
    qsizetype keep = same > 0 ? d.runs.at(same - 1).start + d.runs.at(same - 1).length : 0;
    if (same < runs) {
        const Run &was = s.runs.at(same);
        const Run &now = d.runs.at(same);
        if (now.start == was.start && now.attributes == was.attributes && was.attributes.inlineImage.isEmpty())
            keep = now.start + std::min(now.length, was.length);
    }
    // ...and as far as the texts agree.
    keep = std::min({ keep, d.text.size(), s.text.size() });
    const auto agree = std::mismatch(d.text.constBegin(), d.text.constBegin() + keep, s.text.constBegin());
    keep = agree.first - d.text.constBegin();
    // An image is one character of the document: it is kept whole or written again.
    qsizetype run = 0;
    qsizetype documentKeep = keep;
    for (; run < s.runs.size(); ++run) {
        const Run &r = s.runs.at(run);
        if (r.start + r.length > keep)
            break;
        if (!r.attributes.inlineImage.isEmpty() && !s.text.sliced(r.start, r.length).contains(u'\n'))
            documentKeep -= r.length - 1;
    }
    if (run < s.runs.size() && !s.runs.at(run).attributes.inlineImage.isEmpty()
        && keep > s.runs.at(run).start) {
        documentKeep -= keep - s.runs.at(run).start;
        keep = s.runs.at(run).start;
    }
    // The lines before the one holding the first change keep their paragraph formats: the paragraph
    // runs differ only from that line on (the first that differs may change length past its start).
    const qsizetype line = keep > 0 ? s.text.lastIndexOf(u'\n', keep - 1) + 1 : 0;
    if (line == 0 && keep == 0)
        return false;
    const qsizetype paragraphs = std::min(d.paragraphs.size(), s.paragraphs.size());
    qsizetype sameParagraphs = 0;
    while (sameParagraphs < paragraphs && d.paragraphs.at(sameParagraphs) == s.paragraphs.at(sameParagraphs))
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
        const ParagraphRun &p = s.paragraphs.at(sameParagraphs);
        const ParagraphRun &q = d.paragraphs.at(sameParagraphs);
        if (q.start == p.start && q.style == p.style && p.start + p.length >= line && q.start + q.length >= line)
            ++laterFrom;
    }
    if (!laterStartOnTheLine(s.paragraphs, laterFrom) || !laterStartOnTheLine(d.paragraphs, laterFrom))
        return false;

    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.setPosition(int(documentKeep));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The changed line's paragraph may have begun, grown or ended with this text.
    cursor.setBlockFormat(lineFormat(line));
    qsizetype first = std::min(run, d.runs.size() - 1);
    while (first > 0 && d.runs.at(first).start > keep)
        --first;
    writeRuns(cursor, first, keep);
    cursor.endEditBlock();
    return true;
}
