#include "base/text/InlineMarkdown.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every forward scan below is bounded or remembered, so that a block costs time in proportion to its
// length whatever it holds (thousands of unclosed links or unmatched closers included).

constexpr int noNode = -1;

} // namespace

// The reader's nodes, named (not file-local) so that the reader's storage may hold them.
namespace InlineMarkdownNodes {

struct Node {
    // The node's text: a slice of the block (or of a literal) while it is one, else `joined`.
    QStringView view;
    QString joined;
    bool isJoined = false;
    char16_t delim = 0; // '*', '_' or '~' for a delimiter run
    int count = 0; // characters left in the run
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
    bool active = false; // a "[" that may still open a link; a run that is still on the delimiter list
    bool bracket = false; // a "[" or "![" that may open a link or an image
    bool image = false; // a "![" 
    // Emphasis is marked by difference: a level changes by the delta from this node on.
    int strongDelta = 0;
    int emphasisDelta = 0;
    int strikeDelta = 0;
    bool code = false;
    QString link;
    // The delimiter list: every run still active, and the runs of the same character.
    int prev = noNode;
    int next = noNode;
    int prevSame = noNode;
    int nextSame = noNode;

    [[nodiscard]] QStringView text() const { return isJoined ? QStringView(joined) : view; }
    void clearText()
    {
        view = {};
        joined.clear();
        isJoined = false;
    }
    /// Adds `t` to the text: the slice grows when `t` follows it in the same string.
    void appendText(QStringView t)
    {
        if (!isJoined && view.data() + view.size() == t.data()) {
            view = QStringView(view.data(), view.size() + t.size());
            return;
        }
        if (!isJoined) {
            joined = view.toString();
            isJoined = true;
        }
        joined += t;
    }
};

} // namespace InlineMarkdownNodes

namespace {

using InlineMarkdownNodes::Node;

bool isAsciiPunct(char32_t c)
{
    return c < 128 && QChar::isPunct(c) ? true : (c < 128 && QStringView(u"$+<=>^`|~").contains(QChar(c)));
}

bool isPunct(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

bool isSpaceOrEnd(QStringView s, qsizetype i)
{
    return i < 0 || i >= s.size() || s[i].isSpace();
}

int inlineDelimiterKind(char16_t c)
{
    return c == u'*' ? 0 : c == u'_' ? 1 : 2;
}

// What ends a bare link destination.
bool isAsciiSpaceOrControl(QChar c)
{
    return c.unicode() <= u' ' || c.unicode() == 0x7F;
}

bool isLinkSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

/// The first of `chars` at or after a position, remembered: a later search from inside the span the
/// last one crossed gives the same answer without reading it again.
struct InlineNextOf {
    QStringView chars;
    qsizetype from = -1;
    qsizetype found = -1; // -1: none from `from` to the end

    qsizetype find(QStringView s, qsizetype q)
    {
        if (from >= 0 && q >= from && (found < 0 || q <= found))
            return found;
        from = q;
        found = -1;
        for (qsizetype i = q; i < s.size(); ++i) {
            if (std::find(chars.begin(), chars.end(), s[i]) != chars.end()) {
                found = i;
                break;
            }
        }
        return found;
    }
};

/// Where a bare link destination starting at a position ends, for every start in one run of text
/// without white space: a run's ends are found in one pass, and the runs of later starts lie further on.
struct InlineDestinationEnds {
    qsizetype from = 0;
    qsizetype to = -1; // the run is [from, to); `to` is the first unescaped white space or the end
    std::vector<qint32> ends; // by start - from, relative to `from`; valid at the starts a scan can have
    // The scratch lists of `build`, kept for the next run.
    std::vector<quint32> depth;
    std::vector<qint32> nearest;

    qsizetype endFrom(QStringView s, qsizetype p)
    {
        if (p < from || p >= to || to < 0)
            build(s, p);
        return from + ends[size_t(p - from)];
    }

    // Backslash pairs are read from `p` on, as the scan from any later start reads them: such a start
    // follows "(" or white space, so it never falls inside a pair.
    void build(QStringView s, qsizetype p)
    {
        from = p;
        // Parentheses open before each position ("(" counting up, ")" down); an unescaped ")" is marked
        // by a set top bit.
        constexpr quint32 closingBit = 0x80000000u;
        depth.clear();
        qint32 d = 0;
        qint32 lowest = 0;
        qint32 highest = 0;
        qsizetype i = p;
        while (i < s.size() && !isAsciiSpaceOrControl(s[i])) {
            if (s[i] == u'\\' && i + 1 < s.size()) {
                depth.push_back(quint32(d) & ~closingBit);
                depth.push_back(quint32(d) & ~closingBit);
                i += 2;
                continue;
            }
            depth.push_back((quint32(d) & ~closingBit) | (s[i] == u')' ? closingBit : 0));
            if (s[i] == u'(')
                highest = std::max(highest, ++d);
            else if (s[i] == u')')
                lowest = std::min(lowest, --d);
            ++i;
        }
        to = std::min(i, s.size());
        const qsizetype n = qsizetype(depth.size());
        const qint32 runEnd = qint32(to - from);
        ends.assign(size_t(std::max<qsizetype>(n, 1)), runEnd);
        // A scan from x stops at the first ")" at its own depth: walk back, keeping the nearest ")"
        // seen at each depth.
        nearest.assign(size_t(highest - lowest + 1), -1);
        auto depthAt = [&](qsizetype x) {
            const quint32 v = depth[size_t(x)] & ~closingBit;
            return qint32(v << 1) >> 1; // sign-extend the 31-bit depth
        };
        for (qsizetype x = n - 1; x >= 0; --x) {
            const size_t level = size_t(depthAt(x) - lowest);
            if (depth[size_t(x)] & closingBit)
                nearest[level] = qint32(x);
            if (nearest[level] >= 0)
                ends[size_t(x)] = nearest[level];
        }
    }
};

/// The starts of a text's backtick runs, by length (the short lengths in a list, so that a reader's
/// next text reuses their storage).
struct InlineBacktickRuns {
    static constexpr int shortLengths = 32;
    std::vector<std::vector<qsizetype>> byShortLength; // by length - 1
    QHash<int, std::vector<qsizetype>> byLongLength;

    void clear()
    {
        for (auto &starts : byShortLength)
            starts.clear();
        byLongLength.clear();
    }
    void add(int length, qsizetype start)
    {
        if (length > shortLengths) {
            byLongLength[length].push_back(start);
            return;
        }
        if (byShortLength.size() < size_t(length))
            byShortLength.resize(size_t(length));
        byShortLength[size_t(length - 1)].push_back(start);
    }
    /// The starts of the runs of `length`, or null when there are none.
    [[nodiscard]] const std::vector<qsizetype> *find(int length) const
    {
        if (length > shortLengths) {
            const auto it = byLongLength.constFind(length);
            return it == byLongLength.constEnd() ? nullptr : &*it;
        }
        return size_t(length) <= byShortLength.size() && !byShortLength[size_t(length - 1)].empty()
            ? &byShortLength[size_t(length - 1)]
            : nullptr;
    }
};

// An e-mail autolink's address: a local part of letters, digits and ".!#$%&'*+/=?^_`{|}~-", "@", and
// labels of letters, digits and inner hyphens joined by dots.
bool isEmailAddress(QStringView t)
{
    const qsizetype at = t.indexOf(u'@');
    if (at < 1 || at + 1 >= t.size())
        return false;
    const auto ascii = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    for (const QChar c : t.first(at)) {
        if (!ascii(c) && !QStringView(u".!#$%&'*+/=?^_`{|}~-").contains(c))
            return false;
    }
    for (const QStringView label : t.sliced(at + 1).split(u'.')) {
        if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        for (const QChar c : label) {
            if (!ascii(c) && c != u'-')
                return false;
        }
    }
    return true;
}

// The lists of a parse, kept by the reader from run to run.
struct ParserLists {
    std::vector<Node> nodes;
    std::vector<size_t> brackets;
    InlineDestinationEnds destinationEnds;
    InlineBacktickRuns backtickRuns;
};

struct Parser {
    QStringView s;
    ParserLists &lists;
    std::vector<Node> &nodes = lists.nodes;
    std::vector<size_t> &brackets = lists.brackets; // indices of "[" nodes
    size_t deadBrackets = 0; // the lowest entries of `brackets` may not open links (a link closed above them)
    int head = noNode; // the delimiter list, in text order
    int tail = noNode;
    int kindTail[3] = { noNode, noNode, noNode };

    InlineDestinationEnds &destinationEnds = lists.destinationEnds;
    InlineNextOf angleEnd { u">\n" };
    InlineNextOf titleEnd[3] = { { u"\"" }, { u"'" }, { u")" } };
    qsizetype afterDestinationFrom = -1; // the last destination end read on, and what followed it
    std::optional<qsizetype> afterDestinationEnd;
    InlineBacktickRuns &backtickRuns = lists.backtickRuns;
    bool backtickRunsRead = false;
    // Something that text appended at the end could still close: a code span opener without its
    // closer, or a link's destination or title that reached the end unfinished.
    bool openAtEnd = false;

    void text(QStringView t)
    {
        if (t.isEmpty())
            return;
        if (!nodes.empty() && nodes.back().delim == 0 && !nodes.back().code && nodes.back().link.isEmpty()
            && !nodes.back().bracket)
            nodes.back().appendText(t);
        else
            nodes.push_back(Node { .view = t });
    }

    /// Text that is not a slice of the block (a decoded character reference).
    void literal(QString t)
    {
        if (!nodes.empty() && nodes.back().delim == 0 && !nodes.back().code && nodes.back().link.isEmpty()
            && !nodes.back().bracket) {
            nodes.back().appendText(t);
            return;
        }
        Node n;
        n.joined = std::move(t);
        n.isJoined = true;
        nodes.push_back(std::move(n));
    }

    void linkDelimiter(int i)
    {
        Node &d = nodes[size_t(i)];
        d.prev = tail;
        if (tail != noNode)
            nodes[size_t(tail)].next = i;
        else
            head = i;
        tail = i;
        int &same = kindTail[inlineDelimiterKind(d.delim)];
        d.prevSame = same;
        if (same != noNode)
            nodes[size_t(same)].nextSame = i;
        same = i;
    }

    void unlinkDelimiter(int i)
    {
        Node &d = nodes[size_t(i)];
        if (!d.active)
            return;
        d.active = false;
        (d.prev != noNode ? nodes[size_t(d.prev)].next : head) = d.next;
        (d.next != noNode ? nodes[size_t(d.next)].prev : tail) = d.prev;
        int &same = kindTail[inlineDelimiterKind(d.delim)];
        if (d.prevSame != noNode)
            nodes[size_t(d.prevSame)].nextSame = d.nextSame;
        (d.nextSame != noNode ? nodes[size_t(d.nextSame)].prevSame : same) = d.prevSame;
        d.prev = d.next = d.prevSame = d.nextSame = noNode;
    }

    /// Matches the closers from node `bottom` on with openers from there on. Each closer looks back only
    /// over its own character's runs and, once a look found nothing, never again below that closer for
    /// closers of the same kind; whatever a match encloses leaves the list.
    void processEmphasis(int bottom)
    {
        int openersBottom[3][2][3];
        for (auto &byOpen : openersBottom)
            for (auto &byLength : byOpen)
                for (int &b : byLength)
                    b = bottom;
        int first = noNode;
        for (int d = tail; d != noNode && d >= bottom; d = nodes[size_t(d)].prev)
            first = d;
        for (int c = first; c != noNode;) {
            Node &closer = nodes[size_t(c)];
            const int following = closer.next;
            if (!closer.canClose) {
                c = following;
                continue;
            }
            const int kind = inlineDelimiterKind(closer.delim);
            int &floor = openersBottom[kind][closer.canOpen ? 1 : 0][closer.original % 3];
            while (closer.count > 0) {
                int o = closer.prevSame;
                for (; o != noNode && o >= floor; o = nodes[size_t(o)].prevSame) {
                    const Node &op = nodes[size_t(o)];
                    if (!op.canOpen || op.count == 0)
                        continue;
                    if (closer.delim == u'~' && (op.count != 2 || closer.count != 2))
                        continue;
                    if ((op.canClose || closer.canOpen) && (op.original + closer.original) % 3 == 0
                        && !(op.original % 3 == 0 && closer.original % 3 == 0))
                        continue;
                    break;
                }
                if (o == noNode || o < floor) {
                    floor = c;
                    break;
                }
                Node &op = nodes[size_t(o)];
                const int use = (closer.delim == u'~') ? 2 : (op.count >= 2 && closer.count >= 2 ? 2 : 1);
                if (closer.delim == u'~') { // strike-through leaves what it encloses on the list
                    nodes[size_t(o) + 1].strikeDelta += 1;
                    closer.strikeDelta -= 1;
                } else {
                    (use == 2 ? nodes[size_t(o) + 1].strongDelta : nodes[size_t(o) + 1].emphasisDelta) += 1;
                    (use == 2 ? closer.strongDelta : closer.emphasisDelta) -= 1;
                    while (closer.prev != noNode && closer.prev > o)
                        unlinkDelimiter(closer.prev);
                }
                op.count -= use;
                closer.count -= use;
                if (op.count == 0)
                    unlinkDelimiter(o);
            }
            // A run that can no longer close and cannot open has nothing left to do on the list.
            if (closer.count == 0 || !closer.canOpen)
                unlinkDelimiter(c);
            c = following;
        }
    }

    // What follows a link destination: white space, an optional title, white space and ")"; returns the
    // index after the ")".
    std::optional<qsizetype> afterDestination(qsizetype i)
    {
        if (i == afterDestinationFrom)
            return afterDestinationEnd;
        const qsizetype from = i;
        auto skipSpace = [&] {
            while (i < s.size() && isLinkSpace(s[i]))
                ++i;
        };
        std::optional<qsizetype> result;
        skipSpace();
        bool titleOk = true;
        if (i >= s.size())
            openAtEnd = true;
        if (i < s.size() && (s[i] == u'"' || s[i] == u'\'' || s[i] == u'(')) {
            InlineNextOf &ends = titleEnd[s[i] == u'"' ? 0 : s[i] == u'\'' ? 1 : 2];
            qsizetype end = ends.find(s, i + 1);
            // A closing quote after a backslash is the title's text.
            const auto escaped = [&](qsizetype at) {
                qsizetype n = 0;
                while (at - 1 - n > i && s[at - 1 - n] == u'\\')
                    ++n;
                return n % 2 == 1;
            };
            while (end >= 0 && escaped(end))
                end = ends.find(s, end + 1);
            if (end < 0) {
                titleOk = false;
                openAtEnd = true;
            } else {
                i = end + 1;
                skipSpace();
                openAtEnd = openAtEnd || i >= s.size();
            }
        }
        if (titleOk && i < s.size() && s[i] == u')')
            result = i + 1;
        afterDestinationFrom = from;
        afterDestinationEnd = result;
        return result;
    }

    // "(destination "title")" after a closing bracket; returns the end index and the destination.
    std::optional<std::pair<qsizetype, QString>> linkTail(qsizetype i)
    {
        if (i >= s.size() || s[i] != u'(') {
            openAtEnd = openAtEnd || i >= s.size();
            return std::nullopt;
        }
        ++i;
        while (i < s.size() && isLinkSpace(s[i]))
            ++i;
        QStringView dest; // copied only once the link holds
        if (i < s.size() && s[i] == u'<') {
            const qsizetype close = angleEnd.find(s, i + 1);
            if (close < 0 || s[close] != u'>') {
                openAtEnd = openAtEnd || close < 0;
                return std::nullopt;
            }
            dest = s.sliced(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype end = destinationEnds.endFrom(s, i);
            dest = s.sliced(i, end - i);
            i = end;
        }
        const auto end = afterDestination(i);
        if (!end)
            return std::nullopt;
        return std::pair { *end, decodeMarkdownText(dest) };
    }

    void closeBracket(qsizetype &i)
    {
        if (brackets.empty()) {
            text(s.sliced(i, 1));
            ++i;
            return;
        }
        const size_t opener = brackets.back();
        // (Images may hold links: a link leaves the image openers before it open.)
        const bool mayOpen = nodes[opener].active && (brackets.size() > deadBrackets || nodes[opener].image);
        brackets.pop_back();
        deadBrackets = std::min(deadBrackets, brackets.size());
        const auto destination = mayOpen ? linkTail(i + 1) : std::nullopt;
        if (!destination) {
            text(s.sliced(i, 1));
            ++i;
            return;
        }
        processEmphasis(int(opener) + 1);
        const bool image = nodes[opener].image;
        nodes[opener].clearText();
        nodes[opener].active = false;
        nodes[opener].bracket = false;
        // An image is drawn as its alternative text, linked to its address (nothing is fetched).
        for (size_t k = opener + 1; k < nodes.size(); ++k)
            nodes[k].link = destination->second;
        while (tail != noNode && size_t(tail) > opener)
            unlinkDelimiter(tail);
        if (!image)
            deadBrackets = brackets.size(); // no links inside links (an image may be in one)
        i = destination->first;
    }

    bool autolink(qsizetype &i)
    {
        // Stops at the next "<" at the latest, so each character is read by one autolink at most.
        qsizetype close = i + 1;
        while (close < s.size() && s[close] != u'>' && s[close] != u'<' && s[close] != u' ' && s[close] != u'\n')
            ++close;
        if (close >= s.size() || s[close] != u'>')
            return false;
        const QStringView inner = s.sliced(i + 1, close - i - 1);
        if (inner.isEmpty())
            return false;
        const qsizetype colon = inner.indexOf(u':');
        QString link;
        if (colon >= 2 && colon <= 32 && inner[0].isLetter()) {
            link = inner.toString();
        } else if (isEmailAddress(inner)) {
            link = u"mailto:"_s + inner;
        } else {
            return false;
        }
        nodes.push_back(Node { .view = inner, .link = link });
        i = close + 1;
        return true;
    }

    void delimiterRun(qsizetype &i)
    {
        const QChar c = s[i];
        qsizetype j = i;
        while (j < s.size() && s[j] == c)
            ++j;
        const int n = int(j - i);
        if (c == u'~' && n != 2) {
            text(s.sliced(i, n));
            i = j;
            return;
        }
        const QChar before = i > 0 ? s[i - 1] : QChar(u' ');
        const QChar after = j < s.size() ? s[j] : QChar(u' ');
        const bool beforeSpace = isSpaceOrEnd(s, i - 1);
        const bool afterSpace = isSpaceOrEnd(s, j);
        const DelimiterFlanks flanks = delimiterFlanks(c, before, beforeSpace, after, afterSpace);
        Node d { .view = s.sliced(i, n), .delim = c.unicode(), .count = n, .original = n };
        d.canOpen = flanks.canOpen;
        d.canClose = flanks.canClose;
        // A run that can neither open nor close only ever stays text.
        d.active = d.canOpen || d.canClose;
        nodes.push_back(d);
        if (d.active)
            linkDelimiter(int(nodes.size() - 1));
        i = j;
    }

    void readBacktickRuns()
    {
        backtickRunsRead = true;
        for (qsizetype k = 0; k < s.size();) {
            if (s[k] != u'`') {
                ++k;
                continue;
            }
            qsizetype m = k;
            while (m < s.size() && s[m] == u'`')
                ++m;
            backtickRuns.add(int(std::min<qsizetype>(m - k, INT_MAX)), k);
            k = m;
        }
    }

    void codeSpan(qsizetype &i)
    {
        qsizetype j = i;
        while (j < s.size() && s[j] == u'`')
            ++j;
        const qsizetype n = j - i;
        if (!backtickRunsRead)
            readBacktickRuns();
        // The closer: the first backtick run of the same length after the opening one.
        if (const std::vector<qsizetype> *runs = backtickRuns.find(int(std::min<qsizetype>(n, INT_MAX)))) {
            const auto k = std::lower_bound(runs->begin(), runs->end(), j);
            if (k != runs->end()) {
                QStringView content = s.sliced(j, *k - j);
                const auto stripped = [](auto c) {
                    return c.size() >= 2 && c.startsWith(u' ') && c.endsWith(u' ') && !c.trimmed().isEmpty()
                        ? c.sliced(1, c.size() - 2)
                        : c;
                };
                if (content.contains(u'\n')) {
                    // A line end inside code is a space.
                    Node code { .code = true };
                    code.joined = stripped(content.toString().replace(u'\n', u' '));
                    code.isJoined = true;
                    nodes.push_back(std::move(code));
                } else {
                    nodes.push_back(Node { .view = stripped(content), .code = true });
                }
                i = *k + n;
                return;
            }
        }
        openAtEnd = true; // a closer may still come
        text(s.sliced(i, n));
        i = j;
    }

    void run()
    {
        // Room for the most nodes a block of markup makes, so that a long one is never moved while it is
        // read (pages that stay unused are never touched).
        nodes.reserve(size_t(s.size() / 2 + 8));
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (c == u'\\' && i + 1 < s.size() && isAsciiPunct(s[i + 1].unicode())) {
                text(s.sliced(i + 1, 1));
                i += 2;
            } else if (c == u'\\' && i + 1 < s.size() && s[i + 1] == u'\n') {
                text(s.sliced(i + 1, 1)); // a hard line break
                i += 2;
            } else if (c == u'&') {
                if (auto reference = characterReference(s.sliced(i))) {
                    literal(std::move(reference->first));
                    i += reference->second;
                } else {
                    text(s.sliced(i, 1));
                    ++i;
                }
            } else if (c == u'!' && i + 1 < s.size() && s[i + 1] == u'[') {
                nodes.push_back(Node { .view = s.sliced(i, 2), .active = true, .bracket = true, .image = true });
                brackets.push_back(nodes.size() - 1);
                i += 2;
            } else if (c == u'`') {
                codeSpan(i);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                delimiterRun(i);
            } else if (c == u'[') {
                nodes.push_back(Node { .view = s.sliced(i, 1), .active = true, .bracket = true });
                brackets.push_back(nodes.size() - 1);
                ++i;
            } else if (c == u']') {
                closeBracket(i);
            } else if (c == u'<' && autolink(i)) {
            } else {
                qsizetype j = i + 1;
                while (j < s.size() && !startsInlineMarkup(s[j]) && !(s[j] == u'!' && j + 1 < s.size() && s[j + 1] == u'['))
                    ++j;
                text(s.sliced(i, j - i));
                i = j;
            }
        }
        processEmphasis(0);
    }
};

bool hasUnpairedSurrogate(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate()) {
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (s[i].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// A long block's lists are let go rather than held for the thread's life.
constexpr size_t keptNodes = 4096;

} // namespace

struct InlineMarkdownReader::Storage {
    ParserLists lists;
    bool leftNothingOpen = false;
    std::vector<InlineSpanView> spans;
    /// Per span: where its text lies in `joined` when it joins pieces that are not one slice, else -1.
    std::vector<std::pair<qsizetype, qsizetype>> stored;
    QString joined;
};

InlineMarkdownReader::InlineMarkdownReader()
    : d(std::make_unique<Storage>())
{
}

InlineMarkdownReader::~InlineMarkdownReader() = default;

const std::vector<InlineSpanView> &InlineMarkdownReader::spans() const
{
    return d->spans;
}

bool InlineMarkdownReader::leftNothingOpen() const
{
    return d->leftNothingOpen;
}

bool InlineMarkdownReader::read(QStringView text)
{
    Storage &st = *d;
    st.spans.clear();
    st.stored.clear();
    st.leftNothingOpen = false;
    st.joined.truncate(0);
    ParserLists &lists = st.lists;
    lists.nodes.clear();
    lists.brackets.clear();
    if (lists.nodes.capacity() > keptNodes)
        std::vector<Node>().swap(lists.nodes);
    if (lists.brackets.capacity() > keptNodes)
        std::vector<size_t>().swap(lists.brackets);
    InlineDestinationEnds &ends = lists.destinationEnds;
    if (ends.ends.capacity() > 4 * keptNodes || ends.nearest.capacity() > 4 * keptNodes
        || ends.depth.capacity() > 4 * keptNodes)
        ends = {};
    ends.from = 0;
    ends.to = -1;
    lists.backtickRuns.clear();
    if (hasUnpairedSurrogate(text))
        return false;
    // The nodes stay after the reading: the spans' texts and links may lie in them.
    Parser p { .s = text, .lists = lists };
    p.run();
    st.leftNothingOpen = !p.openAtEnd && p.brackets.empty() && p.head == noNode;
    int strong = 0;
    int emphasis = 0;
    int strike = 0;
    for (const Node &n : lists.nodes) {
        strong += n.strongDelta;
        emphasis += n.emphasisDelta;
        strike += n.strikeDelta;
        const QStringView t = n.delim ? n.text().first(n.count) : n.text();
        if (t.isEmpty())
            continue;
        const QString *link = n.link.isEmpty() ? nullptr : &n.link;
        if (!st.spans.empty()) {
            InlineSpanView &last = st.spans.back();
            if (last.strong == (strong > 0) && last.emphasis == (emphasis > 0) && last.code == n.code
                && (last.link == link || (last.link && link && *last.link == *link))
                && last.strikethrough == (strike > 0)) {
                // The span's text: one slice while its pieces follow one another, else joined in `joined`
                // (the last span's, at its end).
                auto &[from, length] = st.stored.back();
                if (from < 0 && last.text.data() + last.text.size() == t.data()) {
                    last.text = QStringView(last.text.data(), last.text.size() + t.size());
                } else {
                    if (from < 0) {
                        from = st.joined.size();
                        st.joined += last.text;
                    }
                    st.joined += t;
                    length = st.joined.size() - from;
                }
                continue;
            }
        }
        st.spans.push_back(InlineSpanView { t, strong > 0, emphasis > 0, n.code, link, strike > 0 });
        st.stored.emplace_back(-1, 0);
    }
    for (size_t i = 0; i < st.spans.size(); ++i) {
        if (st.stored[i].first >= 0)
            st.spans[i].text = QStringView(st.joined).sliced(st.stored[i].first, st.stored[i].second);
    }
    return true;
}

std::optional<std::pair<QString, qsizetype>> characterReference(QStringView s)
{
    if (s.size() < 3 || s[0] != u'&')
        return std::nullopt;
    if (s[1] == u'#') {
        qsizetype i = 2;
        const bool hex = s[i] == u'x' || s[i] == u'X';
        if (hex)
            ++i;
        const qsizetype digitsFrom = i;
        const qsizetype maxDigits = hex ? 6 : 7;
        char32_t value = 0;
        for (; i < s.size() && i - digitsFrom <= maxDigits; ++i) {
            const char16_t c = s[i].unicode();
            const int digit = c >= u'0' && c <= u'9' ? c - u'0'
                : hex && c >= u'a' && c <= u'f'     ? c - u'a' + 10
                : hex && c >= u'A' && c <= u'F'     ? c - u'A' + 10
                                                    : -1;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + char32_t(digit);
        }
        const qsizetype digits = i - digitsFrom;
        if (digits < 1 || digits > maxDigits || i >= s.size() || s[i] != u';')
            return std::nullopt;
        // NUL, surrogates and what lies past Unicode are the replacement character.
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            value = 0xFFFD;
        return std::pair { QString::fromUcs4(&value, 1), i + 1 };
    }
    // The longest name has 31 letters.
    qsizetype i = 1;
    while (i < s.size() && i <= 32 && s[i].unicode() < 0x80 && s[i].isLetterOrNumber())
        ++i;
    if (i == 1 || i >= s.size() || s[i] != u';' || !s[1].isLetter())
        return std::nullopt;
    const QStringView value = namedCharacterReference(s.sliced(1, i - 1));
    if (value.isEmpty())
        return std::nullopt;
    return std::pair { value.toString(), i + 1 };
}

QString decodeMarkdownText(QStringView text)
{
    if (!text.contains(u'\\') && !text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'\\' && i + 1 < text.size() && isAsciiPunct(text[i + 1].unicode())) {
            out += text[i + 1];
            i += 2;
        } else if (auto reference = text[i] == u'&' ? characterReference(text.sliced(i)) : std::nullopt) {
            out += reference->first;
            i += reference->second;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::optional<QList<InlineSpan>> parseInlineMarkdown(QStringView text)
{
    thread_local InlineMarkdownReader reader;
    if (!reader.read(text))
        return std::nullopt;
    QList<InlineSpan> spans;
    spans.reserve(qsizetype(reader.spans().size()));
    for (const InlineSpanView &span : reader.spans()) {
        spans.append(InlineSpan { span.text.toString(), span.strong, span.emphasis, span.code,
            span.link ? *span.link : QString(), span.strikethrough });
    }
    return spans;
}

bool isShowingVaultLink(const QUrl &url)
{
    if (url.scheme().compare(u"obsidian", Qt::CaseInsensitive) != 0)
        return false;
    const QString action = url.host().toLower();
    return action == u"open" || action == u"search";
}

bool isOpenableLink(const QString &destination)
{
    // A streaming answer asks about the same link at every step until it is finished: the last answer
    // is kept.
    thread_local std::optional<std::pair<QString, bool>> last;
    if (last && last->first == destination)
        return last->second;
    const QUrl url(destination, QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme().toLower() : QString();
    const bool openable = scheme == u"http" || scheme == u"https" || scheme == u"mailto" || isShowingVaultLink(url);
    last = std::pair { destination, openable };
    return openable;
}

bool isOpenableDockLink(const QString &destination, LinkOrigin origin)
{
    const QUrl url(destination.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return true;
    return origin == LinkOrigin::noteSource && (isShowingVaultLink(url) || scheme == u"slack" || scheme == u"notion");
}

DelimiterFlanks delimiterFlanks(QChar delimiter, QChar before, bool beforeSpace, QChar after, bool afterSpace)
{
    const bool left = !afterSpace && (!isPunct(after) || beforeSpace || isPunct(before));
    const bool right = !beforeSpace && (!isPunct(before) || afterSpace || isPunct(after));
    if (delimiter == u'_')
        return { left && (!right || isPunct(before)), right && (!left || isPunct(after)) };
    return { left, right };
}
