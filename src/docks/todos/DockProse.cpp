/*
 * Turns Markdown bodies into compact styled text in two passes and memoises the outcome.
 * dockProseAttributed looks the title and text up in one shared table and on a miss calls
 * renderDockProse, which has dockProseBlocks reduce the text to heading and paragraph lines and
 * then styles each paragraph through dockProseInline. The memoised runs leave the paragraph size
 * and colour open, so one entry can serve several views once dockProseStyled has filled the gaps
 * in a copy. The label functions at the end do not touch the memo.
 */
#include "docks/todos/DockProse.h"

#include "base/text/WhiteOpacity.h"
#include "docks/todos/TodoLogic.h"
#include "base/text/InlineMarkdown.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using DockProseCache = QHash<QString, std::optional<AttributedText>>;

DockProseCache &dockProseCache()
{
    static DockProseCache cache;
    return cache;
}

/// A run that leaves the font size and colour to the view.
TextAttributes inheritedAttributes()
{
    TextAttributes a;
    a.font = TextFont::system(0);
    a.foreground = QColor();
    return a;
}

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && isBlank(s[from]))
        ++from;
    while (to > from && isBlank(s[to - 1]))
        --to;
    return s.sliced(from, to - from).toString();
}

// Matches horizontal rules and table separator rows such as |:---|---:|, which have no words to
// show. A lone dash passes too, which is what a bullet without text has become after trimming.
bool isRulerLine(QStringView s)
{
    for (QChar c : s) {
        if (c != u'|' && c != u'-' && c != u':' && c != u' ')
            return false;
    }
    return true;
}

/// Lower-cased letters, marks and digits only.
QString comparable(const QString &text)
{
    // Working on code points keeps letters outside the basic plane whole. With spaces and
    // punctuation gone, "Fix: crash!" and "fix crash" both come out as "fixcrash".
    QString out;
    const QList<uint> points = text.toLower().toUcs4();
    for (const uint p : points) {
        const auto c = char32_t(p);
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

bool isTokenEdge(QChar c)
{
    return QStringView(u"`'\"(),.;:[]").contains(c);
}

} // namespace

// Decides on the core between the edge characters and puts the result back inside them:
// "(3f9a1c7be204)" has a core of 12 hex digits and becomes "(3f9a1c7)".
QString shortenOpaqueToken(const QString &word)
{
    qsizetype from = 0;
    qsizetype to = word.size();
    while (from < to && isTokenEdge(word[from]))
        ++from;
    while (to > from && isTokenEdge(word[to - 1]))
        --to;
    // Fewer UTF-16 units than 12 means fewer characters too: most words stop here.
    if (to - from < 12)
        return word;
    const QString core = word.sliced(from, to - from);
    const QList<uint> points = core.toUcs4();
    if (points.size() < 12)
        return word;
    bool allHex = true;
    bool hexLetter = false;
    bool hexDigit = false;
    bool identifier = true;
    for (const uint p : points) {
        const auto c = char32_t(p);
        const bool asciiDigit = c >= U'0' && c <= U'9';
        const bool hexAlpha = (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
        allHex = allHex && (asciiDigit || hexAlpha);
        hexLetter = hexLetter || hexAlpha;
        hexDigit = hexDigit || asciiDigit;
        identifier = identifier && (QChar::isLetter(c) || QChar::isDigit(c) || c == U'_' || c == U'-');
    }
    QString shortened;
    // Needing both a hex letter and a digit keeps plain numbers, and words spelt only with a to f,
    // out of this branch. It comes before the identifier test because a 40-character hash would
    // pass that one too.
    if (allHex && hexLetter && hexDigit) {
        shortened = core.left(7);
    } else if (points.size() > 27 && identifier) {
        const QList<uint> head = points.first(10);
        for (const uint p : head) {
            const auto c = char32_t(p);
            shortened += QString::fromUcs4(&c, 1);
        }
        shortened += u'\u2026';
    } else {
        return word;
    }
    QString out = word;
    // In both branches the core holds no edge character, so it occurs once in the word and the
    // surrounding punctuation is left as it was.
    out.replace(core, shortened);
    return out;
}

QString shortenOpaqueTokens(const QString &text)
{
    // Only a piece of 12 or more units can change: without one the text stays as it is.
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u' ' ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    if (longest < 12)
        return text;
    // Split on single spaces, keeping empty pieces, so runs of spaces come back as they were.
    QStringList pieces = text.split(u' ');
    for (QString &piece : pieces)
        piece = shortenOpaqueToken(piece);
    return pieces.join(u' ');
}

AttributedText dockProseInline(const QString &paragraph)
{
    AttributedText out;
    const auto spans = parseInlineMarkdown(paragraph);
    if (!spans) {
        out.append(shortenOpaqueTokens(paragraph), inheritedAttributes());
        return out;
    }
    for (const InlineSpan &span : *spans) {
        TextAttributes a = inheritedAttributes();
        if (span.strong)
            a.font.weight = 700;
        if (span.emphasis)
            a.font.italic = true;
        if (span.code)
            a.font.design = TextFont::Design::monospaced;
        a.strikethrough = span.strikethrough;
        // Text written elsewhere opens only web and mail links; any other link stays plain text.
        if (!span.link.isEmpty() && isOpenableDockLink(span.link, LinkOrigin::thirdParty))
            a.link = span.link;
        // A link's visible text is never shortened, whether or not it may be opened.
        out.append(span.link.isEmpty() ? shortenOpaqueTokens(span.text) : span.text, a);
    }
    return out;
}

QList<DockProseEntry> dockProseBlocks(const QString &text, const std::optional<QString> &title)
{
    QString normalised = text;
    normalised.replace(u"\r\n"_s, u"\n"_s);
    // The lines are views into normalised, which must stay alive and unchanged while the loop
    // reads them.
    const QList<QStringView> lines = QStringView(normalised).split(u'\n');
    QList<DockProseEntry> entries;
    bool inCode = false;
    const qsizetype count = std::min<qsizetype>(lines.size(), dockProseLineLimit);
    for (qsizetype i = 0; i < count; ++i) {
        QString line = trimmedBlanks(lines[i]);
        if (line.startsWith(u"```"_s)) {
            // A fence that is never closed leaves inCode set, so the lines after it are dropped.
            inCode = !inCode;
            continue;
        }
        if (inCode || line.isEmpty() || isRulerLine(line))
            continue;
        DockProseEntry entry;
        entry.isHeading = line.startsWith(u'#');
        while (line.startsWith(u'#'))
            line = trimmedBlanks(QStringView(line).sliced(1));
        // Quote marks go before the bullet test, so "> > - item" first becomes "- item" and then
        // "• item".
        while (line.startsWith(u'>'))
            line = trimmedBlanks(QStringView(line).sliced(1));
        // A short line that is bold from end to end counts as a heading. Five is the smallest size
        // with a character between the asterisks, and 59 leaves 55 between them.
        if (line.size() >= 5 && line.size() <= 59 && line.startsWith(u"**"_s) && line.endsWith(u"**"_s)) {
            line = line.sliced(2, line.size() - 4);
            entry.isHeading = true;
        }
        if (line.startsWith(u"- "_s) || line.startsWith(u"* "_s))
            line = u"\u2022 "_s + line.sliced(2);
        if (line.isEmpty())
            continue;
        entry.text = line;
        entries.append(entry);
    }

    // An empty title is no title: both share one memo key.
    if (title && !title->isEmpty()) {
        // Headings before the first paragraph are passed over; the break then ends the search
        // whether or not that paragraph matched, so the index is not used again after a removal.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i].isHeading)
                continue;
            if (comparable(entries[i].text) == comparable(*title))
                entries.removeAt(i);
            break;
        }
    }

    // Runs after the title check so that a heading whose only paragraph repeated the title goes
    // too. Of two headings in a row the first is dropped, since the entry after it is not a
    // paragraph.
    QList<DockProseEntry> kept;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries[i].isHeading || (i + 1 < entries.size() && !entries[i + 1].isHeading))
            kept.append(entries[i]);
    }
    return kept;
}

TextAttributes dockProseHeadingAttributes()
{
    TextAttributes a;
    a.font = TextFont::system(11, 600);
    a.foreground = whiteOpacity(0.40);
    return a;
}

QColor dockProseLinkColor()
{
    return QColor::fromRgbF(0.52f, 0.72f, 0.92f);
}

namespace {

std::optional<AttributedText> renderDockProse(const QString &text, const std::optional<QString> &title)
{
    const QList<DockProseEntry> entries = dockProseBlocks(text, title);
    if (entries.isEmpty())
        return std::nullopt;
    AttributedText out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out.append(u"\n", inheritedAttributes());
        if (entries[i].isHeading)
            out.append(entries[i].text, dockProseHeadingAttributes());
        else
            out.append(dockProseInline(entries[i].text));
    }
    return out;
}

} // namespace

std::optional<AttributedText> dockProseAttributed(const std::optional<QString> &text, const std::optional<QString> &title)
{
    if (!text)
        return std::nullopt;
    // The control character between the parts keeps pairs such as ("ab", "c") and ("a", "bc") from
    // sharing a key.
    const QString key = title.value_or(QString()) + QChar(0x0001) + *text;
    DockProseCache &cache = dockProseCache();
    if (const auto hit = cache.constFind(key); hit != cache.constEnd())
        return *hit;
    std::optional<AttributedText> result = renderDockProse(*text, title);
    // The size is tested before the insert and with a strict comparison, so the memo can reach 401
    // entries; the next miss empties it and leaves one.
    if (cache.size() > dockProseCacheLimit)
        cache = DockProseCache();
    // An empty outcome is stored as well, so text with nothing to show is not parsed again while
    // its entry lasts.
    cache.insert(key, result);
    return result;
}

qsizetype dockProseCacheCount()
{
    return dockProseCache().size();
}

void resetDockProseCache()
{
    dockProseCache() = DockProseCache();
}

AttributedText dockProseStyled(const AttributedText &text, qreal size, double opacity, qreal lineSpacing)
{
    AttributedText out;
    for (const AttributedText::Run &run : text.runs()) {
        TextAttributes a = run.attributes;
        if (a.font.pointSize <= 0)
            a.font.pointSize = size;
        if (!a.foreground.isValid())
            a.foreground = whiteOpacity(opacity);
        // Comes after the colour default so that a link gets the tint whatever colour its run had.
        if (!a.link.isEmpty())
            a.foreground = dockProseLinkColor();
        out.append(QStringView(text.text()).sliced(run.start, run.length), a);
    }
    ParagraphStyle style;
    style.lineSpacing = lineSpacing;
    out.setParagraphStyle(style);
    return out;
}

std::optional<QString> pullRequestChangeSummary(const GitHubToolLogic::PullRequestDetail &detail)
{
    QStringList parts;
    // Both counts must be known for this part, while the file count stands alone: 12 additions,
    // unknown deletions, one changed file and no branches give just "1 file".
    if (detail.additions && detail.deletions)
        parts.append(u"+%1 \u2212%2"_s.arg(*detail.additions).arg(*detail.deletions));
    if (detail.changedFiles)
        parts.append(*detail.changedFiles == 1 ? u"1 file"_s : u"%1 files"_s.arg(*detail.changedFiles));
    if (detail.baseBranch && detail.summary.headBranch && !detail.summary.headBranch->isEmpty())
        parts.append(*detail.baseBranch + u" \u2190 "_s + *detail.summary.headBranch);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u"  \u00B7  "_s);
}

std::optional<QString> noteDetailText(const QString &text)
{
    const QString normalised = TodoLogic::normalizedText(text);
    const qsizetype feed = normalised.indexOf(u'\n');
    if (feed < 0)
        return std::nullopt;
    const QString detail = normalised.sliced(feed + 1).trimmed();
    if (detail.isEmpty())
        return std::nullopt;
    return detail;
}

QString linkSourceLabel(const QUrl &url)
{
    const QString host = url.host();
    if (!host.isEmpty())
        return host.startsWith(u"www."_s) ? host.sliced(4) : host;
    // Reached by links without a host; a mailto link, for example, gives "Mailto".
    const QString scheme = url.scheme();
    if (!scheme.isEmpty())
        return scheme.left(1).toUpper() + scheme.sliced(1).toLower();
    return u"Source"_s;
}
