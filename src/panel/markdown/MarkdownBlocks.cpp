// The line walk of the block parser, the streaming prefix cache and the finished-text memo.
#include "panel/markdown/MarkdownBlocks.h"

#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <deque>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype finishedMemoLimit = 256;

// The blocks parsed from the start of a streaming text up to a line start where no block is open.
// The prefix is normalised text; it grows in place as the cut moves on. The settled blocks are kept with runs
// of gaps already collapsed, which is what the post-pass would make of them; `rawCount` is the length of
// the uncollapsed list, which numbers the blocks that follow.
} // namespace

// Where the next step of a growing text can resume the line walk: a line start in the text after the
// prefix, with what was open there (the lines of an open paragraph or fence, as offsets into that text)
// and the blocks the walk had appended after the prefix, uncollapsed.
struct MarkdownResumePoint {
    qsizetype offset = 0;
    bool insideCode = false;
    QString fenceWord;
    QList<std::pair<qsizetype, qsizetype>> codeLines;
    QList<std::pair<qsizetype, qsizetype>> paragraph;
    QList<TextBlock> fresh;
    std::optional<MarkdownTable> table; ///< a table open here, whose body rows go on at this line
};

// How the last line of a streaming text was read: as a line of open code, or as a prose line of a
// shape; either way its block is the last one and ends with the line and the cursor.
struct LastLineReading {
    bool code = false;
    bool tableRow = false; ///< the last row of the table that is the last block
    std::optional<ProseLineShape> prose;
    [[nodiscard]] bool isKnown() const { return code || tableRow || prose; }
};

struct MarkdownStreamState {
    bool valid = false;
    QString source; // the prefix
    bool sourceHasCarriageReturn = false;
    std::shared_ptr<TextBlockStore> store;
    qsizetype storeCount = 0;
    int rawCount = 0;
    std::optional<MarkdownResumePoint> resume;
    // The result of the last step (a block stream's own), for a step that only lengthens the last line.
    TextBlockList last;
    qsizetype lastTextSize = -1;
    qsizetype lastLineStart = 0;
    LastLineReading lastLine;
};

namespace {

using StreamingBlocksCache = MarkdownStreamState;

StreamingBlocksCache &streamingBlocksCache()
{
    static StreamingBlocksCache cache;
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

struct LineWalk {
    int rawBase = 0; // blocks before the parsed part (reused from the cache)
    QList<TextBlock> fresh; // blocks appended by this walk, uncollapsed
    std::optional<std::pair<qsizetype, qsizetype>> snapshot; // offset of the next line in the part, fresh count
    // The last line start the next step may resume at, with the fresh count there.
    std::optional<MarkdownResumePoint> resume;
    qsizetype resumeFreshCount = 0;
    // How the last line was read, when it made the last block alone or as that block's last line:
    // a line of open code, or a prose line of this shape.
    bool lastLineIsCode = false;
    bool lastLineIsTableRow = false;
    std::optional<ProseLineShape> lastLine;

    void append(TextBlock::Kind kind) { fresh.append(TextBlock { rawBase + int(fresh.size()), std::move(kind) }); }
    [[nodiscard]] bool workingListEmpty() const { return rawBase == 0 && fresh.isEmpty(); }
};

void flushParagraphLines(QList<QStringView> &buffer, LineWalk &walk)
{
    QString joined;
    qsizetype length = 0;
    for (QStringView line : std::as_const(buffer))
        length += line.size() + 1;
    joined.reserve(length);
    for (QStringView line : std::as_const(buffer)) {
        const QStringView t = trimWhitespace(line);
        if (t.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += u'\n';
        joined += t;
    }
    buffer.clear();
    if (!joined.isEmpty())
        walk.append(TextBlock::Kind::paragraph(std::move(joined)));
}

QList<QStringView> splitLines(QStringView part);

QList<std::pair<qsizetype, qsizetype>> offsetsIn(QStringView part, const QList<QStringView> &views)
{
    QList<std::pair<qsizetype, qsizetype>> out;
    out.reserve(views.size());
    for (QStringView v : views)
        out.append({ qsizetype(v.data() - part.data()), v.size() });
    return out;
}

QList<QStringView> viewsIn(QStringView part, const QList<std::pair<qsizetype, qsizetype>> &offsets)
{
    QList<QStringView> out;
    out.reserve(offsets.size());
    for (const auto &[offset, length] : offsets)
        out.append(part.sliced(offset, length));
    return out;
}

// Walks the lines of `part` from `from` (a line start; 0, or a resume point's offset with its state).
// `recordResume`: note where the next step of a growing text may resume.
void walkLines(QStringView part, const MarkdownResumePoint *from, bool isStreaming, bool recordResume, LineWalk &walk)
{
    bool insideCode = from && from->insideCode;
    QString fenceWord = from ? from->fenceWord : QString();
    QList<QStringView> codeLines = from ? viewsIn(part, from->codeLines) : QList<QStringView>();
    QList<QStringView> paragraph = from ? viewsIn(part, from->paragraph) : QList<QStringView>();
    const QList<QStringView> lines = splitLines(part.sliced(from ? from->offset : 0));
    auto codeBlock = [&] {
        qsizetype length = 0;
        for (QStringView l : std::as_const(codeLines))
            length += l.size() + 1;
        QString text;
        text.reserve(length);
        for (qsizetype k = 0; k < codeLines.size(); ++k) {
            if (k > 0)
                text += u'\n';
            text += codeLines[k];
        }
        return makeCodeBlockFromText(fenceWord, std::move(text));
    };

    // A table's header and rows read the same whatever follows them, as each row does: a step can resume
    // at its last row, with the rows before it (and another row is drawn from one line, not the table).
    auto recordTableResume = [&](const MarkdownTable &table, qsizetype lastRow) {
        MarkdownTable before = table;
        before.rows.removeLast();
        walk.resume = MarkdownResumePoint { qsizetype(lines[lastRow].data() - part.data()), false, {}, {}, {}, {},
            std::move(before) };
        walk.resumeFreshCount = walk.fresh.size();
    };
    qsizetype i = 0;
    if (from && from->table) {
        MarkdownTable table = *from->table;
        i = appendTableRows(table, 0, lines);
        if (recordResume && i > 1)
            recordTableResume(table, i - 1);
        walk.append(TextBlock::Kind::makeTable(std::move(table)));
        walk.lastLineIsTableRow = i == lines.size();
    }
    while (i < lines.size()) {
        // No block is open here and the lines before were read without looking at an unfinished line
        // (a table's header and rows look two lines ahead): the text up to here reads the same
        // whatever follows, so a stream can resume at this line.
        const qsizetype lineStart = lines[i].data() - part.data();
        if (isStreaming && i > 0 && !insideCode && paragraph.isEmpty() && i + 2 < lines.size())
            walk.snapshot = std::pair { lineStart, walk.fresh.size() };
        // The same holds with a block open, which the next step carries on; a line without "|" before
        // this one also means that nothing before looked further (no table header, separator or row).
        if (recordResume && i > 0 && (i + 2 < lines.size() || !lines[i - 1].contains(u'|'))) {
            walk.resume = MarkdownResumePoint { lineStart, insideCode, fenceWord, offsetsIn(part, codeLines),
                offsetsIn(part, paragraph), {}, std::nullopt };
            walk.resumeFreshCount = walk.fresh.size();
        }
        const QStringView line = lines[i];
        const QStringView t = trimWhitespace(line);
        const bool isFence = t.startsWith(u"```");
        if (isFence && !insideCode) {
            flushParagraphLines(paragraph, walk);
            fenceWord = trimWhitespace(t.sliced(3)).toString().toLower();
            insideCode = true;
        } else if (isFence) {
            walk.append(codeBlock());
            codeLines.clear();
            fenceWord.clear();
            insideCode = false;
        } else if (insideCode) {
            codeLines.append(line);
            if (i + 1 == lines.size())
                walk.lastLineIsCode = true;
        } else if (auto table = parseTable(i, lines)) {
            flushParagraphLines(paragraph, walk);
            if (recordResume && table->nextLine - 1 >= i + 3)
                recordTableResume(table->table, table->nextLine - 1);
            walk.append(TextBlock::Kind::makeTable(std::move(table->table)));
            i = table->nextLine;
            walk.lastLineIsTableRow = i == lines.size();
            continue;
        } else if (t.isEmpty()) {
            flushParagraphLines(paragraph, walk);
            if (!walk.workingListEmpty())
                walk.append(TextBlock::Kind::gap());
            if (isStreaming && i + 1 < lines.size())
                walk.snapshot = std::pair { qsizetype(lines[i + 1].data() - part.data()), walk.fresh.size() };
        } else {
            using C = TextBlock::Kind::Case;
            const ProseLineShape shape = proseLineShape(t);
            if (shape.kind != C::paragraph)
                flushParagraphLines(paragraph, walk);
            const QString text = shape.kind == C::paragraph ? QString() : t.sliced(shape.textStart).toString();
            switch (shape.kind) {
            case C::heading:
                walk.append(TextBlock::Kind::heading(shape.level, text));
                break;
            case C::bullet:
                walk.append(TextBlock::Kind::bullet(text));
                break;
            case C::numbered:
                walk.append(TextBlock::Kind::numbered(t.first(shape.textStart - 2).toString(), text));
                break;
            case C::quote:
                walk.append(TextBlock::Kind::quote(text));
                break;
            default:
                paragraph.append(t);
                break;
            }
            if (i + 1 == lines.size())
                walk.lastLine = shape;
        }
        ++i;
    }
    if (insideCode && !codeLines.isEmpty())
        walk.append(codeBlock());
    flushParagraphLines(paragraph, walk);
}

bool endsWithGap(const TextBlockStore *store, qsizetype count)
{
    return store && count > 0 && (*store)[size_t(count - 1)].kind.isGap();
}

QString normalisedLineEnds(QString text)
{
    if (text.contains(u'\r'))
        text.replace(u"\r\n"_s, u"\n"_s);
    return text;
}

QString normalisedLineEnds(QStringView text)
{
    return normalisedLineEnds(text.toString());
}

QList<QStringView> splitLines(QStringView part)
{
    QList<QStringView> lines;
    lines.reserve(4); // a streaming step reads a line or two; a whole text grows the list as it goes
    qsizetype start = 0;
    for (qsizetype i = part.indexOf(u'\n'); i >= 0; i = part.indexOf(u'\n', start)) {
        lines.append(part.sliced(start, i - start));
        start = i + 1;
    }
    lines.append(part.sliced(start));
    return lines;
}

} // namespace

namespace {

// `extendsCache`: the caller knows that `text` starts with the raw text the cache's prefix was read from.
// `lastLine`, when given, receives how the walk read the last line.
TextBlockList parseBlocksWith(StreamingBlocksCache &cache, const QString &text, bool isStreaming, bool extendsCache,
    LastLineReading *lastLine = nullptr)
{
    // The prefix test compares UTF-16 code units: for well-formed text the same answer as comparing
    // UTF-8 bytes, and stricter for unpaired surrogates, whose UTF-8 form is a replacement character.
    // When the cached prefix holds no carriage return, the raw text can be compared directly (its
    // normalised form then starts with the same units) and only the rest needs normalising, so a
    // streaming step reads the settled prefix once and copies nothing of it.
    bool reuse = false;
    QString tail; // the normalised text after the reused prefix (all of it without reuse)
    QString part; // the same with the streaming cursor, when it is made at once
    if (isStreaming && cache.valid) {
        const qsizetype n = cache.source.size();
        if (!cache.sourceHasCarriageReturn && n <= text.size()
            && (extendsCache || QStringView(text).first(n) == cache.source)) {
            reuse = true;
            const QStringView rest = QStringView(text).sliced(n);
            if (rest.contains(u'\r')) {
                tail = normalisedLineEnds(rest);
            } else {
                // One copy: the rest and the cursor.
                part.reserve(rest.size() + streamingCursor.size());
                part.append(rest);
                part.append(streamingCursor);
            }
        } else if (cache.sourceHasCarriageReturn || text.contains(u'\r')) {
            QString whole = normalisedLineEnds(text);
            if (n <= whole.size() && QStringView(whole).first(n) == cache.source) {
                reuse = true;
                tail = whole.sliced(n);
            }
        }
    }
    if (!reuse)
        tail = normalisedLineEnds(text); // shares the text when it holds no carriage return
    if (part.isEmpty())
        part = isStreaming ? QString(tail % streamingCursor) : tail;
    const QStringView tailView = QStringView(part).first(part.size() - (isStreaming ? streamingCursor.size() : 0));

    // A text known to extend the one read before resumes the walk where it left off: the lines
    // before that point and the prefix are the same.
    const bool recordResume = isStreaming && extendsCache && (reuse || !cache.valid);
    std::optional<MarkdownResumePoint> from;
    if (recordResume && cache.resume && cache.resume->offset <= tailView.size())
        from = std::move(cache.resume);
    cache.resume.reset();
    LineWalk walk;
    walk.rawBase = reuse ? cache.rawCount : 0;
    if (from) {
        walk.fresh = std::move(from->fresh);
        walk.resume = MarkdownResumePoint { from->offset, from->insideCode, from->fenceWord, from->codeLines,
            from->paragraph, {}, from->table };
        walk.resumeFreshCount = walk.fresh.size();
    }
    walkLines(part, from ? &*from : nullptr, isStreaming, recordResume, walk);
    // The blocks before the resume point that stay after the prefix, before they move on below.
    if (walk.resume) {
        const qsizetype settledFresh = walk.snapshot ? walk.snapshot->second : 0;
        const qsizetype settledOffset = walk.snapshot ? walk.snapshot->first : 0;
        if (walk.resume->offset >= settledOffset && walk.resumeFreshCount >= settledFresh) {
            walk.resume->fresh = walk.fresh.mid(settledFresh, walk.resumeFreshCount - settledFresh);
            walk.resume->offset -= settledOffset;
            for (auto &line : walk.resume->codeLines)
                line.first -= settledOffset;
            for (auto &line : walk.resume->paragraph)
                line.first -= settledOffset;
            cache.resume = std::move(walk.resume);
        }
    }
    // Nothing but blank lines (and perhaps a fence opened on the last line) gives the whole normalised
    // text as one paragraph; taken before the cache below moves on.
    const bool fallback = walk.rawBase == 0 && walk.fresh.isEmpty();
    const QString fallbackText = !fallback ? QString() : reuse ? QString(cache.source % part) : part;

    std::shared_ptr<TextBlockStore> store = reuse ? cache.store : nullptr;
    qsizetype storeCount = reuse ? cache.storeCount : 0;
    qsizetype tailFrom = 0;
    if (walk.snapshot) {
        const auto [consumed, freshCount] = *walk.snapshot;
        // Extend the shared store in place when this result continues it; results made before only
        // read their own leading range. Otherwise start a store of our own.
        if (!store || qsizetype(store->size()) != storeCount) {
            auto own = std::make_shared<TextBlockStore>();
            if (store)
                own->insert(own->end(), store->begin(), store->begin() + storeCount);
            store = std::move(own);
        }
        for (qsizetype i = 0; i < freshCount; ++i) {
            TextBlock &b = walk.fresh[i];
            if (!b.kind.isGap() || !endsWithGap(store.get(), qsizetype(store->size())))
                store->push_back(std::move(b));
        }
        storeCount = qsizetype(store->size());
        const QStringView settledText = tailView.first(consumed);
        if (reuse)
            cache.source.append(settledText); // the cache owns it alone: grows in place
        else
            cache.source = settledText.toString();
        cache.valid = true;
        cache.sourceHasCarriageReturn = cache.sourceHasCarriageReturn && reuse;
        cache.sourceHasCarriageReturn = cache.sourceHasCarriageReturn || settledText.contains(u'\r');
        cache.store = store;
        cache.storeCount = storeCount;
        cache.rawCount = walk.rawBase + int(freshCount);
        tailFrom = freshCount;
    }

    // Post-pass: runs of gaps become their first gap; no gap at the end.
    QList<TextBlock> tailBlocks;
    bool gapsRepeat = false;
    bool lastWasGap = endsWithGap(store.get(), storeCount);
    for (qsizetype i = tailFrom; i < walk.fresh.size() && !gapsRepeat; ++i) {
        const bool isGap = walk.fresh.at(i).kind.isGap();
        gapsRepeat = lastWasGap && isGap;
        lastWasGap = isGap;
    }
    if (!gapsRepeat) { // nearly always: the walk's own list serves
        tailBlocks = std::move(walk.fresh);
        tailBlocks.remove(0, tailFrom);
    } else {
        tailBlocks.reserve(walk.fresh.size() - tailFrom);
        for (qsizetype i = tailFrom; i < walk.fresh.size(); ++i) {
            TextBlock &b = walk.fresh[i];
            const bool lastIsGap
                = tailBlocks.isEmpty() ? endsWithGap(store.get(), storeCount) : tailBlocks.last().kind.isGap();
            if (!b.kind.isGap() || !lastIsGap)
                tailBlocks.append(std::move(b));
        }
    }
    if (lastLine)
        *lastLine = fallback ? LastLineReading {}
                             : LastLineReading { walk.lastLineIsCode, walk.lastLineIsTableRow, walk.lastLine };
    if (fallback)
        return TextBlockList(QList<TextBlock> { TextBlock { 0, TextBlock::Kind::paragraph(fallbackText) } });
    while (!tailBlocks.isEmpty() && tailBlocks.last().kind.isGap())
        tailBlocks.removeLast();
    if (tailBlocks.isEmpty()) {
        while (endsWithGap(store.get(), storeCount))
            --storeCount;
    }
    return TextBlockList(std::move(store), storeCount, std::move(tailBlocks));
}

} // namespace

TextBlockList parseMarkdownBlocks(const QString &text, bool isStreaming)
{
    return parseBlocksWith(streamingBlocksCache(), text, isStreaming, false);
}

MarkdownBlockStream::MarkdownBlockStream()
    : m_state(std::make_unique<MarkdownStreamState>())
{
}

MarkdownBlockStream::~MarkdownBlockStream() = default;

namespace {

// `text` in front of the streaming cursor, then `more` and the cursor again.
QString lengthenedBeforeCursor(const QString &text, QStringView more)
{
    const qsizetype kept = text.size() - streamingCursor.size();
    QString grown(text.size() + more.size(), Qt::Uninitialized);
    QChar *out = grown.data();
    std::copy_n(text.constData(), kept, out);
    std::copy_n(more.data(), more.size(), out + kept);
    std::copy_n(streamingCursor.data(), streamingCursor.size(), out + kept + more.size());
    return grown;
}

bool holdsLineBreakOrBar(QStringView text, bool barCounts)
{
    return std::any_of(text.begin(), text.end(),
        [barCounts](QChar c) { return c == u'\n' || c == u'\r' || (barCounts && c == u'|'); });
}

// The last row of a table that ends the text grows by `more`: it stays a row (it keeps its bars and
// never reads as a separator, the cursor being no "-"), so only its cells are split again.
std::optional<TextBlockList> lengthenedTableRow(const MarkdownStreamState &state, QStringView line, QStringView more)
{
    const TextBlock &last = state.last.last();
    if (last.kind.kind != TextBlock::Kind::Case::table || last.kind.table().rows.isEmpty())
        return std::nullopt;
    if (!more.contains(u'|')) {
        // No new bar: the row keeps its cells and only the last one grows. It is the text after the
        // last bar with the cursor (which keeps a trailing bar from being dropped), trimmed in front.
        const qsizetype lastBar = line.lastIndexOf(u'|');
        if (lastBar < 0)
            return std::nullopt;
        const QStringView trimmed = trimWhitespace(line);
        const qsizetype cellCount = line.count(u'|') + 1 - (trimmed.startsWith(u'|') ? 1 : 0);
        const MarkdownTable &before = last.kind.table();
        if (cellCount < 2)
            return std::nullopt;
        if (cellCount > before.headers.size()) // the last cell is past the headers: dropped
            return state.last;
        const QStringView rest = line.sliced(lastBar + 1);
        const QStringView lead = trimWhitespace(rest);
        const QStringView kept = rest.sliced(lead.data() - rest.data()); // trailing blanks stay before the cursor
        QString cell;
        if (!kept.isEmpty()) {
            cell.reserve(kept.size() + streamingCursor.size());
            cell.append(kept);
            cell.append(streamingCursor);
        } else {
            cell = streamingCursor.sliced(1).toString(); // the cursor's space is trimmed with the blanks
        }
        if (before.rows.last().at(cellCount - 1) == cell)
            return state.last;
        MarkdownTable table = before;
        table.rows.last()[cellCount - 1] = std::move(cell);
        TextBlock block = last;
        block.kind = TextBlock::Kind::makeTable(std::move(table));
        return state.last.withLast(std::move(block));
    }
    QString withCursor;
    withCursor.reserve(line.size() + streamingCursor.size());
    withCursor.append(line);
    withCursor.append(streamingCursor);
    QStringList cells = parseTableRow(withCursor);
    if (cells.size() < 2)
        return std::nullopt;
    MarkdownTable table = last.kind.table();
    cells.resize(table.headers.size());
    if (cells == table.rows.last())
        return state.last;
    table.rows.last() = std::move(cells);
    TextBlock block = last;
    block.kind = TextBlock::Kind::makeTable(std::move(table));
    return state.last.withLast(std::move(block));
}

// The blocks of `text`, which is the text of the stream's last step with `more` appended, when that
// only lengthens the last line and the line reads as before: the last block's text grows by `more`
// in front of the cursor, and nothing else changes. A line break could end the block; a "|" could
// make the line a table row; a line that gains its first non-blank character, or whose marker is not
// complete yet ("#", "1.", "``"), could read as another kind. Nothing then, and the lines are walked.
std::optional<TextBlockList> lengthenedLastLine(const MarkdownStreamState &state, const QString &text, QStringView more)
{
    const qsizetype before = text.size() - more.size();
    if (!state.lastLine.isKnown() || state.lastTextSize != before || state.last.isEmpty() || more.isEmpty()
        || holdsLineBreakOrBar(more, state.lastLine.prose.has_value()))
        return std::nullopt;
    const QStringView line = QStringView(text).sliced(state.lastLineStart);
    if (state.lastLine.tableRow)
        return lengthenedTableRow(state, line, more);
    const TextBlock &last = state.last.last();
    if (!endsWithStreamingCursor(last.kind.text))
        return std::nullopt;
    // Leading blanks are trimmed off a line (a code line keeps them, but its fence test trims them).
    const QStringView t = line.sliced(trimWhitespace(line).data() - line.data()); // without the cursor
    if (state.lastLine.code) {
        if (t.startsWith(u"```"))
            return std::nullopt;
    } else {
        const qsizetype oldLength = t.size() - more.size(); // the trimmed line before this step
        if (oldLength <= 0 || state.lastLine.prose->textStart > oldLength)
            return std::nullopt;
        // The shape of the line with the cursor, from its first characters: the markers are short, only
        // a run of numerals can reach further.
        constexpr qsizetype head = 12;
        char16_t buffer[head + streamingCursor.size()];
        const qsizetype n = std::min(t.size(), head);
        std::copy_n(t.utf16(), n, buffer);
        qsizetype size = n;
        if (n == t.size()) {
            std::copy_n(streamingCursor.utf16(), streamingCursor.size(), buffer + n);
            size += streamingCursor.size();
        } else if (numeralRunLength(t.first(n)) >= n - 1) {
            return std::nullopt;
        }
        if (QStringView(buffer, size).startsWith(u"```")
            || proseLineShape(QStringView(buffer, size)) != *state.lastLine.prose)
            return std::nullopt;
    }
    TextBlock block = last;
    block.kind.text = lengthenedBeforeCursor(last.kind.text, more);
    return state.last.withLast(std::move(block));
}

} // namespace

TextBlockList MarkdownBlockStream::append(QStringView more)
{
    m_text.append(more);
    // The settled prefix is kept with line ends normalised: only a text without carriage returns starts
    // with it unit for unit. One that has them is compared as any caller's text is.
    m_sawCarriageReturn = m_sawCarriageReturn || std::find(more.begin(), more.end(), u'\r') != more.end();
    MarkdownStreamState &state = *m_state;
    if (!m_sawCarriageReturn) {
        if (more.isEmpty() && state.lastTextSize == m_text.size())
            return state.last;
        if (auto blocks = lengthenedLastLine(state, m_text, more)) {
            state.last = *blocks;
            state.lastTextSize = m_text.size();
            return *std::move(blocks);
        }
    }
    LastLineReading lastLine;
    TextBlockList blocks = parseBlocksWith(state, m_text, true, !m_sawCarriageReturn, &lastLine);
    if (m_sawCarriageReturn) {
        state.lastLine = {};
        state.lastTextSize = -1;
        return blocks;
    }
    state.last = blocks;
    state.lastTextSize = m_text.size();
    state.lastLine = lastLine;
    state.lastLineStart = m_text.lastIndexOf(u'\n') + 1;
    return blocks;
}

void MarkdownBlockStream::clear()
{
    m_text.clear();
    m_sawCarriageReturn = false;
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
