// The line walk of the block parser (containers and leaves, one line at a time), the streaming prefix
// cache and the finished-text memo.
//
// The walk follows CommonMark's block rules: each line first matches the open containers (quotes and
// list items), then may open new ones, then continues or starts a leaf (paragraph, fenced or indented
// code, heading, thematic break, table). A leaf's block is appended when the leaf closes, so blocks
// come in reading order and a block once appended never changes: the state after a line is all a later
// line needs, which is what lets a growing text read on from its last complete line.
//
// Where this reading differs from CommonMark on purpose:
// - a fence opened inside a list item runs to its closing fence even through lines indented less than
//   the item ("1. ```bash", then the code and the fence at the margin): models write it so;
// - "• " is a bullet marker too, and numbered items take any numerals (Unicode numeric property);
// - a fence left open at the end with no line yet appends nothing (a streaming fence shows no empty frame);
// - a table ends at a heading, fence or thematic break line as well as at a blank line or a list or quote;
// - raw HTML and link reference definitions are text; a list item's first paragraph is the item's text;
// - a line opens at most `maxNesting` quotes and list items: markers past them are text;
// - a list's looseness is marked in a finished text only (a streaming text's items stay as they came).
#include "panel/markdown/MarkdownBlocks.h"

#include "base/text/InlineMarkdown.h"

#include <QHash>
#include <QStringBuilder>
#include <QVarLengthArray>

#include <algorithm>
#include <deque>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype finishedMemoLimit = 256;
constexpr int tabStop = 4;
// The most quotes and list items a line may open or hold: markers past it are the text of the innermost
// block (a line of thousands of markers would otherwise open as many containers, each line matching all).
constexpr qsizetype maxNesting = 32;

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A position in a line, in units and in columns (tabs stop every four columns). `partial`: the columns
// of the tab at `pos` already taken (a container's prefix can end inside a tab).
struct Cursor {
    qsizetype pos = 0;
    int col = 0;
    int partial = 0;
};

// The first unit from a cursor that is no space or tab, and the columns of blanks before it.
struct Indent {
    qsizetype nonBlank = 0;
    int columns = 0;
};

Indent indentFrom(QStringView line, Cursor c)
{
    int col = c.col;
    qsizetype pos = c.pos;
    if (c.partial > 0 && pos < line.size()) {
        const int start = c.col - c.partial;
        col = start + (tabStop - start % tabStop);
        ++pos;
    }
    for (; pos < line.size(); ++pos) {
        if (line[pos] == u' ')
            ++col;
        else if (line[pos] == u'\t')
            col += tabStop - col % tabStop;
        else
            break;
    }
    return { pos, col - c.col };
}

Cursor cursorAt(Cursor c, const Indent &at)
{
    return { at.nonBlank, c.col + at.columns, 0 };
}

// Takes up to `n` columns of blanks.
void advanceColumns(QStringView line, Cursor &c, int n)
{
    while (n > 0 && c.pos < line.size()) {
        const QChar ch = line[c.pos];
        if (ch == u' ') {
            ++c.pos;
            ++c.col;
            --n;
        } else if (ch == u'\t') {
            const int start = c.col - c.partial;
            const int left = tabStop - start % tabStop - c.partial;
            if (left <= n) {
                ++c.pos;
                c.col += left;
                c.partial = 0;
                n -= left;
            } else {
                c.col += n;
                c.partial += n;
                n = 0;
            }
        } else {
            break;
        }
    }
}

// The line from the cursor; the untaken part of a tab it stands in becomes spaces.
void appendRest(QString &out, QStringView line, Cursor c)
{
    if (c.partial > 0 && c.pos < line.size()) {
        const int start = c.col - c.partial;
        out.append(QString(tabStop - start % tabStop - c.partial, u' '));
        out.append(line.sliced(c.pos + 1));
    } else {
        out.append(line.sliced(std::min(c.pos, line.size())));
    }
}

bool isBlankFrom(QStringView t, qsizetype from)
{
    for (qsizetype i = from; i < t.size(); ++i) {
        if (!isSpaceOrTab(t[i]))
            return false;
    }
    return true;
}

bool holdsLetter(QStringView t)
{
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetter(); });
}

qsizetype runOf(QStringView t, QChar c, qsizetype from = 0)
{
    qsizetype n = from;
    while (n < t.size() && t[n] == c)
        ++n;
    return n - from;
}

// Three or more of one of "-", "*", "_", with blanks between and nothing else: a thematic break.
// Whether the rest of one line from a position is a thematic break, answered for every position after
// one backward pass over the line: the container walk asks at each marker it opens, and a line of
// markers would otherwise be read again from each of them.
struct ThematicBreakSuffixes {
    QStringView line;
    bool scanned = false;
    // Per mark ("-", "*", "_"): the last position holding something else than the mark or a blank, and
    // the position of the third mark from the end (-1 when there are fewer).
    qsizetype lastOther[3] = { -1, -1, -1 };
    qsizetype thirdLast[3] = { -1, -1, -1 };

    static int markIndex(QChar c) { return c == u'-' ? 0 : c == u'*' ? 1 : c == u'_' ? 2 : -1; }

    bool from(qsizetype pos)
    {
        const int m = pos < line.size() ? markIndex(line[pos]) : -1;
        if (m < 0)
            return false;
        if (!scanned)
            scan();
        return pos > lastOther[m] && pos <= thirdLast[m];
    }

private:
    void scan()
    {
        scanned = true;
        static constexpr char16_t marks[3] = { u'-', u'*', u'_' };
        for (int m = 0; m < 3; ++m) {
            int seen = 0;
            for (qsizetype i = line.size() - 1; i >= 0; --i) {
                const QChar c = line[i];
                if (c == marks[m]) {
                    if (++seen == 3)
                        thirdLast[m] = i;
                } else if (!isSpaceOrTab(c)) {
                    lastOther[m] = i;
                    break;
                }
            }
        }
    }
};

// A setext underline's heading level ("=" 1, "-" 2), or 0.
int setextLevel(QStringView t)
{
    if (t.isEmpty() || (t[0] != u'=' && t[0] != u'-'))
        return 0;
    return isBlankFrom(t, runOf(t, t[0])) ? (t[0] == u'=' ? 1 : 2) : 0;
}

struct AtxHeading {
    int level = 0;
    QStringView text;
};

std::optional<AtxHeading> atxHeading(QStringView t)
{
    const qsizetype n = runOf(t, u'#');
    if (n < 1 || n > 6 || (n < t.size() && !isSpaceOrTab(t[n])))
        return std::nullopt;
    QStringView text = trimWhitespace(t.sliced(n));
    // A closing run of "#" after a blank (or alone) is no part of the text.
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u'#')
        --end;
    if (end < text.size() && (end == 0 || isSpaceOrTab(text[end - 1])))
        text = trimWhitespace(text.first(end));
    return AtxHeading { int(n), text };
}

struct FenceOpening {
    QChar mark;
    int length = 0;
    QString word; ///< the info string's first word, lower case
};

std::optional<FenceOpening> fenceOpening(QStringView t)
{
    const QChar mark = t.isEmpty() ? QChar() : t[0];
    if (mark != u'`' && mark != u'~')
        return std::nullopt;
    const qsizetype n = runOf(t, mark);
    if (n < 3)
        return std::nullopt;
    const QStringView info = trimWhitespace(t.sliced(n));
    if (mark == u'`' && info.contains(u'`'))
        return std::nullopt;
    qsizetype wordEnd = 0;
    while (wordEnd < info.size() && !info[wordEnd].isSpace())
        ++wordEnd;
    return FenceOpening { mark, int(n), decodeMarkdownText(info.first(wordEnd)).toLower() };
}

struct ListMarker {
    bool ordered = false;
    qsizetype width = 0; ///< units of the marker (numerals and delimiter, or the bullet)
    bool startsAtOne = false;
};

std::optional<ListMarker> listMarker(QStringView t)
{
    if (t.isEmpty())
        return std::nullopt;
    ListMarker m;
    const QChar c = t[0];
    if (c == u'-' || c == u'+' || c == u'*' || c == u'\u2022') {
        m.width = 1;
    } else {
        const qsizetype n = numeralRunLength(t);
        if (n < 1 || n > 9 || n >= t.size() || (t[n] != u'.' && t[n] != u')'))
            return std::nullopt;
        m.ordered = true;
        m.width = n + 1;
        int value = 0;
        for (qsizetype i = 0; i < n && value >= 0; ++i) {
            const int digit = t[i].digitValue();
            value = digit < 0 ? -1 : value * 10 + digit;
        }
        m.startsAtOne = value == 1;
    }
    if (m.width < t.size() && !isSpaceOrTab(t[m.width]))
        return std::nullopt;
    return m;
}

enum class Leaf : quint8 { none, paragraph, fenced, indented, table };

struct Container {
    bool quote = false;
    bool ordered = false;
    bool pendingMarker = false; ///< an item whose block waits for its first paragraph
    bool hasContent = false; ///< an item holding a block (a blank line then continues it)
    int contentIndent = 0; ///< an item's content column, from where its line's matching starts
    QString index; ///< an ordered item's numeral as written
};

// The state of the walk between two lines, and the blocks appended since the owner took them.
struct BlockParser {
    QVarLengthArray<Container, 6> containers;
    Leaf leaf = Leaf::none;
    QString content; // paragraph: trimmed lines joined with line feeds; code: its text
    int paragraphLines = 0;
    QChar fenceMark;
    int fenceLength = 0;
    int fenceIndent = 0;
    bool fenceHasLine = false;
    QString fenceWord;
    int heldBlankLines = 0; // blank lines in indented code that count only when more code follows
    QString heldBlankText; // what they hold past the code's indentation, each after its line feed
    MarkdownTable table;
    int rawCount = 0; // blocks appended, gaps and all: the next id
    QList<TextBlock> out;
    // Where the text of the line fed last ends up: the block of `out` whose text (or, for a table, whose
    // last row) ends with the line's end, or -1; for a table, the row's last cell, or -1 when that cell
    // is beyond the header's columns (and dropped).
    bool lineInLeaf = false; // the open leaf holds the line fed last
    // The line fed last opened containers up to the nesting bound and began a paragraph after them, whose
    // kind nothing appended to the line can change (see `lineIsDecided`).
    bool lineDecided = false;
    qsizetype lineBlock = -1;
    qsizetype lineCell = -1;
    qsizetype rowCells = 0; // the cells of the table row fed last, before padding or cutting

    void feedLine(QStringView line);
    void finish()
    {
        if (leaf == Leaf::fenced && !fenceHasLine)
            leaf = Leaf::none;
        closeContainersFrom(0);
    }

private:
    [[nodiscard]] int itemsBefore(qsizetype end) const
    {
        int n = 0;
        for (qsizetype i = 0; i < end; ++i)
            n += containers[i].quote ? 0 : 1;
        return n;
    }
    [[nodiscard]] int depth() const { return itemsBefore(containers.size()); }
    [[nodiscard]] int quotesBefore(qsizetype end) const
    {
        int n = 0;
        for (qsizetype i = 0; i < end; ++i)
            n += containers[i].quote ? 1 : 0;
        return n;
    }
    // Appends a block held by the first `held` containers (all of them when negative).
    void append(TextBlock::Kind kind, int depth, qsizetype held = -1)
    {
        kind.depth = depth;
        kind.quoteLevel = kind.isGap() ? 0 : quotesBefore(held < 0 ? containers.size() : held);
        out.append(TextBlock { rawCount++, std::move(kind) });
    }
    void appendMarker(qsizetype i, QString text)
    {
        Container &k = containers[i];
        k.pendingMarker = false;
        // A task list item: its text is or begins with a box, "[ ]" or "[x]", and a blank.
        TextBlock::Kind::Task task = TextBlock::Kind::Task::none;
        if (text.size() >= 3 && text[0] == u'[' && text[2] == u']'
            && (text.size() == 3 || isSpaceOrTab(text[3]) || text[3] == u'\n')
            && (text[1] == u' ' || text[1] == u'x' || text[1] == u'X')) {
            task = text[1] == u' ' ? TextBlock::Kind::Task::open : TextBlock::Kind::Task::done;
            qsizetype from = 4;
            while (from < text.size() && isSpaceOrTab(text[from]))
                ++from;
            text.remove(0, from);
        }
        TextBlock::Kind kind
            = k.ordered ? TextBlock::Kind::numbered(k.index, std::move(text)) : TextBlock::Kind::bullet(std::move(text));
        kind.task = task;
        append(std::move(kind), itemsBefore(i), i);
    }
    void appendPendingMarkers()
    {
        for (qsizetype i = 0; i < containers.size(); ++i) {
            if (containers[i].pendingMarker)
                appendMarker(i, {});
        }
    }
    // A block starts inside the open containers.
    void beginBlock(bool keepInnermostPending = false)
    {
        for (qsizetype i = 0; i < containers.size(); ++i) {
            Container &k = containers[i];
            k.hasContent = true;
            if (k.pendingMarker && !(keepInnermostPending && i + 1 == containers.size()))
                appendMarker(i, {});
        }
    }
    void closeLeaf();
    void closeContainersFrom(qsizetype n)
    {
        closeLeaf();
        while (containers.size() > n) {
            if (containers.last().pendingMarker)
                appendMarker(containers.size() - 1, {});
            containers.removeLast();
        }
    }
    void appendParagraphLine(QStringView t)
    {
        lineInLeaf = true;
        if (paragraphLines++ > 0)
            content += u'\n';
        content += trimWhitespace(t);
    }
    void fencedLine(QStringView line, Cursor c);
    void tableRow(QStringView t)
    {
        QStringList cells = parseTableRow(t);
        lineInLeaf = true;
        rowCells = cells.size();
        cells.resize(table.headers.size());
        table.rows.append(std::move(cells));
    }
};

void BlockParser::closeLeaf()
{
    const int d = depth();
    const qsizetype leafBlock = out.size();
    const bool holdsLine = lineInLeaf;
    switch (leaf) {
    case Leaf::none:
        return;
    case Leaf::paragraph:
        if (!containers.isEmpty() && containers.last().pendingMarker)
            appendMarker(containers.size() - 1, std::move(content));
        else if (!containers.isEmpty() && containers.last().quote)
            append(TextBlock::Kind::quote(std::move(content)), d);
        else
            append(TextBlock::Kind::paragraph(std::move(content)), d);
        break;
    case Leaf::fenced:
        append(makeCodeBlockFromText(fenceWord, std::move(content)), d);
        break;
    case Leaf::indented:
        append(TextBlock::Kind::code(std::nullopt, std::move(content)), d);
        if (heldBlankLines > 0)
            append(TextBlock::Kind::gap(), 0);
        break;
    case Leaf::table:
        append(TextBlock::Kind::makeTable(std::move(table)), d);
        break;
    }
    if (holdsLine) {
        lineBlock = leafBlock;
        lineCell = leaf != Leaf::table ? -1 : rowCells <= out.at(leafBlock).kind.table().headers.size() ? rowCells - 1 : -1;
    }
    lineInLeaf = false;
    leaf = Leaf::none;
    content = QString();
    table = {};
    paragraphLines = 0;
    heldBlankLines = 0;
    heldBlankText = QString();
    fenceHasLine = false;
}

void BlockParser::fencedLine(QStringView line, Cursor c)
{
    const Indent at = indentFrom(line, c);
    const QStringView t = line.sliced(at.nonBlank);
    if (at.columns <= 3 && runOf(t, fenceMark) >= fenceLength && isBlankFrom(t, runOf(t, fenceMark))) {
        closeLeaf();
        return;
    }
    advanceColumns(line, c, fenceIndent);
    if (fenceHasLine)
        content += u'\n';
    appendRest(content, line, c);
    fenceHasLine = true;
    lineInLeaf = true;
}

void BlockParser::feedLine(QStringView line)
{
    lineInLeaf = false;
    lineDecided = false;
    lineBlock = -1;
    // The open containers this line continues.
    Cursor c;
    qsizetype matched = 0;
    for (; matched < containers.size(); ++matched) {
        const Container &k = containers[matched];
        const Indent at = indentFrom(line, c);
        const bool blank = at.nonBlank == line.size();
        if (k.quote) {
            if (blank || at.columns > 3 || line[at.nonBlank] != u'>')
                break;
            c = cursorAt(c, at);
            ++c.pos;
            ++c.col;
            if (c.pos < line.size() && isSpaceOrTab(line[c.pos]))
                advanceColumns(line, c, 1);
        } else if (blank) {
            if (!k.hasContent)
                break;
        } else if (at.columns >= k.contentIndent) {
            advanceColumns(line, c, k.contentIndent);
        } else {
            break;
        }
    }
    const bool allMatched = matched == containers.size();

    // Code goes on, whatever the line holds.
    if (leaf == Leaf::fenced && allMatched) {
        fencedLine(line, c);
        return;
    }
    if (leaf == Leaf::fenced && indentFrom(line, c).nonBlank < line.size()) {
        // A fence in a list item takes the lines indented less than the item up to its closing fence.
        bool onlyItems = true;
        int indent = 0;
        for (qsizetype i = matched; i < containers.size() && onlyItems; ++i) {
            onlyItems = !containers[i].quote;
            indent += containers[i].contentIndent;
        }
        if (onlyItems) {
            Cursor lazy = c;
            advanceColumns(line, lazy, indent);
            fencedLine(line, lazy);
            return;
        }
    }
    if (leaf == Leaf::indented && allMatched) {
        const Indent at = indentFrom(line, c);
        if (at.nonBlank == line.size()) {
            ++heldBlankLines;
            heldBlankText += u'\n';
            advanceColumns(line, c, 4);
            appendRest(heldBlankText, line, c);
            return;
        }
        if (at.columns >= 4) {
            content += heldBlankText;
            heldBlankLines = 0;
            heldBlankText.clear();
            content += u'\n';
            advanceColumns(line, c, 4);
            appendRest(content, line, c);
            lineInLeaf = true;
            return;
        }
        closeLeaf();
    }

    // New containers.
    bool openedNew = false;
    bool stoppedAtBound = false;
    ThematicBreakSuffixes breaks { line };
    auto paragraphMayGoOn = [&] { return !openedNew && allMatched && leaf == Leaf::paragraph; };
    for (;;) {
        const Indent at = indentFrom(line, c);
        if (at.nonBlank == line.size() || at.columns >= 4)
            break;
        if (containers.size() >= maxNesting) {
            stoppedAtBound = openedNew;
            break;
        }
        const QStringView t = line.sliced(at.nonBlank);
        if (t[0] == u'>') {
            closeContainersFrom(matched);
            beginBlock();
            containers.append(Container { .quote = true });
            matched = containers.size();
            openedNew = true;
            c = cursorAt(c, at);
            ++c.pos;
            ++c.col;
            if (c.pos < line.size() && isSpaceOrTab(line[c.pos]))
                advanceColumns(line, c, 1);
            continue;
        }
        if ((paragraphMayGoOn() && setextLevel(t) > 0) || breaks.from(at.nonBlank))
            break;
        const std::optional<ListMarker> marker = listMarker(t);
        if (!marker)
            break;
        Cursor after { at.nonBlank + marker->width, c.col + at.columns + int(marker->width), 0 };
        const Indent gap = indentFrom(line, after);
        const bool restBlank = gap.nonBlank == line.size();
        // A list that would break into a paragraph starts at one and holds something.
        if (paragraphMayGoOn() && (restBlank || (marker->ordered && !marker->startsAtOne)))
            break;
        closeContainersFrom(matched);
        beginBlock();
        Container item;
        item.ordered = marker->ordered;
        item.pendingMarker = true;
        if (marker->ordered)
            item.index = t.first(marker->width - 1).toString();
        if (restBlank || gap.columns >= 5) {
            item.contentIndent = at.columns + int(marker->width) + 1;
            if (restBlank)
                after.pos = line.size();
            else
                advanceColumns(line, after, 1);
            c = after;
        } else {
            item.contentIndent = at.columns + int(marker->width) + gap.columns;
            c = cursorAt(after, gap);
        }
        containers.append(item);
        matched = containers.size();
        openedNew = true;
    }

    // The leaf.
    const Indent at = indentFrom(line, c);
    if (at.nonBlank == line.size()) {
        if (openedNew)
            return; // a marker with nothing after it yet
        closeContainersFrom(matched);
        if (rawCount > 0)
            append(TextBlock::Kind::gap(), 0);
        return;
    }
    const QStringView t = line.sliced(at.nonBlank);
    const bool lazyOrGoingOn = !openedNew && leaf == Leaf::paragraph;
    const bool tableGoesOn = !openedNew && allMatched && leaf == Leaf::table;
    if (paragraphMayGoOn() && at.columns <= 3) {
        if (const int level = setextLevel(t)) {
            beginBlock();
            append(TextBlock::Kind::heading(level, std::move(content)), depth());
            content = QString();
            paragraphLines = 0;
            leaf = Leaf::none;
            return;
        }
        // A delimiter row under a header row of as many cells.
        QStringList headers = paragraphLines == 1 && isTableSeparatorRow(t) ? parseTableRow(content) : QStringList();
        if (!headers.isEmpty() && headers.size() == parseTableRow(t).size()) {
            beginBlock();
            table = {};
            table.headers = std::move(headers);
            table.alignments = tableAlignments(t);
            content = QString();
            paragraphLines = 0;
            leaf = Leaf::table;
            return;
        }
    }
    if (at.columns >= 4) {
        if (lazyOrGoingOn) {
            appendParagraphLine(t);
        } else if (tableGoesOn) {
            tableRow(t);
        } else {
            closeContainersFrom(matched);
            beginBlock();
            advanceColumns(line, c, 4);
            content = QString();
            appendRest(content, line, c);
            leaf = Leaf::indented;
            lineInLeaf = true;
        }
        return;
    }
    if (const auto heading = atxHeading(t)) {
        closeContainersFrom(matched);
        beginBlock();
        append(TextBlock::Kind::heading(heading->level, heading->text.toString()), depth());
        lineBlock = out.size() - 1;
        lineCell = -1;
        return;
    }
    if (auto fence = fenceOpening(t)) {
        closeContainersFrom(matched);
        beginBlock();
        leaf = Leaf::fenced;
        fenceMark = fence->mark;
        fenceLength = fence->length;
        fenceIndent = at.columns;
        fenceWord = std::move(fence->word);
        fenceHasLine = false;
        content = QString();
        return;
    }
    if (breaks.from(at.nonBlank)) {
        closeContainersFrom(matched);
        beginBlock();
        append(TextBlock::Kind::rule(), depth());
        return;
    }
    if (lazyOrGoingOn) {
        appendParagraphLine(t);
        return;
    }
    if (tableGoesOn) {
        tableRow(t);
        return;
    }
    closeContainersFrom(matched);
    beginBlock(true);
    leaf = Leaf::paragraph;
    content = QString();
    paragraphLines = 0;
    appendParagraphLine(t);
    // (A run of two backticks or tildes could still become a fence.)
    lineDecided = stoppedAtBound && t[0] != u'`' && t[0] != u'~';
}

// Appends `blocks` to `store` (runs of gaps become their first gap).
void settle(TextBlockStore &store, QList<TextBlock> &blocks)
{
    for (TextBlock &b : blocks) {
        if (!b.kind.isGap() || store.empty() || !store.back().kind.isGap())
            store.push_back(std::move(b));
    }
    blocks.clear();
}

QString normalisedLineEnds(QString text)
{
    if (text.contains(u'\r'))
        text.replace(u"\r\n"_s, u"\n"_s);
    return text;
}

// Feeds the lines of `part` before its last line feed; `rawLines`: each line may end with the carriage
// return of a CRLF pair, which is dropped. Gives where the last line starts.
qsizetype feedCompleteLines(BlockParser &parser, QStringView part, bool rawLines)
{
    qsizetype start = 0;
    for (qsizetype i = part.indexOf(u'\n'); i >= 0; i = part.indexOf(u'\n', start)) {
        QStringView line = part.sliced(start, i - start);
        if (rawLines && line.endsWith(u'\r'))
            line.chop(1);
        parser.feedLine(line);
        start = i + 1;
    }
    return start;
}

// The last result of a block stream while characters appended to its last line only lengthen the
// text of one block of it. That holds once the line holds a letter (or is a fence's or a table's line,
// see `lineIsDecided`): every decision of the line walk (containers, the kind of leaf, a closing fence,
// a setext underline, a thematic break, a table's delimiter row) is then taken by the characters before
// it or ruled out by it, and the streaming cursor
// at the end keeps the trimming and a heading's closing "#" run away from the appended ones.
struct GrowingLine {
    bool valid = false;
    qsizetype storeCount = 0;
    /// The last result: `storeCount` settled blocks, then its own tail (held by it alone while the
    /// owner of the results let go of them, so that the line's block grows in place).
    TextBlockList result;
    qsizetype block = -1; ///< the block of the result's tail that the line's end is in
    qsizetype cell = -1; ///< a table's: the last row's cell that holds it, or -1 when that cell is dropped
};

} // namespace

// A growing text read up to its last complete line: the walk's state there and the blocks that closed
// before it, settled in a shared store that later results extend.
struct MarkdownStreamState {
    bool valid = false;
    QString source; // the global cache's prefix: normalised text up to its last complete line
    qsizetype consumed = 0; // a block stream's: units of its text read as complete lines
    BlockParser parser;
    std::shared_ptr<TextBlockStore> store = std::make_shared<TextBlockStore>();
    GrowingLine growing; // a block stream's
};

namespace {

// What an open cell of a growing table row holds before the streaming cursor: its text after its
// leading blanks, or nothing when it is blank (the walk trims it to the cursor's mark alone).
QStringView openCellText(const QString &cell)
{
    return cell.size() > streamingCursor.size() ? QStringView(cell).chopped(streamingCursor.size()) : QStringView();
}

// Whether `cell`, the last cell of a table row walked with the cursor after it, is an open cell that
// can grow: its text (or nothing, when it is blank) followed by the cursor.
bool isGrowableOpenCell(const QString &cell)
{
    return cell.size() > streamingCursor.size() ? endsWithStreamingCursor(cell)
                                                : QStringView(cell) == streamingCursor.sliced(1);
}

// Whether every decision of the line walk on the streaming last line `line`, read after the state
// `before`, is taken by the characters it holds, so that characters appended to it only lengthen its
// block's text (see `GrowingLine`). A letter takes them all. At the margin, with no container open:
// a line in a fence opened at the margin is code until its line feed, whatever it holds (the cursor
// after it keeps it from closing the fence), and a line that begins with a bar goes on with a table.
bool lineIsDecided(const BlockParser &before, QStringView line)
{
    if (holdsLetter(line))
        return true;
    if (!before.containers.isEmpty())
        return false;
    if (before.leaf == Leaf::fenced)
        return before.fenceIndent == 0;
    return before.leaf == Leaf::table && line.startsWith(u'|');
}

// The blocks of the settled state followed by `lastLine` (and the cursor when streaming).
// `fallbackText` gives the text to show when nothing makes a block. `growing`, when given, receives the
// result and where the line's end is in it, when appending to the line only lengthens that (see
// `GrowingLine`), and is made invalid otherwise.
template <typename FallbackText>
TextBlockList stepResult(const MarkdownStreamState &state, QStringView lastLine, bool isStreaming,
    FallbackText fallbackText, GrowingLine *growing = nullptr)
{
    BlockParser parser = state.parser;
    if (isStreaming) {
        // The line with the cursor, in storage kept from step to step (the walk copies what it keeps).
        thread_local QString line;
        line.truncate(0);
        line.append(lastLine);
        line.append(streamingCursor);
        parser.feedLine(line);
        if (line.capacity() > 16384)
            line = QString();
    } else if (!lastLine.isEmpty() || (parser.leaf == Leaf::fenced && !parser.fenceHasLine)) {
        // The empty line after a final line feed is no line (a fence left open keeps no empty last line;
        // one still without a line shows as an empty block).
        parser.feedLine(lastLine);
    }
    parser.finish();
    const TextBlockStore &store = *state.store;
    qsizetype storeCount = qsizetype(store.size());
    QList<TextBlock> tail;
    tail.reserve(parser.out.size());
    qsizetype lineBlock = -1;
    for (qsizetype i = 0; i < parser.out.size(); ++i) {
        TextBlock &b = parser.out[i];
        const bool lastIsGap = tail.isEmpty() ? storeCount > 0 && store.back().kind.isGap() : tail.last().kind.isGap();
        if (i == parser.lineBlock)
            lineBlock = tail.size();
        if (!b.kind.isGap() || !lastIsGap)
            tail.append(std::move(b));
    }
    while (!tail.isEmpty() && tail.last().kind.isGap())
        tail.removeLast();
    if (tail.isEmpty()) {
        while (storeCount > 0 && store[size_t(storeCount - 1)].kind.isGap())
            --storeCount;
    }
    if (storeCount == 0 && tail.isEmpty())
        return TextBlockList(QList<TextBlock> { TextBlock { 0, TextBlock::Kind::paragraph(fallbackText()) } });
    if (growing) {
        *growing = {};
        // (A table row whose line holds a backslash is read again: an escaped bar splits no cell.)
        if (isStreaming && lineBlock >= 0 && lineBlock < tail.size()
            && (parser.lineDecided || lineIsDecided(state.parser, lastLine))
            && !(tail.at(lineBlock).kind.kind == TextBlock::Kind::Case::table && lastLine.contains(u'\\'))) {
            const TextBlock::Kind &k = tail.at(lineBlock).kind;
            const bool isTable = k.kind == TextBlock::Kind::Case::table;
            const qsizetype cell = isTable ? parser.lineCell : -1;
            // An item's text that may still turn into a task box ("[", "[x"), or a box with nothing after
            // it yet (a letter would make it text), is read again.
            const bool isItem = k.kind == TextBlock::Kind::Case::bullet || k.kind == TextBlock::Kind::Case::numbered;
            const bool boxUndecided = isItem
                && (k.task != TextBlock::Kind::Task::none ? k.text.size() <= streamingCursor.size()
                                                          : k.text.startsWith(u'[') && k.text.size() <= 2 + streamingCursor.size());
            // The text that grows ends with the cursor and has more before it than blanks; a table
            // row's open cell may also be blank (a dropped cell grows nothing).
            const QString *grows = !isTable ? &k.text
                : cell >= 0 && !k.table().rows.isEmpty() && cell < k.table().rows.last().size()
                ? &k.table().rows.last().at(cell)
                : nullptr;
            if (boxUndecided) {
                // (read again at the next step)
            } else if ((isTable && cell < 0) || (isTable && grows && isGrowableOpenCell(*grows))
                || (grows && grows->size() > streamingCursor.size() && endsWithStreamingCursor(*grows)))
                *growing = GrowingLine { true, storeCount, TextBlockList(state.store, storeCount, std::move(tail)),
                    lineBlock, cell };
        }
        if (growing->valid)
            return growing->result;
    }
    return TextBlockList(state.store, storeCount, std::move(tail));
}

// Puts `more` (not a part of `text`) in front of the streaming cursor `text` ends with, in place while
// the string has room at its end.
void insertBeforeCursor(QString &text, QStringView more)
{
    const qsizetype n = text.size();
    const qsizetype cursor = streamingCursor.size();
    text.resize(n + more.size());
    QChar *d = text.data();
    std::copy_backward(d + n - cursor, d + n, d + n + more.size());
    std::copy_n(more.data(), more.size(), d + n - cursor);
}

// `text` with `more` put in front of the streaming cursor it ends with, made in one allocation.
QString lengthenedBeforeCursor(const QString &text, QStringView more)
{
    const qsizetype kept = text.size() - streamingCursor.size();
    QString out(text.size() + more.size(), Qt::Uninitialized);
    QChar *to = out.data();
    std::copy_n(text.constData(), kept, to);
    std::copy_n(more.data(), more.size(), to + kept);
    std::copy_n(streamingCursor.data(), streamingCursor.size(), to + kept + more.size());
    return out;
}

// The last row of a growing table lengthened by `more`, which holds a bar: the open cell (its text after
// its leading blanks, then the streaming cursor) closes at the first bar, each bar begins a cell, and
// the last one is open, as the row's split and trimmed cells read with the cursor after it. Cells
// past the header's columns are dropped. Gives the open cell's index, or -1 when it is dropped.
qsizetype growTableRow(QStringList &row, qsizetype cell, QStringView more)
{
    qsizetype bar = more.indexOf(u'|');
    // The open cell starts with a character that is no blank (only its end is trimmed), or it is blank
    // and trimmed to nothing.
    row[cell] = trimWhitespace(QString(openCellText(row.at(cell)) % more.first(bar))).toString();
    qsizetype from = bar + 1;
    for (bar = more.indexOf(u'|', from); bar >= 0; bar = more.indexOf(u'|', from)) {
        if (++cell < row.size())
            row[cell] = trimWhitespace(more.sliced(from, bar - from)).toString();
        from = bar + 1;
    }
    if (++cell >= row.size())
        return -1;
    row[cell] = trimWhitespace(QString(more.sliced(from) % streamingCursor)).toString();
    return cell;
}

// Lengthens the growing line's block by `more`, which holds no line break (nor, in a table row, a
// backslash, which would join cells). `lengthened`: the block's text (or its last row) changed.
// `checked`: `lengthensLine` found `more` to lengthen the line already.
bool growLine(GrowingLine &g, QStringView more, bool &lengthened, bool checked = false)
{
    lengthened = false;
    const TextBlock::Kind &shown = g.result.tailAt(g.block).kind;
    const bool isTable = shown.kind == TextBlock::Kind::Case::table;
    bool bar = false;
    if (checked) {
        bar = isTable && more.contains(u'|');
    } else {
        for (const QChar c : more) {
            if (c == u'\n' || c == u'\r' || (isTable && c == u'\\'))
                return false;
            bar = bar || c == u'|';
        }
    }
    if (more.isEmpty() || (isTable && g.cell < 0))
        return true;
    lengthened = true;
    if (isTable) {
        // In place when nothing else holds the row's table (the owner of the results let go of them
        // first); in a copy otherwise.
        MarkdownTable *alone = g.result.tailBlockToChange(g.block).kind.tableHeldAlone();
        std::optional<MarkdownTable> copy;
        MarkdownTable &table = alone ? *alone : copy.emplace(shown.table());
        QString &cell = table.rows.last()[g.cell];
        if (!bar && cell.size() <= streamingCursor.size()) {
            // A blank open cell: the walk trims what follows the bar from its start (blanks leave it so).
            const QString withCursor = more % streamingCursor;
            const QStringView grown = trimWhitespace(withCursor);
            if (grown.size() <= streamingCursor.size()) {
                lengthened = false;
                return true;
            }
            cell = grown.toString();
        } else if (!bar) {
            if (alone)
                insertBeforeCursor(cell, more);
            else
                cell = lengthenedBeforeCursor(cell, more);
        } else {
            g.cell = growTableRow(table.rows.last(), g.cell, more);
        }
        if (copy) {
            TextBlock::Kind kind = TextBlock::Kind::makeTable(std::move(*copy));
            kind.depth = shown.depth;
            g.result.tailBlockToChange(g.block).kind = std::move(kind);
        }
    } else {
        // In place when nothing else holds the tail or the text (the owner of the results let go of
        // them first); a copy otherwise.
        insertBeforeCursor(g.result.tailBlockToChange(g.block).kind.text, more);
    }
    return true;
}

// Whether `more` would only lengthen the growing line's block (see growLine): not when it holds a
// line break, nor when it is blanks after a table row's blank open cell (which stays blank).
bool lengthensLine(const GrowingLine &g, QStringView more)
{
    if (!g.valid || more.isEmpty())
        return false;
    const TextBlock::Kind &k = g.result.tailAt(g.block).kind;
    const bool isTable = k.kind == TextBlock::Kind::Case::table;
    if (isTable && g.cell < 0)
        return false;
    if (std::any_of(more.begin(), more.end(),
            [&](QChar c) { return c == u'\n' || c == u'\r' || (isTable && c == u'\\'); }))
        return false;
    return !isTable || k.table().rows.last().at(g.cell).size() > streamingCursor.size() || more.contains(u'|')
        || !trimWhitespace(more).isEmpty();
}

MarkdownStreamState &streamingBlocksCache()
{
    static MarkdownStreamState cache;
    return cache;
}

struct FinishedBlocksMemo {
    QHash<QString, TextBlockList> blocks;
    std::deque<QString> order; // oldest first
};

FinishedBlocksMemo &finishedBlocksMemo()
{
    static FinishedBlocksMemo memo;
    return memo;
}

QString withCursor(const QString &text, bool isStreaming)
{
    return isStreaming ? QString(text % streamingCursor) : text;
}

// The text shown when nothing makes a block: the text itself, or nothing when it holds only quote
// markers (empty quotes draw nothing).
QString fallbackParagraph(const QString &text)
{
    const bool onlyQuoteMarkers = text.contains(u'>')
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'>' || isSpaceOrTab(c) || c == u'\n'; });
    return onlyQuoteMarkers ? QString() : text;
}

// Marks the items of loose lists in a finished text's blocks: lists in which a blank line separates two
// items, or two blocks inside one item (a blank line at a list's end counts for none).
TextBlockList withLooseLists(const TextBlockList &blocks)
{
    using C = TextBlock::Kind::Case;
    const auto isItem = [](const TextBlock::Kind &k) { return k.kind == C::bullet || k.kind == C::numbered; };
    if (std::none_of(blocks.begin(), blocks.end(), [](const TextBlock &b) { return b.kind.isGap(); })
        || std::none_of(blocks.begin(), blocks.end(), [&](const TextBlock &b) { return isItem(b.kind); }))
        return blocks;
    QList<TextBlock> out = blocks.toList();
    struct OpenList {
        bool ordered = false;
        bool loose = false;
        QList<qsizetype> items;
    };
    std::vector<OpenList> open; // by item level: the list whose items have that depth
    const auto closeFrom = [&](size_t level) {
        while (open.size() > level) {
            if (open.back().loose) {
                for (const qsizetype i : std::as_const(open.back().items))
                    out[i].kind.loose = true;
            }
            open.pop_back();
        }
    };
    bool blankBefore = false;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const TextBlock::Kind &k = out.at(i).kind;
        if (k.isGap()) {
            blankBefore = true;
            continue;
        }
        const size_t depth = size_t(std::max(0, k.depth));
        if (isItem(k)) {
            closeFrom(depth + 1);
            if (open.size() == depth + 1 && open.back().ordered != (k.kind == C::numbered))
                closeFrom(depth);
            if (blankBefore && open.size() == depth + 1)
                open[depth].loose = true; // a blank line between two items
            else if (blankBefore && depth > 0 && open.size() == depth)
                open[depth - 1].loose = true; // a blank line before a sublist inside an item
            if (open.size() < depth + 1) {
                open.resize(depth + 1);
                open.back().ordered = k.kind == C::numbered;
            }
            open.back().items.append(i);
        } else {
            closeFrom(depth);
            if (blankBefore && depth > 0 && open.size() == depth)
                open[depth - 1].loose = true; // a blank line between two blocks of an item
        }
        blankBefore = false;
    }
    closeFrom(0);
    return TextBlockList(std::move(out));
}

} // namespace

TextBlockList parseMarkdownBlocks(const QString &text, bool isStreaming)
{
    const QString normalised = normalisedLineEnds(text);
    if (!isStreaming) {
        MarkdownStreamState state;
        const qsizetype last = feedCompleteLines(state.parser, normalised, false);
        return withLooseLists(
            stepResult(state, QStringView(normalised).sliced(last), false, [&] { return fallbackParagraph(normalised); }));
    }
    // A text that starts with the cached prefix reads on from its state; any other starts afresh.
    MarkdownStreamState &cache = streamingBlocksCache();
    if (!cache.valid || !QStringView(normalised).startsWith(cache.source)) {
        cache = MarkdownStreamState {};
        cache.valid = true;
    }
    const QStringView rest = QStringView(normalised).sliced(cache.source.size());
    const qsizetype last = feedCompleteLines(cache.parser, rest, false);
    if (last > 0) {
        cache.source.append(rest.first(last));
        settle(*cache.store, cache.parser.out);
    }
    return stepResult(cache, rest.sliced(last), true, [&] { return fallbackParagraph(withCursor(normalised, true)); });
}

MarkdownBlockStream::MarkdownBlockStream()
    : m_state(std::make_unique<MarkdownStreamState>())
{
}

MarkdownBlockStream::~MarkdownBlockStream() = default;

TextBlockList MarkdownBlockStream::append(QStringView more)
{
    return step(more);
}

const TextBlockList &MarkdownBlockStream::lengthen(QStringView more)
{
    Q_ASSERT(lengthensBlock(more) >= 0);
    appendToText(more);
    m_lengthenedBlock = -1;
    GrowingLine &g = m_state->growing;
    bool lengthened = false;
    growLine(g, more, lengthened, true);
    if (lengthened)
        m_lengthenedBlock = g.storeCount + g.block;
    return g.result;
}

void MarkdownBlockStream::appendToText(QStringView more)
{
    // (Grown and copied into: cheaper than a general append for the few characters of a step.)
    const qsizetype had = m_text.size();
    if (!more.isEmpty() && (more.data() < m_text.constData() || more.data() >= m_text.constData() + had)) {
        m_text.resize(had + more.size());
        std::copy_n(more.data(), more.size(), m_text.data() + had);
    } else {
        m_text.append(more);
    }
}

TextBlockList MarkdownBlockStream::step(QStringView more)
{
    appendToText(more);
    MarkdownStreamState &state = *m_state;
    m_lengthenedBlock = -1;
    // Characters that only lengthen the last line's block are put into the last result.
    bool lengthened = false;
    if (state.growing.valid && growLine(state.growing, more, lengthened)) {
        if (lengthened)
            m_lengthenedBlock = state.growing.storeCount + state.growing.block;
        return state.growing.result;
    }
    const QStringView rest = QStringView(m_text).sliced(state.consumed);
    // Only the lines completed by `more` are new: the search for a line feed starts in it.
    if (std::find(more.begin(), more.end(), u'\n') != more.end()) {
        const qsizetype last = feedCompleteLines(state.parser, rest, true);
        state.consumed += last;
        settle(*state.store, state.parser.out);
    }
    return stepResult(state, QStringView(m_text).sliced(state.consumed), true,
        [&] { return fallbackParagraph(withCursor(normalisedLineEnds(m_text), true)); }, &state.growing);
}

qsizetype MarkdownBlockStream::lengthensBlock(QStringView more) const
{
    const GrowingLine &g = m_state->growing;
    return lengthensLine(g, more) ? g.storeCount + g.block : -1;
}

void MarkdownBlockStream::clear()
{
    m_text.clear();
    m_lengthenedBlock = -1;
    *m_state = {};
}

TextBlockList markdownBlocks(const QString &text, bool isStreaming)
{
    if (isStreaming)
        return parseMarkdownBlocks(text, true);
    FinishedBlocksMemo &memo = finishedBlocksMemo();
    if (const auto it = memo.blocks.constFind(text); it != memo.blocks.constEnd())
        return *it;
    TextBlockList blocks = parseMarkdownBlocks(text, false);
    memo.blocks.insert(text, blocks);
    memo.order.push_back(text);
    if (qsizetype(memo.order.size()) > finishedMemoLimit) {
        memo.blocks.remove(memo.order.front());
        memo.order.pop_front();
    }
    return blocks;
}

namespace MarkdownBlockCaches {

void reset()
{
    streamingBlocksCache() = {};
    finishedBlocksMemo() = {};
}

qsizetype finishedMemoCount()
{
    return finishedBlocksMemo().blocks.size();
}

qsizetype streamingPrefixLength()
{
    const auto &c = streamingBlocksCache();
    return c.valid ? c.source.size() : 0;
}

} // namespace MarkdownBlockCaches
