#include "panel/markdown/InlineMarkdown.h"

#include <QUrl>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Node {
    QString text;
    char16_t delim = 0; // '*', '_' or '~' for a delimiter run
    int count = 0; // characters left in the run
    int original = 0;
    bool canOpen = false;
    bool canClose = false;
    bool active = false; // still on the delimiter stack
    int strong = 0;
    int emphasis = 0;
    bool code = false;
    QString link;
};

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

struct Parser {
    QStringView s;
    std::vector<Node> nodes;
    std::vector<size_t> brackets; // indices of "[" nodes

    void text(QStringView t)
    {
        if (t.isEmpty())
            return;
        if (!nodes.empty() && nodes.back().delim == 0 && !nodes.back().code && nodes.back().link.isEmpty()
            && nodes.back().text != u"[")
            nodes.back().text += t;
        else
            nodes.push_back(Node { .text = t.toString() });
    }

    void processEmphasis(size_t bottom)
    {
        for (size_t c = bottom; c < nodes.size(); ++c) {
            Node &closer = nodes[c];
            while (closer.active && closer.canClose && closer.count > 0) {
                size_t o = c;
                bool found = false;
                while (o > bottom) {
                    --o;
                    const Node &op = nodes[o];
                    if (!op.active || op.delim != closer.delim || !op.canOpen || op.count == 0)
                        continue;
                    if (closer.delim == u'~' && (op.count != 2 || closer.count != 2))
                        continue;
                    if ((op.canClose || closer.canOpen) && (op.original + closer.original) % 3 == 0
                        && !(op.original % 3 == 0 && closer.original % 3 == 0))
                        continue;
                    found = true;
                    break;
                }
                if (!found)
                    break;
                Node &op = nodes[o];
                const int use = (closer.delim == u'~') ? 2 : (op.count >= 2 && closer.count >= 2 ? 2 : 1);
                for (size_t k = o + 1; k < c; ++k) {
                    if (closer.delim == u'~')
                        continue; // strike-through adds no style
                    if (use == 2)
                        ++nodes[k].strong;
                    else
                        ++nodes[k].emphasis;
                    if (nodes[k].delim)
                        nodes[k].active = false;
                }
                op.count -= use;
                closer.count -= use;
                if (op.count == 0)
                    op.active = false;
            }
            if (closer.count == 0)
                closer.active = false;
        }
    }

    // "(destination "title")" after a closing bracket; returns the end index and the destination.
    std::optional<std::pair<qsizetype, QString>> linkTail(qsizetype i) const
    {
        if (i >= s.size() || s[i] != u'(')
            return std::nullopt;
        ++i;
        auto skipSpace = [&] {
            while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n'))
                ++i;
        };
        skipSpace();
        QString dest;
        if (i < s.size() && s[i] == u'<') {
            const qsizetype close = s.indexOf(u'>', i + 1);
            if (close < 0 || s.sliced(i + 1, close - i - 1).contains(u'\n'))
                return std::nullopt;
            dest = s.sliced(i + 1, close - i - 1).toString();
            i = close + 1;
        } else {
            int depth = 0;
            const qsizetype from = i;
            while (i < s.size() && !s[i].isSpace()) {
                if (s[i] == u'\\' && i + 1 < s.size()) {
                    i += 2;
                    continue;
                }
                if (s[i] == u'(')
                    ++depth;
                if (s[i] == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++i;
            }
            dest = s.sliced(from, i - from).toString();
        }
        skipSpace();
        if (i < s.size() && (s[i] == u'"' || s[i] == u'\'' || s[i] == u'(')) {
            const QChar close = s[i] == u'(' ? u')' : s[i];
            const qsizetype end = s.indexOf(close, i + 1);
            if (end < 0)
                return std::nullopt;
            i = end + 1;
            skipSpace();
        }
        if (i >= s.size() || s[i] != u')')
            return std::nullopt;
        return std::pair { i + 1, dest };
    }

    void closeBracket(qsizetype &i)
    {
        if (brackets.empty()) {
            text(u"]");
            ++i;
            return;
        }
        const size_t opener = brackets.back();
        brackets.pop_back();
        const auto tail = nodes[opener].active ? linkTail(i + 1) : std::nullopt;
        if (!tail) {
            text(u"]");
            ++i;
            return;
        }
        processEmphasis(opener + 1);
        nodes[opener].text.clear();
        nodes[opener].active = false;
        for (size_t k = opener + 1; k < nodes.size(); ++k) {
            nodes[k].link = tail->second;
            if (nodes[k].delim)
                nodes[k].active = false;
        }
        for (size_t b : brackets)
            nodes[b].active = false; // no links inside links
        i = tail->first;
    }

    bool autolink(qsizetype &i)
    {
        const qsizetype close = s.indexOf(u'>', i + 1);
        if (close < 0)
            return false;
        const QStringView inner = s.sliced(i + 1, close - i - 1);
        if (inner.isEmpty() || inner.contains(u' ') || inner.contains(u'<') || inner.contains(u'\n'))
            return false;
        const qsizetype colon = inner.indexOf(u':');
        QString link;
        if (colon >= 2 && colon <= 32 && inner[0].isLetter()) {
            link = inner.toString();
        } else if (inner.contains(u'@') && !inner.startsWith(u'@') && !inner.endsWith(u'@')) {
            link = u"mailto:"_s + inner;
        } else {
            return false;
        }
        nodes.push_back(Node { .text = inner.toString(), .link = link });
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
        const bool left = !afterSpace && (!isPunct(after) || beforeSpace || isPunct(before));
        const bool right = !beforeSpace && (!isPunct(before) || afterSpace || isPunct(after));
        Node d { .text = s.sliced(i, n).toString(), .delim = c.unicode(), .count = n, .original = n, .active = true };
        if (c == u'_') {
            d.canOpen = left && (!right || isPunct(before));
            d.canClose = right && (!left || isPunct(after));
        } else {
            d.canOpen = left;
            d.canClose = right;
        }
        nodes.push_back(d);
        i = j;
    }

    void codeSpan(qsizetype &i)
    {
        qsizetype j = i;
        while (j < s.size() && s[j] == u'`')
            ++j;
        const qsizetype n = j - i;
        for (qsizetype k = j; k < s.size();) {
            if (s[k] != u'`') {
                ++k;
                continue;
            }
            qsizetype m = k;
            while (m < s.size() && s[m] == u'`')
                ++m;
            if (m - k == n) {
                QString content = s.sliced(j, k - j).toString();
                if (content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' ')
                    && !content.trimmed().isEmpty())
                    content = content.sliced(1, content.size() - 2);
                nodes.push_back(Node { .text = content, .code = true });
                i = m;
                return;
            }
            k = m;
        }
        text(s.sliced(i, n));
        i = j;
    }

    void run()
    {
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (c == u'\\' && i + 1 < s.size() && isAsciiPunct(s[i + 1].unicode())) {
                text(s.sliced(i + 1, 1));
                i += 2;
            } else if (c == u'`') {
                codeSpan(i);
            } else if (c == u'*' || c == u'_' || c == u'~') {
                delimiterRun(i);
            } else if (c == u'[') {
                nodes.push_back(Node { .text = u"["_s, .active = true });
                brackets.push_back(nodes.size() - 1);
                ++i;
            } else if (c == u']') {
                closeBracket(i);
            } else if (c == u'<' && autolink(i)) {
            } else {
                qsizetype j = i + 1;
                while (j < s.size() && !QStringView(u"\\`*_~[]<").contains(s[j]))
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

std::optional<QList<InlineSpan>> parseInlineMarkdown(QStringView text)
{
    if (hasUnpairedSurrogate(text))
        return std::nullopt;
    Parser p { text, {}, {} };
    p.run();
    QList<InlineSpan> spans;
    for (const Node &n : p.nodes) {
        const QString t = n.delim ? n.text.left(n.count) : n.text;
        if (t.isEmpty())
            continue;
        InlineSpan span { t, n.strong > 0, n.emphasis > 0, n.code, n.link };
        if (!spans.isEmpty()) {
            InlineSpan &last = spans.last();
            if (last.strong == span.strong && last.emphasis == span.emphasis && last.code == span.code
                && last.link == span.link) {
                last.text += t;
                continue;
            }
        }
        spans.append(span);
    }
    return spans;
}

bool isOpenableLink(const QString &destination)
{
    const QUrl url(destination, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"obsidian";
}
