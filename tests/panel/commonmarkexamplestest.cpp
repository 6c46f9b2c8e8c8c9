// The block parser and the inline reader against CommonMark's own examples (its spec.txt from the npm package
// commonmark-spec that scripts/install-deps installs, or the one QUORVEL_COMMONMARK_SPEC names; skipped without it) and
// a few of GitHub's table, task list and strike-through examples: each example's expected HTML is flattened into blocks
// as the parser flattens its text, and each block's inline content into styled runs as they are drawn, then compared
// with the parser's blocks and the reader's runs. Raw HTML and link reference definitions are left out: the reader
// keeps them as text on purpose. Prints the match figures; fails below the floors.
#include "base/text/InlineMarkdown.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "support/MarkdownBlockShapes.h"

#include <QtTest>

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Turns each example's expected HTML and the parser's result for its Markdown into two parallel
// string lists, block shapes and inline content, so that plain list comparison decides a match.
// HtmlBlocks walks the HTML tags with a stack, OurBlocks walks the parser's blocks, and both write
// inline content through writeRuns, so the two notations have to stay in step. Shapes are compared
// first, since inline lists mean little when the blocks differ. The examples come from a spec file
// on disk and from a fixed list in the code, and the streaming check runs over both.
struct Example {
    int number = 0;
    QString section;
    QString markdown;
    QString html;
};

// Scans line by line with one index that the inner loops share, so an example's body is consumed
// whole and a "#" line inside it is never taken for a section heading. A file that can't be opened
// gives an empty list.
QList<Example> readExamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const QString fence(32, u'`');
    QList<Example> out;
    QString section;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(u"<!-- END TESTS -->"_s))
            break;
        if (line.startsWith(u'#')) {
            // Takes the heading's text without its marks: "## Tabs" sets the section to "Tabs",
            // which then holds for the examples that follow until the next heading.
            static const QRegularExpression heading(uR"re(^#{1,6} +(.*)$)re"_s);
            if (const auto m = heading.match(line); m.hasMatch())
                section = m.captured(1);
            continue;
        }
        if (line != fence + u" example"_s)
            continue;
        Example e;
        // Numbers follow file order from 1, so every example has to be appended, including those
        // the test later leaves out, or the printed numbers would no longer point at the right
        // one.
        e.number = int(out.size()) + 1;
        e.section = section;
        QStringList md;
        // The first ++i steps past the opening fence, and the loop stops with i on the "." line.
        // The next loop's ++i steps past that dot in the same way and stops on the closing fence,
        // which the outer loop's own ++i then skips.
        for (++i; i < lines.size() && lines.at(i) != u"."_s; ++i)
            md.append(lines.at(i));
        QStringList html;
        for (++i; i < lines.size() && lines.at(i) != fence; ++i)
            html.append(lines.at(i));
        // The spec file writes a tab as a visible arrow, so both sides get real tabs back. Joining
        // drops the last line feed, hence the one added here.
        e.markdown = QString(md.join(u'\n') + u'\n').replace(u'\u2192', u'\t');
        e.html = QString(html.join(u'\n') + u'\n').replace(u'\u2192', u'\t');
        // With no lines at all the join above still gives "\n", a blank line instead of an empty
        // text.
        if (md.isEmpty())
            e.markdown.clear();
        out.append(e);
    }
    return out;
}

// GitHub's own examples of its extensions that the reader takes: tables, task list items, strike-through.
QList<Example> githubExamples()
{
    // Opening of the expected HTML shared by the examples below whose table has the header cells
    // abc and def. It ends after the head, so a table without body rows needs just the closing
    // tag.
    const QString table2 = u"<table>\n<thead>\n<tr>\n<th>abc</th>\n<th>def</th>\n</tr>\n</thead>\n"_s;
    return {
        { 198, u"Tables"_s, u"| foo | bar |\n| --- | --- |\n| baz | bim |\n"_s,
            u"<table>\n<thead>\n<tr>\n<th>foo</th>\n<th>bar</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>baz</td>\n<td>bim</td>\n</tr>\n</tbody>\n</table>\n"_s },
        { 199, u"Tables"_s, u"| abc | defghi |\n:-: | -----------:\nbar | baz\n"_s,
            u"<table>\n<thead>\n<tr>\n<th align=\"center\">abc</th>\n<th align=\"right\">defghi</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td align=\"center\">bar</td>\n<td align=\"right\">baz</td>\n</tr>\n</tbody>\n</table>\n"_s },
        { 200, u"Tables"_s, u"| f\\|oo  |\n| ------ |\n| b `\\|` az |\n| b **\\|** im |\n"_s,
            u"<table>\n<thead>\n<tr>\n<th>f|oo</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>b <code>|</code> az</td>\n</tr>\n<tr>\n<td>b <strong>|</strong> im</td>\n</tr>\n</tbody>\n</table>\n"_s },
        { 201, u"Tables"_s, u"| abc | def |\n| --- | --- |\n| bar | baz |\n> bar\n"_s,
            table2
                + u"<tbody>\n<tr>\n<td>bar</td>\n<td>baz</td>\n</tr>\n</tbody>\n</table>\n<blockquote>\n<p>bar</p>\n</blockquote>\n"_s },
        { 202, u"Tables"_s, u"| abc | def |\n| --- | --- |\n| bar | baz |\nbar\n\nbar\n"_s,
            table2
                + u"<tbody>\n<tr>\n<td>bar</td>\n<td>baz</td>\n</tr>\n<tr>\n<td>bar</td>\n<td></td>\n</tr>\n</tbody>\n</table>\n<p>bar</p>\n"_s },
        { 203, u"Tables"_s, u"| abc | def |\n| --- |\n| bar |\n"_s, u"<p>| abc | def |\n| --- |\n| bar |</p>\n"_s },
        { 204, u"Tables"_s, u"| abc | def |\n| --- | --- |\n| bar |\n| bar | baz | boo |\n"_s,
            table2
                + u"<tbody>\n<tr>\n<td>bar</td>\n<td></td>\n</tr>\n<tr>\n<td>bar</td>\n<td>baz</td>\n</tr>\n</tbody>\n</table>\n"_s },
        { 205, u"Tables"_s, u"| abc | def |\n| --- | --- |\n"_s, table2 + u"</table>\n"_s },
        { 279, u"Task list items"_s, u"- [ ] foo\n- [x] bar\n"_s,
            u"<ul>\n<li><input disabled=\"\" type=\"checkbox\"> foo</li>\n<li><input checked=\"\" disabled=\"\" type=\"checkbox\"> bar</li>\n</ul>\n"_s },
        { 280, u"Task list items"_s, u"- [x] foo\n  - [ ] bar\n  - [x] baz\n- [ ] bim\n"_s,
            u"<ul>\n<li><input checked=\"\" disabled=\"\" type=\"checkbox\"> foo\n<ul>\n<li><input disabled=\"\" type=\"checkbox\"> bar</li>\n<li><input checked=\"\" disabled=\"\" type=\"checkbox\"> baz</li>\n</ul>\n</li>\n<li><input disabled=\"\" type=\"checkbox\"> bim</li>\n</ul>\n"_s },
        { 492, u"Strikethrough"_s, u"This ~~has a\n\nnew paragraph~~.\n"_s,
            u"<p>This ~~has a</p>\n<p>new paragraph~~.</p>\n"_s },
        { 493, u"Strikethrough"_s, u"This will ~~~not~~~ strike.\n"_s, u"<p>This will ~~~not~~~ strike.</p>\n"_s },
        { 0, u"Strikethrough"_s, u"Use ~~old~~ new.\n"_s, u"<p>Use <del>old</del> new.</p>\n"_s },
    };
}

// Raw HTML and link reference definitions, which the reader keeps as text.
bool usesRawHtmlOrDefinitions(const Example &e)
{
    // These sections go out whole, whatever their examples contain; the patterns below catch the
    // same constructs in other sections.
    if (e.section == u"HTML blocks" || e.section == u"Raw HTML" || e.section == u"Link reference definitions")
        return true;
    // Finds a definition at the start of a line, also behind quote marks or indentation: "> [foo]:
    // /url" matches, "see [foo]: x" does not.
    static const QRegularExpression definition(uR"re((^|\n)[ >]*\[[^\]]+\]:)re"_s);
    // Matches "][" or a bracket pair not followed by "(" or ":". A task item's "[ ] foo" matches
    // as well, which is why the check below also asks for a link in the expected HTML.
    static const QRegularExpression reference(uR"re(\]\[|\[[^\]]*\](?![(:]))re"_s);
    // After the tag name a space, "/" or ">" has to follow. An autolink such as "<https:" has a
    // colon there, so examples with autolinks stay in.
    static const QRegularExpression tag(uR"re(<(?:[A-Za-z][A-Za-z0-9-]*(?:[\s/>])|/[A-Za-z]|!--|\?|![A-Z]))re"_s);
    if (e.markdown.contains(definition))
        return true;
    // A reference link with its definition elsewhere reads as text too.
    if (e.markdown.contains(reference) && e.html.contains(u"<a href"_s) && !e.markdown.contains(u"]("_s))
        return true;
    // (A tag inside code leaves its example out too.)
    return e.markdown.contains(tag);
}

QString unescapeHtml(QString t)
{
    // The ampersand goes last: "&amp;lt;" has to become the text "&lt;", and replacing "&amp;"
    // first would let the next step turn it into "<".
    t.replace(u"&quot;"_s, u"\""_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
    return t;
}

// Both the expected and the reader's addresses pass through here, so a difference in
// percent-encoding alone is no mismatch: "/a%20b" and "/a b" both come out as "/a b".
QString normalisedHref(const QString &href)
{
    return QUrl::fromPercentEncoding(unescapeHtml(href).toUtf8());
}

// Without the line feeds and spaces the HTML writer puts around a block's content (a decoded no-break
// space or tab stays).
QString trimmedLineEnds(const QString &t)
{
    // The kept text is the half-open range from b to e. Text of nothing but spaces and line feeds
    // ends with b equal to e and gives an empty string. QString::trimmed would also take tabs and
    // no-break spaces.
    qsizetype b = 0;
    qsizetype e = t.size();
    while (b < e && (t[b] == u'\n' || t[b] == u' '))
        ++b;
    while (e > b && (t[e - 1] == u'\n' || t[e - 1] == u' '))
        --e;
    return t.sliced(b, e - b);
}

// Styled runs as drawn: each piece of text with its styles, pieces of equal styles joined, written
// "text{s,e,c,d,->link}".
struct DrawnRun {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool struck = false;
    // Empty means no link.
    QString link;
    // The text is left out on purpose. The link counts as a style, so neighbouring links to
    // different addresses stay separate runs.
    [[nodiscard]] bool sameStyle(const DrawnRun &o) const
    {
        return strong == o.strong && emphasis == o.emphasis && code == o.code && struck == o.struck && link == o.link;
    }
};

// Joining makes the result independent of how a side happened to cut its text: strong "a", strong
// "b" and plain "c" are written as "ab{s}|c", the same as strong "ab" and plain "c".
QString writeRuns(const QList<DrawnRun> &runs)
{
    QList<DrawnRun> joined;
    for (const DrawnRun &r : runs) {
        // Dropped before the style check, so that an empty piece lying between two pieces of equal
        // style doesn't keep them apart.
        if (r.text.isEmpty())
            continue;
        if (!joined.isEmpty() && joined.last().sameStyle(r))
            joined.last().text += r.text;
        else
            joined.append(r);
    }
    QStringList out;
    for (const DrawnRun &r : std::as_const(joined)) {
        QStringList styles;
        if (r.strong)
            styles.append(u"s"_s);
        if (r.emphasis)
            styles.append(u"e"_s);
        if (r.code)
            styles.append(u"c"_s);
        if (r.struck)
            styles.append(u"d"_s);
        if (!r.link.isEmpty())
            styles.append(u"->"_s + r.link);
        out.append(r.text + (styles.isEmpty() ? QString() : u'{' + styles.join(u',') + u'}'));
    }
    return out.join(u'|');
}

// The drawn runs of a block text, as the reader reads it.
QString inlineHtml(const QString &text)
{
    const auto spans = parseInlineMarkdown(text);
    // A marker and not an empty string, because the tests remove empty entries before comparing
    // and the failure would vanish with them.
    if (!spans)
        return u"(unreadable)"_s;
    QList<DrawnRun> runs;
    // The values fill DrawnRun in the order its fields are declared; moving a field there changes
    // what is set here.
    for (const InlineSpan &s : *spans)
        runs.append({ s.text, s.strong, s.emphasis, s.code, s.strikethrough,
            s.link.isEmpty() ? QString() : normalisedHref(s.link) });
    return writeRuns(runs);
}

// The drawn runs of an expected block's inner HTML: an image is its alternative text linked to its
// address, a hard break the line feed after it, titles go, addresses are decoded.
QString normalisedInnerHtml(QString html)
{
    // Runs before the tag loop, whose pattern doesn't know images. An image with address "/u" and
    // alternative text "foo" becomes a link to "/u" around "foo", and any title is dropped with
    // the match.
    static const QRegularExpression image(uR"re(<img src="([^"]*)" alt="([^"]*)"(?: title="[^"]*")? />)re"_s);
    html.replace(image, u"<a href=\"\\1\">\\2</a>"_s);
    html.replace(u"<br />\n"_s, u"\n"_s);
    static const QRegularExpression tag(
        uR"re(<(/?)(em|strong|code|del|a)(?: href="([^"]*)"(?: title="[^"]*")?)?>)re"_s);
    QList<DrawnRun> runs;
    // Counters, not flags: with strong nested in strong, the inner closing tag leaves the count at
    // 1 and the text after it stays strong.
    int strong = 0;
    int emphasis = 0;
    int code = 0;
    int struck = 0;
    QStringList links;
    qsizetype from = 0;
    // Appends the text from the last tag's end up to `end` with the styles in force now, so it has
    // to run before a tag changes the counters. For "a <em>b</em>" it is called three times,
    // giving "a " plain, "b" with emphasis and an empty tail, written as "a |b{e}".
    const auto piece = [&](qsizetype end) {
        runs.append({ unescapeHtml(html.sliced(from, end - from)), strong > 0, emphasis > 0, code > 0, struck > 0,
            links.isEmpty() ? QString() : links.first() }); // a link around an image is what a click opens
    };
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        piece(m.capturedStart());
        from = m.capturedEnd();
        // An opening tag raises its counter by 1 and a closing tag lowers it by 1.
        const int step = m.captured(1).isEmpty() ? 1 : -1;
        const QString name = m.captured(2);
        if (name == u"strong")
            strong += step;
        else if (name == u"em")
            emphasis += step;
        else if (name == u"code")
            code += step;
        else if (name == u"del")
            struck += step;
        else if (step > 0)
            links.append(normalisedHref(m.captured(3)));
        else if (!links.isEmpty())
            links.removeLast();
    }
    // The text after the last tag, or the whole text when there are no tags.
    piece(html.size());
    return writeRuns(runs);
}

// Blocks of an expected HTML, flattened as the parser flattens a text: a list item's first paragraph
// (or text straight in it) is the item, a paragraph straight in a quote is a quote; each block with the
// items and quotes around it, and the inner HTML of its inline content.
struct HtmlBlocks {
    // One entry per block in document order: kind, task mark, "@" with the number of items around
    // it, and ">" with the quote level when there is one. "b[x]@1" is a ticked bullet inside
    // another item, "p@0>2" a paragraph two quotes deep.
    QStringList shapes;
    QStringList inlines; // one per block with inline content, in order
    // Set when the HTML holds something this walk can't place. commonMarkExamplesMatch then counts
    // the example as not matching, even if the shapes happen to agree.
    bool unknown = false;

    // Walks the tags in order, keeping the open block elements on a stack; inline tags stay as
    // text in `inner` for normalisedInnerHtml. A list "a" with a nested list "b" gives the shapes
    // b@0 and b@1 and the inline entries "a" and "b". Results are appended to the members, so each
    // document needs a fresh HtmlBlocks.
    void read(const QString &html)
    {
        struct Open {
            QString tag;
            // True from the opening of an li until its shape is written. The wait is needed
            // because the task checkbox comes after the li tag and belongs in the shape.
            bool pendingItem = false;
            bool task = false;
            bool checked = false;
            qsizetype shape = -1; // table: its shape's index
            int columns = 0;
            int rows = 0;
        };
        QList<Open> open;
        QString inner; // the inline content being collected
        bool collecting = false;
        QString code;
        // Counts over the whole stack, so a block straight in a top-level item gets depth 1. The
        // item itself is written by itemShape, which counts only what lies below it and gives 0.
        const auto items = [&] {
            return int(std::count_if(open.begin(), open.end(), [](const Open &o) { return o.tag == u"li"; }));
        };
        const auto quotes = [&] {
            return int(std::count_if(open.begin(), open.end(), [](const Open &o) { return o.tag == u"blockquote"; }));
        };
        const auto add = [&](const QString &kind, int depth, int quoteLevel, const QString &task = {}) {
            shapes.append(kind + task + u'@' + QString::number(depth)
                + (quoteLevel > 0 ? u'>' + QString::number(quoteLevel) : QString()));
        };
        // Writes the shape of the li at stack index i, once, since it clears the pending flag. The
        // entry below it is its list and decides between "n" and "b". With ul, li, ul, li on the
        // stack and i = 3, one li lies below, so the shape is b@1.
        const auto itemShape = [&](qsizetype i) {
            Open &o = open[i];
            o.pendingItem = false;
            qsizetype listAt = i - 1;
            const bool ordered = listAt >= 0 && open.at(listAt).tag == u"ol";
            int depth = 0;
            int q = 0;
            for (qsizetype k = 0; k < i; ++k) {
                depth += open.at(k).tag == u"li" ? 1 : 0;
                q += open.at(k).tag == u"blockquote" ? 1 : 0;
            }
            add(ordered ? u"n"_s : u"b"_s, depth, q, o.task ? (o.checked ? u"[x]"_s : u"[ ]"_s) : QString());
        };
        // Items that open straight into another block have no text to trigger their shape, so they
        // are written here before that block's. Going from the bottom of the stack up puts an
        // outer item before an inner one.
        const auto flushItems = [&] {
            for (qsizetype i = 0; i < open.size(); ++i) {
                if (open.at(i).tag == u"li" && open.at(i).pendingItem)
                    itemShape(i);
            }
        };
        const auto startInline = [&] {
            collecting = true;
            inner.clear();
        };
        // Does nothing when no inline content is open, so any block boundary may call it. That is
        // how a tight item's text ends when a nested list begins, without a closing tag of its
        // own.
        const auto endInline = [&] {
            if (collecting)
                inlines.append(normalisedInnerHtml(trimmedLineEnds(inner)));
            collecting = false;
        };
        static const QRegularExpression tagRe(uR"re(<(/?)([a-zA-Z0-9]+)([^>]*)>)re"_s);
        qsizetype pos = 0;
        const auto text = [&](QStringView t) {
            // Inside a code block everything is kept as it is, blank lines included, so this test
            // has to come before the one that drops blank text.
            if (!open.isEmpty()
                && (open.last().tag == u"code" && open.size() > 1 && open.at(open.size() - 2).tag == u"pre")) {
                code += t;
                return;
            }
            if (collecting) {
                inner += t;
                return;
            }
            // Line feeds the HTML writer puts between block tags are no content.
            if (t.trimmed().isEmpty())
                return;
            // Text straight in a list item (a tight list).
            if (!open.isEmpty() && open.last().tag == u"li") {
                // The item's first text is the item itself. Text that comes after a nested block
                // finds the flag cleared and counts as a paragraph inside the item.
                if (open.last().pendingItem)
                    itemShape(open.size() - 1);
                else
                    add(u"p"_s, items(), quotes());
                startInline();
                inner += t;
                return;
            }
            unknown = true;
        };
        for (auto it = tagRe.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // The text before the tag is handled while the stack still shows the state it was
            // written in, before the tag opens or closes anything.
            text(QStringView(html).sliced(pos, m.capturedStart() - pos));
            pos = m.capturedEnd();
            const bool closing = !m.captured(1).isEmpty();
            const QString tag = m.captured(2).toLower();
            const QString attrs = m.captured(3);
            // A code tag opening straight inside pre belongs to a code block; elsewhere code is
            // inline markup.
            const bool inlineTag = tag == u"em" || tag == u"strong" || tag == u"a" || tag == u"img" || tag == u"br"
                || tag == u"del" || (tag == u"code" && !(open.size() > 0 && open.last().tag == u"pre" && !closing));
            // Inline code is never put on the stack, so a code entry on top can only be a code
            // block's. Checked ahead of the inline branch, which would otherwise take this closing
            // tag as markup.
            if (tag == u"code" && closing && !open.isEmpty() && open.last().tag == u"code") {
                open.removeLast(); // a code block's
                continue;
            }
            if (tag == u"code" && !closing && !open.isEmpty() && open.last().tag == u"pre") {
                open.append(Open { tag });
                continue;
            }
            // An input has no closing tag and is never pushed. It only marks the item on top,
            // whose shape is still pending at that point, so itemShape finds the task state when
            // the text arrives.
            if (tag == u"input") {
                if (!open.isEmpty() && open.last().tag == u"li") {
                    open.last().task = true;
                    open.last().checked = attrs.contains(u"checked"_s);
                }
                continue;
            }
            if (inlineTag && collecting) {
                inner += m.captured(0);
                continue;
            }
            if (inlineTag) { // inline markup straight in a list item
                // Passed on as if it were text: the first inline tag in a tight item then writes
                // the item's shape and starts collecting, so markup at the very start of an item
                // isn't lost.
                text(m.captured(0));
                continue;
            }
            if (!closing) {
                if (tag == u"li") {
                    endInline();
                    flushItems();
                    open.append(Open { tag, true });
                    continue;
                }
                if (tag == u"p") {
                    endInline();
                    // The first paragraph of a loose item stands for the item. Later ones are "p",
                    // or "q" when a blockquote is the direct parent.
                    if (!open.isEmpty() && open.last().tag == u"li" && open.last().pendingItem)
                        itemShape(open.size() - 1);
                    else
                        add(!open.isEmpty() && open.last().tag == u"blockquote" ? u"q"_s : u"p"_s, items(), quotes());
                    open.append(Open { tag });
                    startInline();
                    continue;
                }
                // Cells add no shape of their own, only an inline entry; the table's single shape
                // stands for them all.
                if (tag == u"th" || tag == u"td") {
                    open.append(Open { tag });
                    startInline();
                    continue;
                }
                if (tag == u"tr" || tag == u"thead" || tag == u"tbody") {
                    if (tag == u"tr") {
                        for (qsizetype k = open.size() - 1; k >= 0; --k) {
                            if (open.at(k).tag == u"table") {
                                // The tr isn't pushed yet, so the top of the stack is its parent.
                                // Only rows in tbody count, which leaves the header row out.
                                if (open.last().tag == u"tbody")
                                    ++open[k].rows;
                                break;
                            }
                        }
                    }
                    open.append(Open { tag });
                    continue;
                }
                endInline();
                flushItems();
                // The digit test keeps "hr" out, which also has two letters and starts with "h".
                // The tag name, such as "h2", serves as the shape's kind.
                if (tag.size() == 2 && tag[0] == u'h' && tag[1].isDigit()) {
                    add(tag, items(), quotes());
                    open.append(Open { tag });
                    startInline();
                } else if (tag == u"hr") {
                    add(u"hr"_s, items(), quotes());
                } else if (tag == u"pre") {
                    code.clear();
                    open.append(Open { tag });
                } else if (tag == u"table") {
                    // An empty placeholder holds the table's place in document order. Its size is
                    // known only at the closing tag, which fills in the entry by its index.
                    shapes.append(QString());
                    Open t { tag };
                    t.shape = shapes.size() - 1;
                    open.append(t);
                } else if (tag == u"ul" || tag == u"ol" || tag == u"blockquote") {
                    open.append(Open { tag });
                } else {
                    unknown = true;
                }
                continue;
            }
            // Closing tags.
            if (tag == u"p" || (tag.size() == 2 && tag[0] == u'h' && tag[1].isDigit()) || tag == u"th" || tag == u"td")
                endInline();
            if (tag == u"th") {
                for (qsizetype k = open.size() - 1; k >= 0; --k) {
                    if (open.at(k).tag == u"table") {
                        ++open[k].columns;
                        break;
                    }
                }
            }
            // Ends a tight item's text. An item still pending here was empty and gets its shape
            // now, with no inline entry.
            if (tag == u"li") {
                endInline();
                if (!open.isEmpty() && open.last().tag == u"li" && open.last().pendingItem)
                    itemShape(open.size() - 1);
            }
            if (tag == u"pre" && (open.isEmpty() || open.last().tag != u"pre")) {
                unknown = true;
                continue;
            }
            if (tag == u"pre") {
                QString c = unescapeHtml(code);
                // The HTML writer ends a code block's text with a line feed that is not part of
                // the code. Only one goes, so blank lines at the end of the code still count.
                if (c.endsWith(u'\n'))
                    c.chop(1);
                open.removeLast(); // the pre
                // Line feeds are written as a backslash and "n", keeping the shape on one line:
                // two code lines a and b at the top level give code[a\nb]@0.
                add(u"code["_s + c.replace(u'\n', u"\\n"_s) + u']', items(), quotes());
                continue;
            }
            if (tag == u"table" && (open.isEmpty() || open.last().tag != u"table")) {
                unknown = true;
                continue;
            }
            if (tag == u"table") {
                const Open &t = open.last();
                int depth = 0;
                int q = 0;
                for (qsizetype k = 0; k + 1 < open.size(); ++k) {
                    depth += open.at(k).tag == u"li" ? 1 : 0;
                    q += open.at(k).tag == u"blockquote" ? 1 : 0;
                }
                // A table with two header cells and one body row at the top level gives
                // table2x1@0. There is no `continue` after this, because the table still has to be
                // popped by the general step below.
                shapes[t.shape] = u"table%1x%2@%3"_s.arg(t.columns).arg(t.rows).arg(depth)
                    + (q > 0 ? u'>' + QString::number(q) : QString());
            }
            if (tag == u"code" && !open.isEmpty() && open.last().tag == u"code") {
                open.removeLast();
                continue;
            }
            // A closing tag that doesn't match the top of the stack means the walk has lost its
            // place, so nothing is popped and the result is marked unknown.
            if (!open.isEmpty() && open.last().tag == tag)
                open.removeLast();
            else
                unknown = true;
        }
        text(QStringView(html).sliced(pos));
        endInline();
    }
};

// The parser's side of the comparison, with lists built in the same notation and order as those of
// HtmlBlocks.
struct OurBlocks {
    QStringList shapes;
    QStringList inlines;

    void read(const QString &markdown)
    {
        using C = TextBlock::Kind::Case;
        const TextBlockList blocks = parseMarkdownBlocks(markdown, false);
        for (const TextBlock &b : blocks) {
            const TextBlock::Kind &k = b.kind;
            // Blocks without a shape are skipped together with their text, so the two lists stay
            // in step.
            const std::optional<QString> shape = MarkdownBlockShapes::shape(k);
            if (!shape)
                continue;
            shapes.append(*shape);
            // Header cells first, then the body row by row, the order in which th and td come in
            // the HTML.
            if (k.kind == C::table) {
                for (const QString &cell : k.table().headers)
                    inlines.append(inlineHtml(cell));
                for (const QStringList &row : k.table().rows) {
                    for (const QString &cell : row)
                        inlines.append(inlineHtml(cell));
                }
            } else if (k.kind != C::code && k.kind != C::copyable && k.kind != C::rule) {
                inlines.append(inlineHtml(k.text));
            }
        }
        // A text without blocks comes back as one paragraph of itself.
        if (shapes == QStringList { u"p@0"_s } && blocks.first().kind.text.trimmed().isEmpty()) {
            shapes.clear();
            inlines.clear();
        }
    }
};

// The sections of the examples that cover what models write.
bool isModelSection(const QString &section)
{
    // Compared with the headings in the spec file letter for letter. The result only feeds a
    // printed figure; no floor depends on it.
    static const QStringList sections = { u"Tabs"_s, u"Thematic breaks"_s, u"ATX headings"_s, u"Setext headings"_s,
        u"Indented code blocks"_s, u"Fenced code blocks"_s, u"Paragraphs"_s, u"Blank lines"_s, u"Block quotes"_s,
        u"List items"_s, u"Lists"_s, u"Tables"_s, u"Task list items"_s };
    return sections.contains(section);
}

} // namespace

class CommonMarkExamplesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void githubExamplesMatch_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("html");
        // Section and number together name the row, so a failure points at its example.
        for (const Example &e : githubExamples())
            QTest::newRow(qPrintable(u"%1 %2"_s.arg(e.section).arg(e.number))) << e.markdown << e.html;
    }

    void githubExamplesMatch()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, html);
        HtmlBlocks expected;
        expected.read(html);
        OurBlocks ours;
        ours.read(markdown);
        // QCOMPARE leaves the function on a mismatch, so the inline lists are compared only once
        // the block structure agrees.
        QCOMPARE(ours.shapes, expected.shapes);
        // Empty entries, as from empty table cells, are taken out on both sides, so it doesn't
        // matter whether a side lists them.
        ours.inlines.removeAll(QString());
        expected.inlines.removeAll(QString());
        QCOMPARE(ours.inlines, expected.inlines);
    }

    void commonMarkExamplesMatch()
    {
        // scripts/install-deps puts the examples' package in the tree.
        const QString installed
            = QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/../../third_party/npm/node_modules/commonmark-spec/spec.txt"_s;
        // The environment variable wins over the installed path when it is set.
        const QString path = qEnvironmentVariable("QUORVEL_COMMONMARK_SPEC", installed);
        if (!QFile::exists(path))
            QSKIP("no spec.txt: scripts/install-deps installs commonmark-spec, or QUORVEL_COMMONMARK_SPEC names one");
        const QList<Example> examples = readExamples(path);
        // A file that exists but yields no examples fails here instead of being skipped; otherwise
        // a change in its layout would go unnoticed.
        QVERIFY2(!examples.isEmpty(), qPrintable(path));
        int kept = 0;
        int blocksMatch = 0;
        int blocksMatchAll = 0;
        int inlineMatch = 0;
        int modelKept = 0;
        int modelMatch = 0;
        const bool verbose = qEnvironmentVariableIsSet("QUORVEL_COMMONMARK_VERBOSE");
        for (const Example &e : examples) {
            HtmlBlocks expected;
            expected.read(e.html);
            OurBlocks ours;
            ours.read(e.markdown);
            const bool same = !expected.unknown && ours.shapes == expected.shapes;
            // Counted before the exclusion below, so this figure covers all examples while the
            // others cover only those kept.
            blocksMatchAll += same ? 1 : 0;
            if (usesRawHtmlOrDefinitions(e))
                continue;
            ++kept;
            blocksMatch += same ? 1 : 0;
            if (isModelSection(e.section)) {
                ++modelKept;
                modelMatch += same ? 1 : 0;
            }
            // (An empty item has no inline content in either.)
            ours.inlines.removeAll(QString());
            expected.inlines.removeAll(QString());
            // Inline content counts only where the blocks match too, so the inline figure can
            // never be higher than the block figure.
            const bool inlineSame = same && ours.inlines == expected.inlines;
            inlineMatch += inlineSame ? 1 : 0;
            if (verbose && !inlineSame) {
                qInfo().noquote()
                    << u"example %1 (%2)%3\n  text: %4\n  ours: %5 | %6\n  want: %7 | %8"_s.arg(e.number).arg(e.section,
                           same ? u" inline"_s : QString(), e.markdown, ours.shapes.join(u' '),
                           ours.inlines.join(u" | "_s), expected.shapes.join(u' '), expected.inlines.join(u" | "_s));
            }
        }
        // Streamed a character at a time, every example reads at each step as a fresh streaming parse of
        // what has come.
        int streamedDiffer = 0;
        QString firstDiffer;
        QList<Example> all = examples;
        all.append(githubExamples());
        for (const Example &e : std::as_const(all)) {
            MarkdownBlockStream stream;
            // One step is one UTF-16 unit, so a character outside the basic plane arrives in two
            // halves, and both sides have to agree on the text cut in between as well.
            for (qsizetype i = 0; i < e.markdown.size(); ++i) {
                const TextBlockList streamed = stream.append(QStringView(e.markdown).sliced(i, 1));
                // Emptied so that the whole-text parse below works anew and doesn't lean on what
                // earlier steps left behind.
                MarkdownBlockCaches::reset();
                if (!(streamed == parseMarkdownBlocks(e.markdown.left(i + 1), true))) {
                    // Counts examples, not steps, as the loop ends at an example's first
                    // difference. Only the very first one is kept for the message.
                    if (streamedDiffer++ == 0)
                        firstDiffer = u"example %1 at %2 characters"_s.arg(e.number).arg(i + 1);
                    break;
                }
            }
        }
        // Stands ahead of the figures, so when streaming differs the test ends without printing
        // them.
        QVERIFY2(streamedDiffer == 0,
            qPrintable(u"%1 streamed examples differ, the first: %2"_s.arg(streamedDiffer).arg(firstDiffer)));
        // With nothing kept the result is 0 instead of a division by zero, and the floors below
        // then fail.
        const auto percent = [](int n, int of) { return of > 0 ? 100.0 * n / of : 0.0; };
        // Arguments fill the markers from the lowest number up, so their order has to follow the
        // numbers. %5 appears twice and takes one argument, the kept count. The text added at the
        // end is a string of its own, with its own %1.
        qInfo().noquote() << u"%1 examples: block structure (quote levels and task items included) %2 of all (%3 %), "
                             "%4 of the %5 without raw HTML or link reference definitions (%6 %), the sections "
                             "models write %7 of %8; inline spans %9 of %5 (%10 %)"_s.arg(examples.size())
                                 .arg(blocksMatchAll)
                                 .arg(percent(blocksMatchAll, int(examples.size())), 0, 'f', 1)
                                 .arg(blocksMatch)
                                 .arg(kept)
                                 .arg(percent(blocksMatch, kept), 0, 'f', 1)
                                 .arg(modelMatch)
                                 .arg(modelKept)
                                 .arg(inlineMatch)
                                 .arg(percent(inlineMatch, kept), 0, 'f', 1)
                + u"; %1 examples streamed a character at a time read as fresh parses at every step"_s.arg(all.size());
        // Both floors are shares of the kept examples. The figures for all examples and for the
        // model sections are only printed.
        QVERIFY(percent(blocksMatch, kept) >= 97.0);
        QVERIFY(percent(inlineMatch, kept) >= 97.0);
    }
};

QTEST_GUILESS_MAIN(CommonMarkExamplesTest)
#include "commonmarkexamplestest.moc"
