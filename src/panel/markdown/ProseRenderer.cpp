#include "panel/markdown/ProseRenderer.h"

#include "base/text/InlineMarkdown.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/OpenMarkup.h"

#include <QColorSpace>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <deque>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

template <typename Value> struct FifoMemo {
    explicit FifoMemo(qsizetype limit)
        : limit(limit)
    {
    }
    qsizetype limit;
    QHash<QString, Value> values;
    std::deque<QString> order;

    const Value *find(const QString &key) const
    {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? nullptr : &*it;
    }
    void insert(const QString &key, const Value &value)
    {
        values.insert(key, value);
        order.push_back(key);
        if (qsizetype(order.size()) > limit) {
            values.remove(order.front());
            order.pop_front();
        }
    }
};

FifoMemo<AttributedText> &proseTextMemo()
{
    static FifoMemo<AttributedText> memo(256);
    return memo;
}

FifoMemo<AttributedText> &inlineRunMemo()
{
    static FifoMemo<AttributedText> memo(2048);
    return memo;
}

QColor white(qreal alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

const QColor &bodyColor()
{
    static const QColor c = white(0.92);
    return c;
}

ParagraphStyle paragraphStyle(qreal lineSpacing, qreal after, qreal before)
{
    ParagraphStyle s;
    s.lineSpacing = lineSpacing;
    s.paragraphSpacing = after;
    s.paragraphSpacingBefore = before;
    return s;
}

} // namespace

const QColor &proseLinkColor()
{
    static const QColor c = QColor::fromRgbF(0.49f, 0.67f, 1.0f, 1.0f);
    return c;
}

const QColor &inlineCodeForeground()
{
    static const QColor c = QColor::fromRgbF(0.98f, 0.63f, 0.52f, 1.0f);
    return c;
}

const QColor &inlineCodeBackground()
{
    static const QColor c = white(0.09);
    return c;
}

QString colorKey(const QColor &color)
{
    const QColor c = color.toRgb();
    return QString::asprintf("%.3f,%.3f,%.3f,%.3f", c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

QString proseMemoKey(const TextBlockList &blocks)
{
    using C = TextBlock::Kind::Case;
    QString key;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const TextBlock::Kind &k = blocks.at(i).kind;
        if (i > 0)
            key += u'\u0002';
        if (k.depth > 0)
            key += u'd' + QString::number(k.depth);
        if (k.quoteLevel > 0)
            key += u'>' + QString::number(k.quoteLevel);
        if (k.task != TextBlock::Kind::Task::none)
            key += k.task == TextBlock::Kind::Task::open ? u'o' : u'x';
        if (k.loose)
            key += u'l';
        switch (k.kind) {
        case C::heading:
            key += u'h' + QString::number(k.level) + u'\u0001' + k.text;
            break;
        case C::paragraph:
            key += u"p\u0001"_s + k.text;
            break;
        case C::bullet:
            key += u"b\u0001"_s + k.text;
            break;
        case C::numbered:
            key += u'n' + k.index() + u'\u0001' + k.text;
            break;
        case C::quote:
            key += u"q\u0001"_s + k.text;
            break;
        case C::code:
        case C::copyable:
        case C::table:
            key += u'x';
            break;
        case C::gap:
            key += u'g';
            break;
        case C::rule:
            key += u'r';
            break;
        }
    }
    return key;
}

namespace {

// The prose style of a span of a reading (`link`: empty for none). Code inside strong or emphasised text
// keeps their weight and slant.
TextAttributes spanAttributes(bool strong, bool emphasis, bool code, const QString &link, bool struck,
    const TextFont &font, const QColor &color)
{
    TextAttributes a { font, color, std::nullopt, {}, false };
    if (strong) {
        a.font.weight = 700;
        a.foreground = white(std::min(1.0, color.alphaF() + 0.08));
    }
    if (emphasis)
        a.font.italic = true;
    if (code) {
        a.font = TextFont::monospaced(font.pointSize - 0.5, strong ? 700 : 500);
        a.font.italic = emphasis;
        a.foreground = inlineCodeForeground();
        a.background = inlineCodeBackground();
    }
    a.strikethrough = struck;
    if (!link.isEmpty() && isOpenableLink(link)) {
        a.link = link;
        a.foreground = proseLinkColor();
        a.background = QColor(Qt::transparent);
        a.underline = true;
    }
    return a;
}

// The spans of a reading in the prose styles.
void appendStyledSpans(
    AttributedText &out, const std::vector<InlineSpanView> &spans, const TextFont &font, const QColor &color)
{
    static const QString noLink;
    for (const InlineSpanView &span : spans) {
        out.append(span.text,
            spanAttributes(span.strong, span.emphasis, span.code, span.link ? *span.link : noLink,
                span.strikethrough, font, color));
    }
}

// One word too long for a line (a base64 run or a hash) costs Qt's line breaking the square of its
// length: 175 KB of it take seconds to lay out. A zero-width space goes in after every `unbrokenRunLimit`
// units of a run without a break opportunity, so that such a run wraps anywhere past the column's width
// (a word that long is broken there anyway) and lays out in time linear in its length. Only the
// drawing holds them: the answer's text is taken from its source for Insert and Copy.
constexpr QChar runBreak = u'\u200B';
constexpr qsizetype unbrokenRunLimit = 256;

// Where a drawing stands in its current run without a break opportunity.
struct RunBreaks {
    qsizetype run = 0; ///< units since the last break opportunity, up to the limit
    QChar previous = u' ';
};

// A blank that lets a line break after it (not a no-break space), or a break put in.
bool breaksRun(QChar c)
{
    return c == runBreak || (c.isSpace() && c != QChar(0xA0) && c != QChar(0x2007) && c != QChar(0x202F));
}

// A break may go in before `c` after `previous`: not inside a character (a surrogate pair, a mark on
// its base, a joiner's or a virama's sequence, an emoji's modifier, a flag's pair, a Hangul syllable's
// jamo).
bool mayBreakBefore(QChar c, QChar previous)
{
    if (c.unicode() < 0x300 && previous.unicode() < 0x300)
        return true;
    const char16_t v = c.unicode();
    const QChar::Category k = c.category();
    const bool joinsBefore = c.isLowSurrogate() || v == 0xD83C || v == 0xDB40 || k == QChar::Mark_NonSpacing
        || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing || k == QChar::Other_Format
        || (v >= 0x1100 && v <= 0x11FF) || (v >= 0xA960 && v <= 0xA97F) || (v >= 0xD7B0 && v <= 0xD7FF);
    const bool joinsAfter = previous.isHighSurrogate() || previous.unicode() == 0x200D || previous.combiningClass() == 9;
    return !joinsBefore && !joinsAfter;
}

// The state of the drawing `drawn` at its end: the last `unbrokenRunLimit` units at most are looked at.
RunBreaks runBreaksAfter(QStringView drawn)
{
    RunBreaks state;
    if (!drawn.isEmpty())
        state.previous = drawn.back();
    for (qsizetype i = drawn.size(); i > 0 && state.run < unbrokenRunLimit && !breaksRun(drawn[i - 1]); --i)
        ++state.run;
    return state;
}

// Where in `text`, from `from` on, the next break goes (before that unit), the state moved on up to it;
// -1 when none goes in, the state moved over the rest.
qsizetype nextRunBreak(QStringView text, qsizetype from, RunBreaks &state)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (state.run >= unbrokenRunLimit && !breaksRun(c) && mayBreakBefore(c, state.previous)) {
            state.run = 0;
            state.previous = runBreak;
            return i;
        }
        state.run = breaksRun(c) ? 0 : std::min(state.run + 1, unbrokenRunLimit);
        state.previous = c;
    }
    return -1;
}

// `text` drawn after `state` (which moves on over it) with the breaks it takes: built in `broken` and
// viewed there, or `text` itself, leaving `broken` alone, when it takes none.
QStringView withRunBreaks(QStringView text, RunBreaks &state, QString &broken)
{
    qsizetype at = nextRunBreak(text, 0, state);
    if (at < 0)
        return text;
    broken.clear();
    broken.reserve(text.size() + text.size() / unbrokenRunLimit + 1);
    qsizetype from = 0;
    while (at >= 0) {
        broken.append(text.sliced(from, at - from));
        broken.append(runBreak);
        from = at;
        at = nextRunBreak(text, at, state);
    }
    broken.append(text.sliced(from));
    return broken;
}

// Appends `text` in `attributes`, with the breaks it takes after `state`.
void appendWithRunBreaks(AttributedText &out, QStringView text, const TextAttributes &attributes, RunBreaks &state)
{
    QString broken;
    out.append(withRunBreaks(text, state, broken), attributes);
}

// The plain characters `text` as drawn in front of the last `tailSize` characters of `out`, with the
// breaks of long runs they take there (built in `broken` when they take any).
QStringView drawnInFrontOf(const AttributedText &out, qsizetype tailSize, QStringView text, QString &broken)
{
    RunBreaks breaks = runBreaksAfter(QStringView(out.text()).first(out.size() - tailSize));
    return withRunBreaks(text, breaks, broken);
}

// `piece` with the breaks it takes after `state`; itself (not copied) when it takes none.
AttributedText withRunBreaks(const AttributedText &piece, RunBreaks state)
{
    RunBreaks probe = state;
    if (nextRunBreak(piece.text(), 0, probe) < 0)
        return piece;
    AttributedText out;
    for (const AttributedText::Run &run : piece.runs())
        appendWithRunBreaks(out, QStringView(piece.text()).sliced(run.start, run.length), run.attributes, state);
    return out;
}

// The spans of a reading at the end of a prose block's drawing, with the breaks of its long runs.
void appendDrawnSpans(
    AttributedText &out, const std::vector<InlineSpanView> &spans, const TextFont &font, const QColor &color)
{
    static const QString noLink;
    RunBreaks state = runBreaksAfter(out.text());
    for (const InlineSpanView &span : spans) {
        appendWithRunBreaks(out, span.text,
            spanAttributes(span.strong, span.emphasis, span.code, span.link ? *span.link : noLink,
                span.strikethrough, font, color),
            state);
    }
}

// The number of units of `text` drawn after `state`, its breaks included; `state` moves on over it.
qsizetype drawnLength(QStringView text, RunBreaks &state)
{
    qsizetype n = text.size();
    for (qsizetype at = nextRunBreak(text, 0, state); at >= 0; at = nextRunBreak(text, at, state))
        ++n;
    return n;
}

// How far the drawing `drawn` goes, from `drawnFrom` on, over the characters `plain` drawn as
// themselves there with the breaks put in among them: the position after the last of them. (A break
// never goes in before a zero-width space, so those of the text are told from those put in.)
qsizetype drawnEndOf(QStringView drawn, qsizetype drawnFrom, QStringView plain)
{
    qsizetype d = drawnFrom;
    for (const QChar c : plain) {
        while (d < drawn.size() && drawn[d] == runBreak && c != runBreak)
            ++d;
        ++d;
    }
    return d;
}

// The same backwards: where the characters `plain`, drawn as themselves and ending at `drawnTo`, begin.
qsizetype drawnStartOf(QStringView drawn, qsizetype drawnTo, QStringView plain)
{
    qsizetype d = drawnTo;
    for (qsizetype i = plain.size(); i > 0; --i) {
        while (d > 0 && drawn[d - 1] == runBreak && plain[i - 1] != runBreak)
            --d;
        --d;
    }
    return d;
}

// The direction of a paragraph as its drawing's first strong character gives it, and where that
// character stands (-1, left to right, when it has none), looked for from `from` on.
std::pair<Qt::LayoutDirection, qsizetype> firstStrongDirection(QStringView drawn, qsizetype from = 0)
{
    for (qsizetype i = from; i < drawn.size(); ++i) {
        char32_t u = drawn[i].unicode();
        if (u < 0x80) { // (the usual case: a Latin letter decides, the rest of ASCII is weak or neutral)
            if ((u | 0x20) >= u'a' && (u | 0x20) <= u'z')
                return { Qt::LeftToRight, i };
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < drawn.size() && drawn[i + 1].isLowSurrogate())
            u = QChar::surrogateToUcs4(drawn[i].unicode(), drawn[i + 1].unicode());
        switch (QChar::direction(u)) {
        case QChar::DirL:
            return { Qt::LeftToRight, i };
        case QChar::DirR:
        case QChar::DirAL:
            return { Qt::RightToLeft, i };
        default:
            break;
        }
        if (u > 0xFFFF)
            ++i;
    }
    return { Qt::LeftToRight, -1 };
}

// The reader of the streamed prose: it keeps its storage, as each step reads a block's last words again.
// Its spans are drawn right after each reading (one reader a thread).
InlineMarkdownReader &proseReader()
{
    thread_local InlineMarkdownReader reader;
    return reader;
}

// The units of block text read or looked through for markup and word starts (see
// ProseRendererCaches::unitsLookedAt).
qsizetype &unitsLookedAt()
{
    static qsizetype n = 0;
    return n;
}

// Reads `text` with the prose reader, counted.
bool readProse(QStringView text)
{
    unitsLookedAt() += text.size();
    return proseReader().read(text);
}

// `readAsMarkup`: false when the text came back whole in the base style (it cannot be read, or reads as
// nothing).
bool readingLeavesNothingOpen(const std::vector<InlineSpanView> &spans);

// `leavesNothingOpen`, when given: whether the reading left nothing open (see `readingLeavesNothingOpen`).
AttributedText renderInlineMarkdownRead(const QString &text, const TextFont &font, const QColor &color,
    bool &readAsMarkup, bool *leavesNothingOpen = nullptr)
{
    // Text without a character that opens, closes or escapes markup (nor a surrogate) reads as one
    // plain span of itself, which leaves nothing open: no reading needed.
    const auto plain = [](QChar c) { return !startsInlineMarkup(c) && c != u'>' && !c.isSurrogate(); };
    unitsLookedAt() += text.size();
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), plain)) {
        readAsMarkup = true;
        if (leavesNothingOpen)
            *leavesNothingOpen = true;
        return AttributedText(text, TextAttributes { font, color, std::nullopt, {}, false });
    }
    InlineMarkdownReader &reader = proseReader();
    const bool read = reader.read(text); // (counted above)
    AttributedText out;
    if (read)
        appendStyledSpans(out, reader.spans(), font, color);
    readAsMarkup = !out.isEmpty();
    if (leavesNothingOpen)
        *leavesNothingOpen = readAsMarkup && readingLeavesNothingOpen(reader.spans());
    return readAsMarkup ? out : AttributedText(text, TextAttributes { font, color, std::nullopt, {}, false });
}

// The growing block of a streaming answer, drawn last. Its first `settledLength` units read the same
// whatever is appended to them (`settled` is their drawing), so a step reads only what follows them.
struct GrowingRunMemo {
    bool valid = false;
    TextFont font;
    QColor color;
    QString text;
    AttributedText rendered;
    qsizetype settledLength = 0;
    AttributedText settled;
    qsizetype nextSettleAt = 0; ///< the text length at which settling is tried again
    qsizetype scannedTo = 0; ///< the word starts up to here were looked at (see `settleWords`)
};

GrowingRunMemo &growingRunMemo()
{
    static GrowingRunMemo memo;
    return memo;
}

// How far the unsettled rest of a growing block may grow before the memo tries to settle more of it.
constexpr qsizetype growingSettleStep = 8;

// Whether a growing text of `size` characters, settled up to `settledLength`, has grown enough since
// the last try (which set `nextSettleAt`) to try settling more of it.
constexpr bool settleDue(qsizetype size, qsizetype settledLength, qsizetype nextSettleAt)
{
    return size - settledLength >= growingSettleStep && size >= nextSettleAt;
}

// The characters that open, close or escape markup: the inline reader's, and the autolink's end.
constexpr bool isMarkupCharacter(QChar c)
{
    return startsInlineMarkup(c) || c == u'>';
}

bool holdsUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// Whether a reading left nothing open that later text could still close: no character that opens,
// closes or escapes markup survives as literal text outside inline code. Every construct that began
// in it then also ended in it, and text appended after a space cannot change how it reads.
bool readingLeavesNothingOpen(const std::vector<InlineSpanView> &spans)
{
    for (const InlineSpanView &span : spans) {
        if (!span.code && std::any_of(span.text.begin(), span.text.end(), isMarkupCharacter))
            return false;
    }
    return true;
}

struct SettledWords {
    qsizetype end = 0; ///< where the settled part now ends in the text
    AttributedText drawn; ///< the drawing of the newly settled words (when asked for)
    qsizetype drawnSize = 0; ///< its length
};

// The last word start after `settledLength` up to which `text` leaves nothing open, once the rest has
// grown by a step (`nextSettleAt` moves on at each try). A word start follows one space and a
// non-space, so no run of spaces and no delimiter run is cut (a reading starts as if after white space).
// Only the word starts after `scannedTo` are looked for, which moves on: the last one before it was
// tried already and reads as it did then (the caller sets it back when the text changed before it).
// `draw`: also give the words' drawing. `breaks`: the drawing's state where the words begin, to count
// the breaks of long runs (see `runBreak`) in `drawnSize`. `leftOpen`, when given, also takes words that
// leave something open, and receives what they leave open (nothing for words that settle).
std::optional<SettledWords> settleWords(const QString &text, qsizetype settledLength, qsizetype &nextSettleAt,
    qsizetype &scannedTo, const TextFont &font, const QColor &color, bool draw = true, RunBreaks *breaks = nullptr,
    OpenMarkup::Kinds *leftOpen = nullptr)
{
    if (!settleDue(text.size(), settledLength, nextSettleAt))
        return std::nullopt;
    nextSettleAt = text.size() + growingSettleStep;
    const qsizetype lowest = std::max(settledLength + 1, scannedTo);
    scannedTo = std::max(scannedTo, text.size() - 3);
    for (qsizetype q = text.size() - 3; q > lowest; --q) {
        ++unitsLookedAt();
        if (text[q - 1] != u' ' || text[q].isSpace() || text[q - 2].isSpace())
            continue;
        const QStringView words = QStringView(text).sliced(settledLength, q - settledLength);
        unitsLookedAt() += words.size();
        SettledWords settled { q, {}, 0 };
        // Words without markup read as themselves.
        if (std::none_of(words.begin(), words.end(), [](QChar c) { return isMarkupCharacter(c) || c.isSurrogate(); })) {
            if (draw)
                settled.drawn = AttributedText(words.toString(), TextAttributes { font, color, std::nullopt, {}, false });
            settled.drawnSize = breaks ? drawnLength(words, *breaks) : words.size();
            return settled;
        }
        // (Literal markup characters left in words that leave nothing open stay as they read.)
        InlineMarkdownReader &reader = proseReader();
        if (!reader.read(words)) // (counted above)
            return std::nullopt;
        if (!reader.leftNothingOpen()) {
            if (!leftOpen)
                return std::nullopt;
            unitsLookedAt() += words.size();
            *leftOpen = OpenMarkup::leftOpen(words, reader.spans());
            if (*leftOpen == 0)
                return std::nullopt; // (not told what stays open: not held)
        }
        for (const InlineSpanView &span : reader.spans())
            settled.drawnSize += breaks ? drawnLength(span.text, *breaks) : span.text.size();
        if (settled.drawnSize == 0)
            return std::nullopt;
        if (draw)
            appendStyledSpans(settled.drawn, reader.spans(), font, color);
        return settled;
    }
    return std::nullopt;
}

// Moves the memo's settled part on to the last word start that leaves nothing open.
void settleGrowingRun(GrowingRunMemo &memo)
{
    if (auto words
        = settleWords(memo.text, memo.settledLength, memo.nextSettleAt, memo.scannedTo, memo.font, memo.color)) {
        memo.settled.append(words->drawn);
        memo.settledLength = words->end;
    }
}

// The characters that open, close or escape markup, and those that end a link's destination or title.
constexpr bool isMarkupOrLinkCharacter(QChar c)
{
    return isMarkupCharacter(c) || c == u'(' || c == u')' || c == u'"' || c == u'\'' || c == u';';
}

// isMarkupOrLinkCharacter for a character below 0x80, from a table.
bool isMarkupOrLinkAscii(char16_t c)
{
    static constexpr auto table = [] {
        std::array<bool, 0x80> t {};
        for (char16_t u = 0; u < 0x80; ++u)
            t[u] = isMarkupOrLinkCharacter(QChar(u));
        return t;
    }();
    return table[c];
}

// Whether `added` after `before`, whose reading left nothing open, reads as plain text appended to
// what `before` reads as, though it holds one piece of markup: a run of "*", "_", "~" or "`", or one
// "[", "]", "<" or ">". With nothing open before it, that piece finds nothing to close; alone, nothing
// in `added` closes it or makes a link's destination of the parentheses and quotes; and it joins no run
// of `before`'s last character. It stays as written until a later step brings what closes it.
bool appendsOneOpenPiece(QStringView before, QStringView added)
{
    if (before.isEmpty() || before.back().isHighSurrogate() || isMarkupCharacter(before.back()))
        return false;
    int pieces = 0;
    for (qsizetype i = 0; i < added.size(); ++i) {
        const QChar c = added[i];
        if (c.isHighSurrogate() && i + 1 < added.size() && added[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // (A character reference's "&" is closed by a ";" after it.)
        if (c.isSurrogate() || c == u'\\' || c == u'&')
            return false;
        if (!isMarkupCharacter(c))
            continue;
        const bool runGoesOn = c == u'*' || c == u'_' || c == u'~' || c == u'`';
        while (runGoesOn && i + 1 < added.size() && added[i + 1] == c)
            ++i;
        if (++pieces > 1)
            return false;
    }
    return true;
}

// Whether `added` after `before` reads as plain text appended to what `before` reads as: it holds no
// character that opens, closes or escapes markup and only whole surrogate pairs, and `before` does not
// end in a delimiter run, a backslash or half a pair, whose reading depends on the character after it.
bool appendsPlainText(QStringView before, QStringView added)
{
    if (before.isEmpty() || before.back().isHighSurrogate())
        return false;
    switch (before.back().unicode()) {
    case u'*':
    case u'_':
    case u'~':
    case u'\\':
        return false;
    default:
        break;
    }
    for (qsizetype i = 0; i < added.size(); ++i) {
        const QChar c = added[i];
        // (Letters, digits, blanks and the punctuation that is no markup: the usual step.)
        if (c.unicode() < 0x80 ? !isMarkupOrLinkAscii(c.unicode()) : !c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < added.size() && added[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || isMarkupOrLinkCharacter(c))
            return false;
    }
    return true;
}

} // namespace

AttributedText renderInlineMarkdown(const QString &text, const TextFont &font, const QColor &color)
{
    bool readAsMarkup = false;
    return renderInlineMarkdownRead(text, font, color, readAsMarkup);
}

AttributedText renderGrowingInlineMarkdown(const QString &text, const TextFont &font, const QColor &color)
{
    GrowingRunMemo &memo = growingRunMemo();
    if (memo.valid && memo.font == font && memo.color == color && text == memo.text)
        return memo.rendered;
    if (memo.valid && memo.font == font && memo.color == color && text.size() > memo.text.size()
        && text.startsWith(memo.text) && appendsPlainText(memo.text, QStringView(text).sliced(memo.text.size()))) {
        memo.rendered.append(
            QStringView(text).sliced(memo.text.size()), TextAttributes { font, color, std::nullopt, {}, false });
        memo.text = text;
        settleGrowingRun(memo);
        return memo.rendered;
    }
    const bool sameRun = memo.valid && memo.font == font && memo.color == color;
    if (sameRun && memo.settledLength > 0 && text.size() >= memo.settledLength
        && QStringView(text).first(memo.settledLength) == QStringView(memo.text).first(memo.settledLength)) {
        if (InlineMarkdownReader &reader = proseReader(); reader.read(QStringView(text).sliced(memo.settledLength))) {
            memo.rendered = memo.settled;
            appendStyledSpans(memo.rendered, reader.spans(), font, color);
            memo.text = text;
            memo.scannedTo = 0; // (changed anywhere after its settled part)
            settleGrowingRun(memo);
            return memo.rendered;
        }
    }
    bool readAsMarkup = false;
    AttributedText rendered = renderInlineMarkdownRead(text, font, color, readAsMarkup);
    memo = GrowingRunMemo { readAsMarkup, font, color, text, rendered, 0, {}, 0, 0 };
    if (readAsMarkup)
        settleGrowingRun(memo);
    return rendered;
}

AttributedText inlineMarkdown(const QString &text, const TextFont &font, const QColor &color)
{
    InlineMarkdownReader &reader = proseReader();
    if (!reader.read(text))
        return AttributedText(text, TextAttributes { font, color, std::nullopt, {}, false });
    AttributedText out;
    for (const InlineSpanView &span : reader.spans()) {
        TextAttributes a { font, color, std::nullopt, {}, false };
        a.font.weight = span.strong ? 700 : font.weight;
        a.font.italic = span.emphasis;
        a.strikethrough = span.strikethrough;
        if (span.code) {
            a.font = TextFont::monospaced(font.pointSize - 0.5, a.font.weight);
            a.font.italic = span.emphasis;
            a.foreground = inlineCodeForeground();
            a.background = inlineCodeBackground();
        }
        if (span.link && isOpenableLink(*span.link)) {
            a.link = *span.link;
            a.underline = true;
        }
        out.append(span.text, a);
    }
    return out.isEmpty() ? AttributedText(text, TextAttributes { font, color, std::nullopt, {}, false }) : out;
}

// A block's text drawn, with the breaks of its long runs: it follows a line feed or a marker's blank,
// so no run goes on into it. A finished text's drawing is memoised with its breaks.
AttributedText inlineRunText(const QString &text, const TextFont &font, const QColor &color, bool cacheable)
{
    if (!cacheable)
        return withRunBreaks(renderGrowingInlineMarkdown(text, font, color), RunBreaks {});
    const QString key = QString::number(font.pointSize, 'f', 1) + u'\u0001' + font.postScriptName() + u'\u0001'
        + colorKey(color) + u'\u0001' + text;
    FifoMemo<AttributedText> &memo = inlineRunMemo();
    if (const AttributedText *hit = memo.find(key))
        return *hit;
    AttributedText rendered = withRunBreaks(renderInlineMarkdown(text, font, color), RunBreaks {});
    memo.insert(key, rendered);
    return rendered;
}

void appendParagraph(AttributedText &out, const AttributedText &piece, const ParagraphStyle &style)
{
    TextAttributes lineFeed = piece.isEmpty() ? TextAttributes { TextFont::system(17), bodyColor(), {}, {}, false }
                                              : piece.attributesAt(piece.size() - 1);
    lineFeed.link.clear();
    lineFeed.underline = false;
    out.appendParagraph(piece, lineFeed, style);
}

constexpr qreal listIndent = 18;

ParagraphStyle listParagraphStyle()
{
    static const ParagraphStyle style = [] {
        ParagraphStyle s = paragraphStyle(5, 8, 0);
        s.headIndent = listIndent;
        s.firstLineHeadIndent = 0;
        s.tabStops = { listIndent };
        return s;
    }();
    return style; // shares its tab stops
}

void addDetectedLinks(AttributedText &text)
{
    if (text.isEmpty())
        return;
    // Web addresses with a scheme or "www.", and e-mail addresses; closing punctuation is not taken in.
    static const QRegularExpression detector(
        uR"((?:\b(?:https?://|www\.)[^\s<>"'`]+)|(?:\b[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}\b))"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    struct Found {
        qsizetype start;
        qsizetype length;
        QString url;
    };
    QList<Found> found;
    auto it = detector.globalMatch(text.text());
    while (it.hasNext()) {
        const auto m = it.next();
        QString s = m.captured();
        while (!s.isEmpty() && QStringView(u".,;:!?)]}*_").contains(s.back())) {
            if (s.back() == u')' && s.count(u'(') >= s.count(u')'))
                break;
            s.chop(1);
        }
        if (s.isEmpty() || !text.attributesAt(m.capturedStart()).link.isEmpty())
            continue;
        QString url = QString(s).remove(runBreak);
        if (s.startsWith(u"www."_s, Qt::CaseInsensitive))
            url = u"http://"_s + url;
        else if (!s.contains(u"://"_s))
            url = u"mailto:"_s + url;
        found.append({ m.capturedStart(), s.size(), url });
    }
    for (const Found &f : std::as_const(found)) {
        text.editAttributes(f.start, f.length, [&](TextAttributes &a) {
            a.link = f.url;
            a.foreground = proseLinkColor();
            a.underline = true;
        });
    }
}

namespace {

// How a prose block is drawn: the font and colour of its text, its paragraph style, and the marker
// drawn before a list item's text.
struct ProseBlockLook {
    TextFont font;
    QColor color;
    ParagraphStyle style;
};

// `atStart`: nothing is drawn before the block (a heading then has no space above it).
ProseBlockLook unindentedBlockLook(const TextBlock::Kind &k, bool atStart)
{
    using C = TextBlock::Kind::Case;
    switch (k.kind) {
    case C::heading: {
        const int level = std::clamp(k.level, 1, 6);
        const qreal size = level == 1 ? 24 : level == 2 ? 20 : level == 3 ? 17 : level == 4 ? 16 : 15;
        const qreal before = atStart ? 0 : (level == 1 ? 24 : level == 2 ? 20 : 16);
        return { TextFont::system(size, 600), white(level == 1 ? 0.96 : level <= 5 ? 0.94 : 0.8),
            paragraphStyle(4, level == 1 ? 10 : 8, before) };
    }
    case C::bullet:
    case C::numbered:
        return { TextFont::system(17), bodyColor(), listParagraphStyle() };
    case C::quote: {
        ParagraphStyle s = paragraphStyle(5, 10, 0);
        s.headIndent = 12;
        s.firstLineHeadIndent = 12;
        return { TextFont::system(15), white(0.68), s };
    }
    case C::rule:
        return { TextFont::system(11), white(0.2), paragraphStyle(0, 12, 4) };
    case C::paragraph:
    case C::code:
    case C::copyable:
    case C::table:
    case C::gap:
        break;
    }
    return { TextFont::system(17), bodyColor(), paragraphStyle(5, 16, 0) };
}

// The width of one quote level: its bar and the room after it.
constexpr qreal quoteIndent = 12;

// How many quotes stand around a block: a quote block is inside one at least.
int quoteBarCount(const TextBlock::Kind &k)
{
    return k.kind == TextBlock::Kind::Case::quote ? std::max(1, k.quoteLevel) : k.quoteLevel;
}

// A block inside list items is indented by one list indent per item around it; inside quotes, by one
// quote indent per quote, whose bars stand in it (each bar a tab stop on).
ProseBlockLook proseBlockLook(const TextBlock::Kind &k, bool atStart)
{
    ProseBlockLook look = unindentedBlockLook(k, atStart);
    if (k.kind == TextBlock::Kind::Case::quote || k.quoteLevel > 0) {
        if (k.kind == TextBlock::Kind::Case::quote) { // its bars replace the one quote indent
            look.style.headIndent = 0;
            look.style.firstLineHeadIndent = 0;
        } else {
            look.color = white(std::min(qreal(look.color.alphaF()), qreal(0.78)));
        }
        const int levels = quoteBarCount(k);
        QList<qreal> stops;
        for (int q = 1; q <= levels; ++q)
            stops.append(quoteIndent * q);
        for (const qreal stop : std::as_const(look.style.tabStops))
            stops.append(stop + quoteIndent * levels);
        look.style.tabStops = stops;
        look.style.headIndent += quoteIndent * levels;
    }
    if (k.kind == TextBlock::Kind::Case::bullet || k.kind == TextBlock::Kind::Case::numbered) {
        if (k.loose)
            look.style.paragraphSpacing = 16; // a loose list's items are spaced as paragraphs
    }
    // (Tab stops count from where the line starts, which the indent moves along with them.)
    if (k.depth > 0) {
        const qreal indent = listIndent * k.depth;
        look.style.headIndent += indent;
        look.style.firstLineHeadIndent += indent;
    }
    // One bar per quote, as tall as the block (drawn beside its text, wrapped lines included), where
    // the tabs before its first line leave room.
    for (int q = 0; q < quoteBarCount(k); ++q)
        look.style.bars.append(listIndent * k.depth + quoteIndent * q);
    return look;
}

const TextAttributes &quoteBarAttributes()
{
    static const TextAttributes a { TextFont::system(15), white(0.22), {}, {}, false };
    return a;
}

// The room for the quotes' bars (see proseBlockLook) before the block: a tab to the next quote
// indent per quote around it.
void appendQuoteBars(AttributedText &out, const TextBlock::Kind &k)
{
    for (int q = 0; q < quoteBarCount(k); ++q)
        out.append(u"\t", quoteBarAttributes());
}

bool isProseText(const TextBlock::Kind &k)
{
    return !k.isFramed() && !k.isGap();
}

// What stands before a block's text: its quote bars, then a list item's marker: a bullet or the numeral
// as written, then a tab to the hanging indent. A task item's box (ticked or not, drawn, not a control)
// takes the bullet's place, or follows the numeral.
void appendListMarker(AttributedText &out, const TextBlock::Kind &k)
{
    using C = TextBlock::Kind::Case;
    using Task = TextBlock::Kind::Task;
    appendQuoteBars(out, k);
    const QString box = k.task == Task::open ? u"\u2610"_s : k.task == Task::done ? u"\u2611"_s : QString();
    const TextAttributes boxLook { TextFont::system(17), white(k.task == Task::done ? 0.62 : 0.5), {}, {}, false };
    if (k.kind == C::bullet && !box.isEmpty()) {
        out.append(QString(box + u'\t'), boxLook);
    } else if (k.kind == C::bullet) {
        out.append(u"\u2022\t", TextAttributes { TextFont::system(17), white(0.42), {}, {}, false });
    } else if (k.kind == C::numbered) {
        out.append(
            QString(k.index() + u".\t"_s), TextAttributes { TextFont::system(14, 600), white(0.42), {}, {}, false });
        if (!box.isEmpty())
            out.append(QString(box + u' '), boxLook);
    }
}

// Appends the rendering of one prose block; `settled` blocks may be served from the inline memo.
void appendProseBlock(AttributedText &out, const TextBlock::Kind &k, bool settled)
{
    if (!isProseText(k))
        return;
    const ProseBlockLook look = proseBlockLook(k, out.isEmpty());
    if (k.kind == TextBlock::Kind::Case::rule) {
        // A thin line of box-drawing strokes.
        AttributedText rule;
        appendQuoteBars(rule, k);
        rule.append(QString(24, u'\u2500'), TextAttributes { look.font, look.color, {}, {}, false });
        ParagraphStyle style = look.style;
        style.direction = Qt::LeftToRight; // (no strong character)
        appendParagraph(out, rule, style);
        return;
    }
    AttributedText piece;
    appendListMarker(piece, k);
    const AttributedText text = inlineRunText(k.text, look.font, look.color, settled);
    ParagraphStyle style = look.style;
    style.direction = firstStrongDirection(text.text()).first;
    if (piece.isEmpty()) {
        appendParagraph(out, text, style);
    } else {
        piece.append(text);
        appendParagraph(out, piece, style);
    }
}

// The block that is still growing in a streaming run: its last block that is neither framed nor a gap.
qsizetype growingProseBlock(const TextBlockList &blocks)
{
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        if (isProseText(blocks.at(i).kind))
            return blocks.at(i).kind.kind == TextBlock::Kind::Case::rule ? -1 : i; // a rule never grows
    }
    return -1;
}

// Words of a growing block, read on their own, that leave markup open (an emphasis, a bracket, a code
// span, a link's destination), held apart from what follows them: they read the same as long as no
// later text reaches what they left open, and are read again with it once some may. Without them,
// a block whose emphasis stays open would be read from that emphasis on at every step.
struct HeldLevel {
    qsizetype textFrom = 0; ///< where the words start in the block's text
    qsizetype drawnFrom = 0; ///< and in the drawing
    OpenMarkup::Kinds opens = 0; ///< what they leave open
    OpenMarkup::Kinds opensUpTo = 0; ///< what they and the levels before them leave open
};

// The growing block of the streaming run, drawn in place at the end of the run's rendering. Its first
// `finalLength` units read the same whatever is appended to them, as long as the appended text reaches
// nothing its held levels leave open (see `settleGrowingRun`, `HeldLevel`); their drawing ends at
// `finalSize`, so a step cuts the rendering back there and reads only the rest.
struct GrowingBlockDraw {
    bool valid = false;
    qsizetype index = -1;
    TextBlock::Kind::Case kind = TextBlock::Kind::Case::gap;
    int level = 0;
    QString itemIndex;
    qsizetype start = 0; ///< where the block's paragraph starts in the rendering
    QString text; ///< the block's text at the last step (let go of while it is lengthened on trust)
    qsizetype textSize = 0; ///< its length
    qsizetype cursorSize = 0; ///< the streaming cursor's length at its end
    qsizetype finalLength = 0;
    qsizetype finalSize = 0;
    qsizetype nextSettleAt = 0;
    bool leavesNothingOpen = false; ///< the text's reading left nothing open (see `readingLeavesNothingOpen`)
    // Where that was last found by a reading: the text's length then (without the cursor) and the
    // drawing's. Plain text appended since reads as itself.
    qsizetype readLength = 0;
    qsizetype readSize = 0;
    int depth = 0; ///< the block's list depth
    ProseBlockLook look; ///< the block's look, the same while the same block grows
    TextAttributes plainText; ///< its plain text's attributes (made once a block, not at every step)
    /// The last step put plain characters in front of the cursor: the rendering's last run is then
    /// `plainText`'s and holds the cursor and the character before it, and its last paragraph run is the
    /// block's, from `start` to the end, so the next plain characters go in without a compare.
    bool plainRunLast = false;
    int quoteLevel = 0;
    TextBlock::Kind::Task task = TextBlock::Kind::Task::none;
    qsizetype scannedTo = 0; ///< see `settleWords`
    /// Where the drawing's first strong character stands, which gives the paragraph its direction
    /// (-1: none up to `directionScannedTo`, the drawing's end when it was last looked at).
    qsizetype strongAt = -1;
    qsizetype directionScannedTo = 0;
    /// The words held within the final part that leave markup open (see `HeldLevel`), in text order.
    QList<HeldLevel> levels;
};

// After plain text was appended to a text whose reading left nothing open: its last new word start
// (as `settleWords` takes them) settles without a reading, the text up to it being that reading and the
// plain words after it.
// `out` is the drawing, whose plain words after the reading may hold breaks of long runs: where they
// end is walked to from the reading's end, which then moves on to there.
void settleAppendedWords(GrowingBlockDraw &g, QStringView text, const AttributedText &out)
{
    const qsizetype lowest = std::max({ g.readLength, g.finalLength + 2, text.size() - 8 });
    for (qsizetype q = std::min(text.size(), g.text.size() - 2) - 1; q >= lowest; --q) {
        if (text[q - 1] != u' ' || text[q].isSpace() || text[q - 2].isSpace())
            continue;
        g.finalLength = q;
        g.finalSize = drawnEndOf(out.text(), g.readSize, text.sliced(g.readLength, q - g.readLength));
        g.readLength = q;
        g.readSize = g.finalSize;
        return;
    }
}

// Keeps the growing block's paragraph direction (in its look) that of its drawing's first strong
// character: a step looks only at what it drew from `changedFrom` on, unless that character was drawn
// again. True when the direction changed.
bool followDirection(const AttributedText &out, GrowingBlockDraw &g, qsizetype changedFrom)
{
    if (g.strongAt >= 0 && g.strongAt < changedFrom)
        return false;
    const qsizetype from = std::max(g.start, std::min(g.directionScannedTo, changedFrom));
    const auto [direction, at] = firstStrongDirection(out.text(), from);
    g.strongAt = at;
    g.directionScannedTo = out.size();
    if (direction == g.look.style.direction)
        return false;
    g.look.style.direction = direction;
    return true;
}

// The streaming run drawn last: its blocks and their rendering, whose first `settledSize` characters
// are the blocks before the growing one. The next step of the same run cuts the rendering back to
// them (or into the growing block) and draws only what changed, in place: a step costs what was
// appended, not the run.
struct StreamingProseMemo {
    TextBlockList blocks;
    /// The run was let go of to be lengthened (see `releaseGrowingProseRun`): `blocks` then keeps only
    /// where it lies (its tail let go of), and its next draw is still taken on trust.
    bool lengthened = false;
    qsizetype settledCount = 0;
    qsizetype settledSize = 0;
    QList<qsizetype> settledEnds; ///< the rendering's size after each settled block
    AttributedText rendered;
    /// An earlier state of `rendered`, which a view held while `rendered` was drawn on (see
    /// AttributedText::prepareInPlaceEdit).
    AttributedText spare;
    GrowingBlockDraw growing;
};

StreamingProseMemo &streamingProseMemo()
{
    static StreamingProseMemo memo;
    return memo;
}

// How many leading blocks of `blocks` are those of `before`: the shared settled store answers for its
// range at once, the few blocks after it are compared.
qsizetype sameLeadingBlocks(const TextBlockList &before, const TextBlockList &blocks, qsizetype limit)
{
    qsizetype k = std::min(before.sharedStorePrefix(blocks), limit);
    while (k < limit && before.at(k).kind == blocks.at(k).kind)
        ++k;
    return k;
}

QStringView withoutStreamingCursor(const QString &text)
{
    return endsWithStreamingCursor(text) ? QStringView(text).chopped(streamingCursor.size()) : QStringView(text);
}

// Whether the block's text after its final part left nothing open, and its final part holds nothing
// open either: a lone piece of markup appended then finds nothing to close.
bool opensNothingHeld(const GrowingBlockDraw &g)
{
    return g.leavesNothingOpen && g.levels.isEmpty();
}

// (A text that lost characters may have its final part reach into the cursor's blank: it is read anew.)
bool sameGrowingBlock(const GrowingBlockDraw &g, qsizetype index, const TextBlock::Kind &k)
{
    return g.valid && g.index == index && g.kind == k.kind && g.level == k.level && g.depth == k.depth
        && g.quoteLevel == k.quoteLevel && g.task == k.task && g.itemIndex == k.index()
        && withoutStreamingCursor(k.text).size() >= g.finalLength
        && QStringView(k.text).first(g.finalLength) == QStringView(g.text).first(g.finalLength);
}

// Moves the growing block's final part on as `settleGrowingRun` does for a lone growing text, and
// redraws the rest after it.
// `out` holds the block's reading already, which is the settled part's, the newly settled words' and
// the rest's one after the other: only the mark moves.
void settleGrowingBlock(GrowingBlockDraw &g, const AttributedText &out)
{
    // (Tested before the call: most steps settle nothing.)
    if (!settleDue(g.text.size(), g.finalLength, g.nextSettleAt))
        return;
    RunBreaks breaks = runBreaksAfter(QStringView(out.text()).first(g.finalSize));
    OpenMarkup::Kinds opens = 0;
    const auto words = settleWords(
        g.text, g.finalLength, g.nextSettleAt, g.scannedTo, g.look.font, g.look.color, false, &breaks, &opens);
    if (!words || holdsUnpairedSurrogate(QStringView(g.text).sliced(words->end)))
        return;
    if (opens != 0) {
        // Words that leave something open are held when the rest of the text (read with them) does not
        // reach it: they then read as they do on their own, the rest after them.
        const QStringView after = QStringView(g.text).sliced(words->end);
        unitsLookedAt() += after.size();
        if (OpenMarkup::reachedByUnread(after) & opens)
            return;
        const OpenMarkup::Kinds before = g.levels.isEmpty() ? 0 : g.levels.last().opensUpTo;
        g.levels.append(HeldLevel { g.finalLength, g.finalSize, opens, OpenMarkup::Kinds(before | opens) });
    }
    g.finalLength = words->end;
    g.finalSize += words->drawnSize;
}

// Reads the growing block's `text` after its final part with the prose reader. When what it reads
// may reach what a held level leaves open, the final part is cut back to that level's start and read
// again from there, until nothing held is reached. False when the text cannot be read so, or the cut
// went back to the block's start (a fresh reading then draws it whole).
bool readAfterHeld(GrowingBlockDraw &g, const QString &text)
{
    InlineMarkdownReader &reader = proseReader();
    for (;;) {
        const QStringView rest = QStringView(text).sliced(g.finalLength);
        if (!readProse(rest))
            return false;
        if (g.levels.isEmpty())
            return true;
        unitsLookedAt() += rest.size();
        const OpenMarkup::Kinds reached = OpenMarkup::reachedBy(rest, reader.spans());
        if ((reached & g.levels.last().opensUpTo) == 0)
            return true;
        // The last level reached, and what follows it, is read again (a closer closes the nearest
        // opener it may): the levels looked through here go.
        qsizetype i = g.levels.size() - 1;
        while ((g.levels.at(i).opens & reached) == 0)
            --i;
        g.finalLength = g.levels.at(i).textFrom;
        g.finalSize = g.levels.at(i).drawnFrom;
        g.levels.resize(i);
        g.scannedTo = 0;
        g.nextSettleAt = 0; // (the longer rest settles again at once)
        if (g.finalLength == 0)
            return false;
    }
}

// The usual step of a streamed answer, taken first: plain characters put in front of the cursor of the
// block drawn last (lengthened at its end, as `drawGrowingBlock` is told), whose plain run holds the
// cursor; so is one piece of markup that finds nothing open to close. What `drawGrowingBlock` does
// then, without its other cases; false when it is not that step.
bool lengthenPlainRun(AttributedText &out, GrowingBlockDraw &g, const TextBlock::Kind &k)
{
    const qsizetype cursor = g.cursorSize;
    const qsizetype beforeSize = g.textSize - cursor;
    const QStringView now = withoutStreamingCursor(k.text);
    if (now.size() <= beforeSize || k.text.size() - now.size() != cursor)
        return false;
    const QStringView before = QStringView(k.text).first(beforeSize);
    const QStringView added = QStringView(k.text).sliced(beforeSize);
    const bool plain = appendsPlainText(before, added);
    if (!plain && !(opensNothingHeld(g) && appendsOneOpenPiece(before, added)))
        return false;
    g.leavesNothingOpen = g.leavesNothingOpen && plain;
    const qsizetype changedFrom = out.size() - cursor;
    QString broken;
    out.insertIntoLastRun(cursor, drawnInFrontOf(out, cursor, now.sliced(beforeSize), broken));
    g.text = k.text;
    g.textSize = k.text.size();
    if (g.leavesNothingOpen)
        settleAppendedWords(g, now, out);
    if (g.valid)
        settleGrowingBlock(g, out);
    if (followDirection(out, g, changedFrom))
        out.setTrailingParagraph(g.start, g.look.style);
    return true;
}

// Draws the growing block `k` (block `index` of the run) at the end of `out`, reading only what it
// gained since the last step when it is the same block; `start` is where it begins in `out`.
// `lengthened`: the caller vouches that `k` is the block drawn last with its text lengthened at its end
// (before the cursor), which `g.text` no longer holds.
// (The caller tries `lengthenPlainRun` first.)
void drawGrowingBlock(AttributedText &out, GrowingBlockDraw &g, qsizetype index, const TextBlock::Kind &k,
    qsizetype start, bool lengthened = false)
{
    const bool same = lengthened || (g.start == start && sameGrowingBlock(g, index, k));
    // The same block at the same place looks as it did (its kind, level and depth are compared).
    std::optional<ProseBlockLook> fresh;
    const ProseBlockLook &look = same ? g.look : fresh.emplace(proseBlockLook(k, start == 0));
    bool drawn = false;
    bool plainStep = false; // plain characters went in front of the cursor
    bool intoPlainRun = false; // into the last run, its paragraph run lengthened with it
    qsizetype changedFrom = out.size(); // where the drawing changed
    // A streaming text ends in the cursor, which always reads as plain text: the text before it is
    // what grew.
    const QStringView before
        = lengthened ? QStringView(k.text).first(g.textSize - g.cursorSize) : withoutStreamingCursor(g.text);
    const QStringView now = withoutStreamingCursor(k.text);
    const qsizetype cursor = lengthened ? g.cursorSize : g.text.size() - before.size();
    // (`same` compared the settled part already.)
    const QStringView added = QStringView(k.text).sliced(std::min(before.size(), k.text.size()));
    const bool plain = appendsPlainText(before, added);
    const bool unchanged = same && !lengthened && k.text == g.text;
    // The text after the settled part was only added to at its end (compared once, for both cases below).
    const bool onlyAdded = same && !unchanged
        && (lengthened
            || (now.size() >= before.size()
                && now.sliced(g.finalLength, before.size() - g.finalLength) == before.sliced(g.finalLength)));
    if (onlyAdded && now.size() > before.size() && k.text.size() - now.size() == cursor
        && (plain || (opensNothingHeld(g) && appendsOneOpenPiece(before, added)))) {
        // Plain characters after a reading that ends in plain text: they only lengthen it (in front of
        // the cursor, drawn plain as its last characters). So does one piece of markup that finds
        // nothing to close and nothing after it that closes it.
        g.leavesNothingOpen = g.leavesNothingOpen && plain;
        const TextAttributes &plainText = g.plainText;
        changedFrom = out.size() - cursor;
        QString broken;
        const QStringView lengthenedBy = drawnInFrontOf(out, cursor, now.sliced(before.size()), broken);
        // The cursor in the same plain run: the characters go in front of it.
        if (g.plainRunLast && g.start == start) {
            out.insertIntoLastRun(cursor, lengthenedBy);
            intoPlainRun = true;
        } else if (!out.insertBeforeEnd(cursor, lengthenedBy, plainText)) {
            out.truncate(out.size() - cursor);
            out.append(lengthenedBy, plainText);
            out.append(QStringView(k.text).sliced(now.size()), plainText);
        }
        plainStep = true;
        drawn = true;
    } else if (unchanged) {
        plainStep = g.plainRunLast; // nothing changed
        drawn = true;
    } else if (same && g.finalLength > 0) {
        // (With nothing settled the whole text is read again: one that reads as nothing is drawn plain.)
        if (InlineMarkdownReader &reader = proseReader(); readAfterHeld(g, k.text)) {
            // Changed elsewhere than at its end: the word starts after the settled part are looked at again.
            if (!onlyAdded)
                g.scannedTo = 0;
            changedFrom = g.finalSize;
            out.truncate(g.finalSize);
            appendDrawnSpans(out, reader.spans(), look.font, look.color);
            g.leavesNothingOpen = readingLeavesNothingOpen(reader.spans());
            g.readLength = now.size();
            g.readSize = out.size() - (k.text.size() - now.size());
            if (g.leavesNothingOpen) {
                // The characters after the reading's last markup are drawn as themselves at its end,
                // and the one right after that markup stays in any prefix ending at a later word start:
                // the reading is known from there on as if they had been appended after it, so the
                // last word start among them settles without reading the text again.
                qsizetype plainFrom = now.size();
                while (plainFrom > g.finalLength && !isMarkupOrLinkCharacter(now[plainFrom - 1]))
                    --plainFrom;
                g.readSize = drawnStartOf(out.text(), g.readSize, now.sliced(plainFrom));
                g.readLength = plainFrom;
            }
            drawn = true;
        }
    }
    if (drawn) {
        g.text = k.text;
        g.textSize = g.text.size();
        g.cursorSize = g.text.size() - now.size();
        if (g.leavesNothingOpen && g.text.size() > before.size() + cursor)
            settleAppendedWords(g, now, out);
    } else {
        changedFrom = start;
        out.truncate(start);
        appendListMarker(out, k);
        const qsizetype textStart = out.size();
        bool readAsMarkup = false;
        bool leavesNothingOpen = false;
        out.append(withRunBreaks(renderInlineMarkdownRead(k.text, look.font, look.color, readAsMarkup, &leavesNothingOpen),
            runBreaksAfter(out.text())));
        // A text that cannot be read is drawn whole each step, as a lone growing text is.
        g = GrowingBlockDraw { readAsMarkup, index, k.kind, k.level, k.index(), start, k.text, k.text.size(),
            k.text.size() - now.size(), 0, textStart, 0, leavesNothingOpen, now.size(),
            out.size() - (k.text.size() - now.size()), k.depth, look,
            TextAttributes { look.font, look.color, std::nullopt, {}, false }, false };
        g.quoteLevel = k.quoteLevel;
        g.task = k.task;
    }
    if (g.valid)
        settleGrowingBlock(g, out);
    const bool turned = followDirection(out, g, changedFrom);
    if (!intoPlainRun || turned)
        out.setTrailingParagraph(start, g.look.style);
    g.plainRunLast = plainStep && g.start == start;
}

// Ends the growing block `k` (block `index`, starting at `start`) in place, as `appendProseBlock` draws
// it: the settled words kept, the rest read again, then the line feed. False when it cannot be.
bool finishGrowingBlock(
    AttributedText &out, GrowingBlockDraw &g, qsizetype index, const TextBlock::Kind &k, qsizetype start)
{
    if (g.finalLength == 0 || g.start != start || !sameGrowingBlock(g, index, k))
        return false;
    InlineMarkdownReader &reader = proseReader();
    if (!readAfterHeld(g, k.text))
        return false;
    ProseBlockLook look = proseBlockLook(k, start == 0);
    out.truncate(g.finalSize);
    appendDrawnSpans(out, reader.spans(), look.font, look.color);
    TextAttributes lineFeed = out.attributesAt(out.size() - 1);
    lineFeed.link.clear();
    lineFeed.underline = false;
    out.append(u"\n", lineFeed);
    look.style.direction = firstStrongDirection(QStringView(out.text()).sliced(start)).first;
    out.setTrailingParagraph(start, look.style);
    return true;
}

} // namespace

AttributedText buildProseAttributedText(const TextBlockList &blocks, bool isStreaming)
{
    AttributedText out;
    const qsizetype growing = isStreaming ? growingProseBlock(blocks) : -1;
    for (qsizetype i = 0; i < blocks.size(); ++i)
        appendProseBlock(out, blocks.at(i).kind, i != growing);
    if (out.text().endsWith(u'\n'))
        out.chopLast();
    if (!isStreaming)
        addDetectedLinks(out);
    return out;
}

namespace {

// The streaming run `blocks`, whose block `growing` grows, drawn from the memo of the run drawn last:
// the settled blocks it shares kept, the rest drawn.
[[gnu::noinline]] AttributedText drawStreamingRun(StreamingProseMemo &memo, const TextBlockList &blocks, qsizetype growing)
{
    memo.rendered.prepareInPlaceEdit(memo.spare);
    const qsizetype limit = std::min(memo.settledCount, growing);
    // The settled blocks that stay (a growing block can turn out to end the run again, when the line
    // after it opens a fence or a table): the drawing is cut back to them.
    if (const qsizetype kept = sameLeadingBlocks(memo.blocks, blocks, limit); kept < memo.settledCount) {
        if (kept == 0) {
            memo = {};
        } else {
            memo.rendered.truncate(memo.settledEnds.at(kept - 1));
            memo.settledCount = kept;
            memo.settledSize = memo.rendered.size();
            memo.settledEnds.resize(kept);
            memo.growing = {};
        }
    }
    if (growing > memo.settledCount) {
        // The block that grew before is finished: drawn whole with its line feed, as settled blocks
        // are; its settled words stay as they were drawn and only the rest is read again.
        qsizetype from = memo.settledCount;
        if (finishGrowingBlock(memo.rendered, memo.growing, from, blocks.at(from).kind, memo.settledSize)) {
            memo.settledEnds.append(memo.rendered.size());
            ++from;
        } else {
            memo.rendered.truncate(memo.settledSize);
        }
        for (qsizetype i = from; i < growing; ++i) {
            appendProseBlock(memo.rendered, blocks.at(i).kind, true);
            memo.settledEnds.append(memo.rendered.size());
        }
        memo.settledCount = growing;
        memo.settledSize = memo.rendered.size();
        memo.growing = {};
    }
    memo.blocks = blocks;
    // Whatever follows the growing block draws nothing (gaps).
    drawGrowingBlock(memo.rendered, memo.growing, growing, blocks.at(growing).kind, memo.settledSize);
    return memo.rendered;
}

} // namespace

AttributedText proseAttributedText(const TextBlockList &blocks, bool isStreaming)
{
    if (isStreaming) {
        const qsizetype growing = growingProseBlock(blocks);
        if (growing < 0) // nothing grows: no cut back to a settled part
            return buildProseAttributedText(blocks, true);
        StreamingProseMemo &memo = streamingProseMemo();
        if (std::exchange(memo.lengthened, false)) [[likely]] {
            const TextBlock::Kind &k = blocks.at(growing).kind;
            GrowingBlockDraw &g = memo.growing;
            // The run let go of, with only its growing block lengthened: drawn from what was kept (plain
            // characters in front of the cursor first, the usual step).
            if (blocks.liesWith(memo.blocks) && g.valid && g.index == growing && memo.settledCount == growing
                && k.text.size() > g.textSize && endsWithStreamingCursor(k.text)) {
                // The view may still hold the drawing of the step before: it is not copied whole.
                memo.rendered.prepareInPlaceEdit(memo.spare);
                if (!(g.plainRunLast && g.start == memo.settledSize && lengthenPlainRun(memo.rendered, g, k)))
                    drawGrowingBlock(memo.rendered, g, growing, k, memo.settledSize, true);
                memo.blocks.adoptTail(blocks);
                return memo.rendered;
            }
            memo = {};
        }
        return drawStreamingRun(memo, blocks, growing);
    }
    const QString key = proseMemoKey(blocks);
    FifoMemo<AttributedText> &memo = proseTextMemo();
    if (const AttributedText *hit = memo.find(key))
        return *hit;
    AttributedText built = buildProseAttributedText(blocks, false);
    memo.insert(key, built);
    return built;
}

void releaseGrowingProseRun(const TextBlockList &run)
{
    StreamingProseMemo &memo = streamingProseMemo();
    if (memo.lengthened)
        return; // let go of already, and lengthened only since
    // The very list drawn last (whose growing block the memo drew), all its blocks before that one
    // drawn as settled.
    const bool drawnLast
        = memo.growing.valid && memo.settledCount == memo.growing.index && memo.blocks.isSameList(run);
    if (!drawnLast)
        return; // the memo holds an earlier list, not the one to be lengthened
    memo.lengthened = true;
    memo.blocks.releaseTail();
    memo.growing.text = QString();
}

void endGrowingProseRunTrust()
{
    StreamingProseMemo &memo = streamingProseMemo();
    if (memo.lengthened)
        memo = {};
}

namespace ProseRendererCaches {

void reset()
{
    proseTextMemo() = FifoMemo<AttributedText>(256);
    streamingProseMemo() = {};
    growingRunMemo() = {};
    inlineRunMemo() = FifoMemo<AttributedText>(2048);
    ::unitsLookedAt() = 0;
}

qsizetype proseMemoCount()
{
    return proseTextMemo().values.size();
}

qsizetype inlineRunMemoCount()
{
    return inlineRunMemo().values.size();
}

qsizetype unitsLookedAt()
{
    return ::unitsLookedAt();
}

} // namespace ProseRendererCaches
