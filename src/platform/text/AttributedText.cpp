#include "platform/text/AttributedText.h"

#include <QFont>
#include <QTextBlock>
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

AttributedText::Data::Data(const Data &other)
    : QSharedData(other)
    , paragraphs(other.paragraphs)
    , mayHoldImages(other.mayHoldImages)
    , revision(other.revision)
    , baseRevision(other.baseRevision)
    , edits(other.edits)
    , editCount(other.editCount)
    , seen(other.seen.load(std::memory_order_relaxed))
{
    // A copy is made to be edited, mostly at its end: copied once with room to grow, rather than
    // shared, copied tight by the edit and copied again by the append after it.
    text.reserve(other.text.size() + other.text.size() / 4 + 16);
    text.append(other.text);
    runs.reserve(other.runs.size() + other.runs.size() / 4 + 4);
    runs.append(other.runs);
}

const AttributedText::Data &AttributedText::read() const
{
    static const Data empty;
    return m_d ? *m_d : empty;
}

namespace {

quint64 nextTextRevision()
{
    static std::atomic<quint64> last { 0 };
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

/// The first of `runs` (character runs or paragraph runs: each follows the one before, so their ends
/// grow) ending after `pos`; their count when none does.
template <typename Span> qsizetype firstEndingAfter(const QList<Span> &runs, qsizetype pos)
{
    return std::partition_point(runs.cbegin(), runs.cend(), [pos](const Span &r) { return r.start + r.length <= pos; })
        - runs.cbegin();
}

} // namespace

AttributedText::Data &AttributedText::write(qsizetype from)
{
    if (!m_d)
        m_d = new Data;
    else
        m_d.detach();
    Data &d = *m_d;
    const quint64 next = nextTextRevision();
    from = std::clamp<qsizetype>(from, 0, d.text.size());
    if (!d.seen.load(std::memory_order_relaxed)) {
        // Nobody asked for the current state: the edit joins the one that made it.
        if (d.editCount > 0) {
            Edit &last = d.edits[size_t(d.editCount - 1)];
            last.revision = next;
            last.from = std::min(last.from, from);
        } else {
            d.baseRevision = next;
        }
    } else {
        if (d.editCount == keptEdits) {
            d.baseRevision = d.edits.front().revision;
            std::move(d.edits.begin() + 1, d.edits.end(), d.edits.begin());
            --d.editCount;
        }
        d.edits[size_t(d.editCount++)] = Edit { next, from };
        d.seen.store(false, std::memory_order_relaxed);
    }
    d.revision = next;
    return d;
}

quint64 AttributedText::revision() const
{
    if (!m_d)
        return 0;
    m_d->seen.store(true, std::memory_order_relaxed);
    return m_d->revision;
}

std::optional<qsizetype> AttributedText::unchangedSince(quint64 revision) const
{
    if (!m_d || revision == 0)
        return std::nullopt;
    const Data &d = *m_d;
    qsizetype from = d.text.size();
    if (revision == d.revision)
        return from;
    for (int i = d.editCount - 1; i >= 0; --i) {
        from = std::min(from, d.edits[size_t(i)].from);
        if ((i > 0 ? d.edits[size_t(i - 1)].revision : d.baseRevision) == revision)
            return from;
    }
    return std::nullopt;
}

bool AttributedText::equalsFrom(const AttributedText &other, qsizetype from) const
{
    const Data &d = read();
    const Data &o = other.read();
    if (m_d == other.m_d)
        return true;
    if (d.text.size() != o.text.size())
        return false;
    from = std::clamp<qsizetype>(from, 0, d.text.size());
    if (QStringView(d.text).sliced(from) != QStringView(o.text).sliced(from))
        return false;
    const qsizetype run = firstEndingAfter(d.runs, from);
    const qsizetype otherRun = firstEndingAfter(o.runs, from);
    if (d.runs.size() - run != o.runs.size() - otherRun
        || !std::equal(d.runs.cbegin() + run, d.runs.cend(), o.runs.cbegin() + otherRun))
        return false;
    const qsizetype paragraph = firstEndingAfter(d.paragraphs, from);
    const qsizetype otherParagraph = firstEndingAfter(o.paragraphs, from);
    return d.paragraphs.size() - paragraph == o.paragraphs.size() - otherParagraph
        && std::equal(d.paragraphs.cbegin() + paragraph, d.paragraphs.cend(), o.paragraphs.cbegin() + otherParagraph);
}

void AttributedText::assignFrom(const AttributedText &other, qsizetype from)
{
    const Data &o = other.read();
    if (m_d == other.m_d) {
        if (m_d)
            m_d.detach();
        return;
    }
    from = std::clamp<qsizetype>(from, 0, std::min(size(), o.text.size()));
    if (from == 0 || !m_d) {
        // A copy of its own: `other` (a renderer's text, edited in place) is not held on to.
        m_d = other.m_d ? new Data(o) : nullptr;
        return;
    }
    truncate(from);
    Data &d = write(from);
    for (qsizetype i = firstEndingAfter(o.runs, from); i < o.runs.size(); ++i) {
        const Run &r = o.runs.at(i);
        const qsizetype at = std::max(from, r.start);
        append(QStringView(o.text).sliced(at, r.start + r.length - at), r.attributes);
    }
    const qsizetype paragraph = firstEndingAfter(o.paragraphs, from);
    if (paragraph < o.paragraphs.size()) {
        const qsizetype start = o.paragraphs.at(paragraph).start;
        while (!d.paragraphs.isEmpty() && d.paragraphs.last().start >= start)
            d.paragraphs.removeLast();
        for (qsizetype i = d.paragraphs.size() - 1; i >= 0 && d.paragraphs.at(i).start + d.paragraphs.at(i).length > start;
             --i)
            d.paragraphs[i].length = start - d.paragraphs.at(i).start;
        d.paragraphs.append(o.paragraphs.sliced(paragraph));
    }
}

namespace {

/// Whether an edit of `c` (a QString or a QList) would copy its elements first (an empty one has none).
template <typename Container> bool storageShared(const Container &c)
{
    return !c.isEmpty() && !c.isDetached();
}

} // namespace

bool AttributedText::isShared() const
{
    return m_d
        && (m_d->ref.loadRelaxed() != 1 || storageShared(m_d->text) || storageShared(m_d->runs)
            || storageShared(m_d->paragraphs));
}

void AttributedText::prepareInPlaceEdit(AttributedText &spare)
{
    if (!isShared())
        return;
    const std::optional<qsizetype> same
        = spare.m_d && spare.m_d != m_d && !spare.isShared() ? unchangedSince(spare.m_d->revision) : std::nullopt;
    if (!same) {
        // The edit copies this text; the data shared now is the spare of a later step, once the others
        // let go of it.
        spare = *this;
        (void)revision(); // the next edit is kept apart from this state, so the spare can learn it
        return;
    }
    spare.assignFrom(*this, *same);
    // The spare now holds this very state: it takes this text's history, so that readers of either
    // learn what its next edits change.
    Data &caught = *spare.m_d;
    const Data &d = *m_d;
    caught.mayHoldImages = d.mayHoldImages;
    caught.revision = d.revision;
    caught.baseRevision = d.baseRevision;
    caught.edits = d.edits;
    caught.editCount = d.editCount;
    caught.seen.store(true, std::memory_order_relaxed);
    m_d.swap(spare.m_d);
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
    const qsizetype i = firstEndingAfter(d.paragraphs, pos);
    if (i < d.paragraphs.size() && d.paragraphs.at(i).start <= pos)
        return d.paragraphs.at(i).style;
    return std::nullopt;
}

void AttributedText::append(QStringView text, const TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    Data &d = write(size());
    d.mayHoldImages = d.mayHoldImages || !attributes.inlineImage.isEmpty();
    if (!d.runs.isEmpty() && d.runs.last().attributes == attributes)
        d.runs.last().length += text.size();
    else
        d.runs.append(Run { d.text.size(), text.size(), attributes });
    d.text += text;
}

void AttributedText::append(const AttributedText &other)
{
    const Data &o = other.read();
    Data &d = write(size());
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
    Data &d = write(size());
    const qsizetype start = d.text.size();
    for (const Run &r : pc.runs)
        append(QStringView(pc.text).sliced(r.start, r.length), r.attributes);
    append(u"\n", lineFeed);
    d.paragraphs.append(ParagraphRun { start, d.text.size() - start, style });
}

void AttributedText::setParagraphStyle(const ParagraphStyle &style)
{
    Data &d = write(0);
    d.paragraphs = { ParagraphRun { 0, d.text.size(), style } };
}

void AttributedText::truncate(qsizetype size)
{
    if (size >= read().text.size())
        return;
    size = std::max<qsizetype>(0, size);
    Data &d = write(size);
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
    Data &d = write(at);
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
    Data &d = write(size() - tailSize);
    const qsizetype end = d.text.size();
    Q_ASSERT(tailSize >= 0 && !d.runs.isEmpty() && d.runs.last().start < end - tailSize);
    insertBeforeTail(d.text, tailSize, text);
    d.runs.last().length += text.size();
    if (!d.paragraphs.isEmpty() && d.paragraphs.last().start + d.paragraphs.last().length == end)
        d.paragraphs.last().length += text.size();
}

void AttributedText::setTrailingParagraph(qsizetype start, const ParagraphStyle &style)
{
    const Data &r = read();
    // A paragraph drawn on step by step: its run is the last one already, only its length changes.
    if (!r.paragraphs.isEmpty() && r.paragraphs.last().start == start && start < r.text.size()
        && r.paragraphs.last().style == style) {
        const qsizetype length = r.text.size() - start;
        if (r.paragraphs.last().length == length)
            return;
        Data &d = write(start + std::min(length, r.paragraphs.last().length));
        d.paragraphs.last().length = length;
        return;
    }
    Data &d = write(start);
    while (!d.paragraphs.isEmpty() && d.paragraphs.last().start >= start)
        d.paragraphs.removeLast();
    if (start < d.text.size())
        d.paragraphs.append(ParagraphRun { start, d.text.size() - start, style });
}

void AttributedText::chopLast()
{
    if (isEmpty())
        return;
    Data &d = write(size() - 1);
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
    // The same characters in the same attributes: nothing before `pos` changes.
    Data &d = write(pos);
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
    // The same attributes on every character.
    Data &d = write(size());
    for (qsizetype i = d.runs.size() - 1; i > 0; --i) {
        if (d.runs[i].attributes == d.runs[i - 1].attributes) {
            d.runs[i - 1].length += d.runs[i].length;
            d.runs.removeAt(i);
        }
    }
}

namespace {

QTextCharFormat makeCharFormat(const TextAttributes &a)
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

// The block format property that holds a paragraph's bars.
constexpr int paragraphBarsProperty = QTextFormat::UserProperty + 1;

QTextBlockFormat makeBlockFormat(const std::optional<ParagraphStyle> &style, bool firstLineOfParagraph)
{
    QTextBlockFormat f;
    if (!style)
        return f;
    f.setLineHeight(style->lineSpacing, QTextBlockFormat::LineDistanceHeight);
    f.setBottomMargin(style->paragraphSpacing);
    f.setTopMargin(firstLineOfParagraph ? style->paragraphSpacingBefore : 0);
    // Right to left, the indents stand at the right (the text indent counts from where lines start on
    // its own); Qt reads the stops of such a paragraph from the right with their kinds swapped, so a
    // stop the text after it starts at is written as a right one.
    const bool rightToLeft = style->direction == Qt::RightToLeft;
    if (style->direction != Qt::LayoutDirectionAuto)
        f.setLayoutDirection(style->direction);
    if (rightToLeft)
        f.setRightMargin(style->headIndent);
    else
        f.setLeftMargin(style->headIndent);
    // A paragraph's later lines (after its line feeds) start at its head indent, as its wrapped lines do:
    // under a list item's or a quote's text, not under its marker or bars.
    f.setTextIndent(firstLineOfParagraph ? style->firstLineHeadIndent - style->headIndent : 0);
    QList<QTextOption::Tab> tabs;
    for (qreal stop : style->tabStops)
        tabs.append(QTextOption::Tab(stop, rightToLeft ? QTextOption::RightTab : QTextOption::LeftTab));
    f.setTabPositions(tabs);
    if (!style->bars.isEmpty())
        f.setProperty(paragraphBarsProperty, QVariant::fromValue(style->bars));
    return f;
}

// The formats of the last attributes and paragraph styles written: a streamed text writes the same
// few again at every step, and a format used again also keeps the hash the document looks it up by.
// Room for every look an answer's prose takes (about 17 character looks, 10 paragraph ones): a look
// made again costs about as much as a write.
template <typename Key, typename Format> struct FormatCache {
    struct Entry {
        Key key;
        Format format;
    };
    std::array<std::optional<Entry>, 32> entries;
    size_t next = 0;
    size_t last = 0; ///< the entry found last: a streamed step asks for the one it asked for before

    template <typename Make> const Format &get(const Key &key, Make make)
    {
        if (entries[last] && entries[last]->key == key)
            return entries[last]->format;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] && entries[i]->key == key) {
                last = i;
                return entries[i]->format;
            }
        }
        last = next;
        std::optional<Entry> &slot = entries[next];
        next = (next + 1) % entries.size();
        slot = Entry { key, make() };
        return slot->format;
    }
};

// A format works out its hash when first compared with another and keeps it; the copy an insert
// makes of it keeps it too, so the document finds the format it holds without hashing every
// property of it again at each insert.
template <typename Format> Format withHash(Format format)
{
    Format other = format;
    other.setProperty(QTextFormat::UserProperty, true);
    [[maybe_unused]] const bool same = format == other;
    return format;
}

const QTextCharFormat &charFormat(const TextAttributes &a)
{
    thread_local FormatCache<TextAttributes, QTextCharFormat> cache;
    return cache.get(a, [&] { return withHash(makeCharFormat(a)); });
}

QTextBlockFormat blockFormat(const std::optional<ParagraphStyle> &style, bool firstLineOfParagraph)
{
    thread_local FormatCache<std::pair<std::optional<ParagraphStyle>, bool>, QTextBlockFormat> cache;
    return cache.get(
        { style, firstLineOfParagraph }, [&] { return withHash(makeBlockFormat(style, firstLineOfParagraph)); });
}

// The characters to insert, without a copy: the document copies them into its own buffer.
QString charactersOf(QStringView text)
{
    return QString::fromRawData(text.data(), text.size());
}

} // namespace

QList<qreal> AttributedText::paragraphBars(const QTextBlockFormat &format)
{
    return format.property(paragraphBarsProperty).value<QList<qreal>>();
}

QTextBlockFormat AttributedText::lineFormat(qsizetype lineStart) const
{
    const Data &d = read();
    if (lineStart == 0)
        return blockFormat(d.text.isEmpty() ? std::nullopt : paragraphStyleAt(0), true);
    // Lines of one paragraph share its style; the space before belongs to its first line.
    const qsizetype i = firstEndingAfter(d.paragraphs, lineStart);
    const bool first = i == d.paragraphs.size() || d.paragraphs.at(i).start >= lineStart;
    return blockFormat(paragraphStyleAt(lineStart), first);
}

void AttributedText::writeRuns(QTextCursor &cursor, qsizetype firstRun, qsizetype from, qsizetype to) const
{
    const Data &d = read();
    for (qsizetype i = firstRun; i < d.runs.size() && d.runs.at(i).start < to; ++i) {
        const Run &r = d.runs.at(i);
        qsizetype at = std::max(from, r.start);
        const qsizetype end = std::min(r.start + r.length, to);
        const QTextCharFormat &format = charFormat(r.attributes);
        if (at == r.start && !r.attributes.inlineImage.isEmpty()
            && !QStringView(d.text).sliced(r.start, r.length).contains(u'\n')) {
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
            qsizetype lf = QStringView(d.text).sliced(at, end - at).indexOf(u'\n');
            lf = lf < 0 ? -1 : at + lf;
            const qsizetype stop = lf < 0 ? end : lf;
            if (stop > at)
                cursor.insertText(charactersOf(QStringView(d.text).sliced(at, stop - at)), format);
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
    writeRuns(cursor, 0, 0, size());
    cursor.endEditBlock();
}

bool AttributedText::updateDocument(QTextDocument *document, const AttributedText &shown, qsizetype same) const
{
    QTextCursor cursor(document);
    return updateDocument(cursor, shown, same);
}

bool AttributedText::insertIntoDocument(QTextCursor &cursor, AttributedText &shown, qsizetype same) const
{
    const Data &d = read();
    const Data &s = shown.read();
    const qsizetype inserted = d.text.size() - s.text.size();
    if (inserted <= 0 || s.runs.isEmpty() || d.runs.size() != s.runs.size() || d.mayHoldImages || s.mayHoldImages)
        return false;
    const Run &now = d.runs.last();
    const Run &was = s.runs.last();
    if (now.start != was.start || now.length != was.length + inserted)
        return false;
    // Runs that hold characters from `same` on are compared (in a streamed step, only the last run's
    // look, and that not when its first character is known to agree).
    same = std::clamp<qsizetype>(same, 0, s.text.size());
    for (qsizetype i = firstEndingAfter(s.runs, std::max<qsizetype>(0, same - 1)); i < s.runs.size() - 1; ++i) {
        if (!(d.runs.at(i) == s.runs.at(i)))
            return false;
    }
    // Where the characters went in: from the first position the two differ at, the rest of the shown
    // text follows them unchanged.
    const qsizetype at
        = std::mismatch(s.text.constBegin() + same, s.text.constEnd(), d.text.constBegin() + same).first - s.text.constBegin();
    const QStringView tail = QStringView(s.text).sliced(at);
    const QStringView piece = QStringView(d.text).sliced(at, inserted);
    const auto hasLineFeed = [](QStringView t) { return std::find(t.cbegin(), t.cend(), u'\n') != t.cend(); };
    if (at <= was.start || s.text.at(at - 1) == u'\n' || hasLineFeed(tail) || hasLineFeed(piece)
        || QStringView(d.text).sliced(at + inserted) != tail || (same <= now.start && !(now.attributes == was.attributes)))
        return false;
    // The paragraph runs: those ending before `same` are the same; from there on they are compared, the
    // last having grown with the text when it reached its end.
    const qsizetype paragraphs = s.paragraphs.size();
    if (d.paragraphs.size() != paragraphs)
        return false;
    for (qsizetype i = firstEndingAfter(s.paragraphs, std::max<qsizetype>(0, same - 1)); i < paragraphs; ++i) {
        ParagraphRun expected = s.paragraphs.at(i);
        if (i == paragraphs - 1 && expected.start + expected.length == s.text.size())
            expected.length += inserted;
        if (!(d.paragraphs.at(i) == expected))
            return false;
    }
    // (In an edit block: a cursor's insert outside one also lays out its line to learn its x.)
    cursor.beginEditBlock();
    cursor.setPosition(int(at));
    // The cursor stays in front of what it inserts: a cursor moved by an edit is announced when the
    // edit ends, which costs more than placing it again at the next step.
    cursor.setKeepPositionOnInsert(true);
    cursor.insertText(charactersOf(piece), charFormat(now.attributes));
    cursor.setKeepPositionOnInsert(false);
    cursor.endEditBlock();
    shown.insertIntoLastRun(tail.size(), piece);
    return true;
}

bool AttributedText::updateDocument(QTextCursor &cursor, const AttributedText &shown, qsizetype same) const
{
    QTextDocument *document = cursor.document();
    const Data &d = read();
    const Data &s = shown.read();
    if (s.runs.isEmpty() || d.runs.isEmpty())
        return false;
    same = std::clamp<qsizetype>(same, 0, std::min(d.text.size(), s.text.size()));
    // From the runs holding the first position not known to agree: the runs both texts share; the first
    // that differs may still keep its start if it only changed length.
    qsizetype keep = same;
    {
        qsizetype i = firstEndingAfter(d.runs, same);
        qsizetype j = firstEndingAfter(s.runs, same);
        while (i < d.runs.size() && j < s.runs.size() && d.runs.at(i) == s.runs.at(j)) {
            keep = d.runs.at(i).start + d.runs.at(i).length;
            ++i;
            ++j;
        }
        if (i < d.runs.size() && j < s.runs.size()) {
            const Run &was = s.runs.at(j);
            const Run &now = d.runs.at(i);
            if (now.start == was.start && now.attributes == was.attributes && was.attributes.inlineImage.isEmpty())
                keep = std::max(keep, now.start + std::min(now.length, was.length));
        }
    }
    // ...and as far as the texts agree.
    keep = std::min({ keep, d.text.size(), s.text.size() });
    keep = std::mismatch(d.text.constBegin() + same, d.text.constBegin() + keep, s.text.constBegin() + same).first
        - d.text.constBegin();

    qsizetype documentKeep = 0;
    qsizetype line = 0;
    // Settles `keep` at the start of an image it would cut or that changed, and finds where it lies in
    // the document and the line holding it; false when a paragraph format before that line differs.
    auto settle = [&] {
        // An image is one character of the document: it is kept whole or written again.
        while (keep > 0) {
            const qsizetype i = firstEndingAfter(d.runs, keep - 1);
            const qsizetype j = firstEndingAfter(s.runs, keep - 1);
            if (i == d.runs.size() || j == s.runs.size())
                break;
            const Run &now = d.runs.at(i);
            const Run &was = s.runs.at(j);
            if ((now.attributes.inlineImage.isEmpty() && was.attributes.inlineImage.isEmpty())
                || (now == was && now.start + now.length == keep))
                break;
            keep = std::min(now.start, was.start);
        }
        documentKeep = keep;
        if (s.mayHoldImages) {
            for (const Run &r : s.runs) {
                if (r.start + r.length > keep)
                    break;
                if (!r.attributes.inlineImage.isEmpty() && !QStringView(s.text).sliced(r.start, r.length).contains(u'\n'))
                    documentKeep -= r.length - 1;
            }
            line = keep > 0 ? s.text.lastIndexOf(u'\n', keep - 1) + 1 : 0;
        } else {
            line = document->findBlock(int(keep)).position();
        }
        if (line <= same)
            return true;
        // The lines before the one holding the first change keep their paragraph formats: the paragraph
        // runs differ only from that line on (the first that differs may change length past its start).
        qsizetype i = firstEndingAfter(d.paragraphs, same);
        qsizetype j = firstEndingAfter(s.paragraphs, same);
        while (i < d.paragraphs.size() && j < s.paragraphs.size() && d.paragraphs.at(i) == s.paragraphs.at(j)) {
            ++i;
            ++j;
        }
        if (i < d.paragraphs.size() && j < s.paragraphs.size()) {
            const ParagraphRun &p = s.paragraphs.at(j);
            const ParagraphRun &q = d.paragraphs.at(i);
            if (q.start == p.start && q.style == p.style && p.start + p.length >= line && q.start + q.length >= line) {
                ++i;
                ++j;
            }
        }
        // (The later runs start after these.)
        return (i == d.paragraphs.size() || d.paragraphs.at(i).start >= line)
            && (j == s.paragraphs.size() || s.paragraphs.at(j).start >= line);
    };
    if (!settle()) {
        // Kept only as far as the two are known to agree.
        keep = same;
        settle();
    }
    if (line == 0 && keep == 0)
        return false;

    // The characters both end in, after what changed, when they are one line's end in one run of the
    // same attributes in both (a streamed text's cursor): they stay, and what changed goes in front.
    qsizetype tail = std::min({ s.runs.last().length, d.runs.last().length, s.text.size() - keep, d.text.size() - keep });
    if (tail > 0
        && (!(s.runs.last().attributes == d.runs.last().attributes) || !d.runs.last().attributes.inlineImage.isEmpty()))
        tail = 0;
    for (qsizetype k = 0; k < tail; ++k) {
        const QChar c = d.text.at(d.text.size() - 1 - k);
        if (c != s.text.at(s.text.size() - 1 - k) || c == u'\n') {
            tail = k;
            break;
        }
    }
    const QStringView removed = QStringView(s.text).sliced(keep, s.text.size() - tail - keep);

    cursor.beginEditBlock();
    cursor.setPosition(int(documentKeep));
    if (!removed.isEmpty()) {
        cursor.setPosition(document->characterCount() - 1 - int(tail), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // The changed line's paragraph may have begun, grown or ended with this text; it keeps its format
    // when it starts where nothing changed and no line after it joined it.
    if (line >= same || removed.contains(u'\n'))
        cursor.setBlockFormat(lineFormat(line));
    writeRuns(cursor, std::min(firstEndingAfter(d.runs, keep), d.runs.size() - 1), keep, d.text.size() - tail);
    cursor.endEditBlock();
    return true;
}
