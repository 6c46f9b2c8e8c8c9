#include "panel/markdown/ProseRenderer.h"
#include "base/text/InlineMarkdown.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseSegment.h"
#include "support/SeededPieces.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// "plain|**bold**|`code`|~~struck~~|<link>" style description of spans.
QString describeSpans(const QList<InlineSpan> &spans)
{
    QStringList out;
    for (const InlineSpan &s : spans) {
        QString d = s.text;
        if (s.strong)
            d = u"**"_s + d + u"**"_s;
        if (s.emphasis)
            d = u'_' + d + u'_';
        if (s.code)
            d = u'`' + d + u'`';
        if (s.strikethrough)
            d = u"~~"_s + d + u"~~"_s;
        if (!s.link.isEmpty())
            d = d + u"->"_s + s.link;
        out.append(d);
    }
    return out.join(u'|');
}

TextBlockList blocksOf(const QString &markdown)
{
    return parseMarkdownBlocks(markdown, false);
}

} // namespace

class ProseRendererTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ProseRendererCaches::reset(); }

    void readsInlineMarkdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"just text"_s << u"just text"_s;
        QTest::newRow("bold and italic") << u"a **b** and *c*"_s << u"a |**b**| and |_c_"_s;
        QTest::newRow("bold italic") << u"***both***"_s << u"_**both**_"_s;
        QTest::newRow("underscores inside words stay") << u"snake_case_name"_s << u"snake_case_name"_s;
        QTest::newRow("code keeps markers") << u"run `a *b*` now"_s << u"run |`a *b*`| now"_s;
        QTest::newRow("double backticks") << u"``a ` b``"_s << u"`a ` b`"_s;
        QTest::newRow("unclosed code") << u"`open"_s << u"`open"_s;
        QTest::newRow("link") << u"see [docs](https://x.test/a_(b)) ok"_s << u"see |docs->https://x.test/a_(b)| ok"_s;
        QTest::newRow("bold link text") << u"[**go**](https://x.test)"_s << u"**go**->https://x.test"_s;
        QTest::newRow("link with title") << u"[t](http://a.test \"T\")"_s << u"t->http://a.test"_s;
        QTest::newRow("brackets without destination") << u"[x] and [y]"_s << u"[x] and [y]"_s;
        QTest::newRow("autolink") << u"<https://a.test>"_s << u"https://a.test->https://a.test"_s;
        QTest::newRow("email autolink") << u"<ana@x.test>"_s << u"ana@x.test->mailto:ana@x.test"_s;
        QTest::newRow("escapes") << u"\\*not\\* \\`x\\`"_s << u"*not* `x`"_s;
        QTest::newRow("strike-through marked") << u"~~gone~~ kept"_s << u"~~gone~~| kept"_s;
        QTest::newRow("line feeds stay") << u"one\ntwo **x**"_s << u"one\ntwo |**x**"_s;
        QTest::newRow("unmatched stars stay") << u"2 * 3 * 4"_s << u"2 * 3 * 4"_s;
        QTest::newRow("emoji next to emphasis") << u"**\U0001F600**e\u0301"_s << u"**\U0001F600**|e\u0301"_s;
    }

    void readsInlineMarkdown()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto spans = parseInlineMarkdown(text);
        QVERIFY(spans);
        QCOMPARE(describeSpans(*spans), expected);
    }

    // Text the reader rejects, or that reads as nothing, is shown whole in the base font and colour.
    void fallsBackToPlainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unpaired surrogate") << (u"**bold** "_s + QChar(0xD83D));
        QTest::newRow("empty link text") << u"[](https://x.test)"_s;
    }

    void fallsBackToPlainText()
    {
        QFETCH(QString, text);
        const QColor color = QColor::fromRgbF(1, 1, 1, 0.92f);
        const AttributedText out = renderInlineMarkdown(text, TextFont::system(17), color);
        QCOMPARE(out.text(), text);
        QCOMPARE(out.runs().size(), 1);
        QCOMPARE(out.runs().first().attributes.font, TextFont::system(17));
        QCOMPARE(out.runs().first().attributes.foreground, color);
    }

    void opensOnlyAllowedSchemes_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("linked");
        QTest::newRow("https") << u"https://a.test"_s << true;
        QTest::newRow("http upper case") << u"HTTP://a.test"_s << true;
        QTest::newRow("mailto") << u"mailto:a@b.test"_s << true;
        QTest::newRow("vault") << u"obsidian://open?vault=v&file=n"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("relative") << u"notes/a.md"_s << false;
    }

    void opensOnlyAllowedSchemes()
    {
        QFETCH(QString, destination);
        QFETCH(bool, linked);
        const AttributedText out
            = renderInlineMarkdown(u"[here]("_s + destination + u')', TextFont::system(17), Qt::white);
        QCOMPARE(out.text(), u"here"_s);
        QCOMPARE(out.attributesAt(0).link, linked ? destination : QString());
        QCOMPARE(out.attributesAt(0).underline, linked);
    }

    void stylesInlineRuns()
    {
        const QColor body = QColor::fromRgbF(1, 1, 1, 0.92f);
        const AttributedText out = renderInlineMarkdown(u"**b** `c` **`d`**"_s, TextFont::system(17), body);
        const TextAttributes bold = out.attributesAt(0);
        QCOMPARE(bold.font.weight, 700);
        QCOMPARE(bold.foreground.alphaF(), 1.0f); // 0.92 + 0.08
        const TextAttributes code = out.attributesAt(2);
        QCOMPARE(code.font, TextFont::monospaced(16.5, 500));
        QCOMPARE(code.foreground, inlineCodeForeground());
        QCOMPARE(code.background, std::optional<QColor>(inlineCodeBackground()));
        // Inline code keeps the strong text's weight around it.
        QCOMPARE(out.attributesAt(4).font, TextFont::monospaced(16.5, 700));
    }

    void buildsProseRuns()
    {
        const AttributedText out = buildProseAttributedText(
            blocksOf(u"# Title\n\nBody text\n\n- item\n3. third\n> quoted\n## Sub"_s), false);
        QCOMPARE(out.text(), u"Title\nBody text\n\u2022\titem\n3.\tthird\n\tquoted\nSub"_s);
        // A heading that opens a run has no space before it; a later one gets its level's space.
        QCOMPARE(out.paragraphStyleAt(0)->paragraphSpacingBefore, 0.0);
        QCOMPARE(out.paragraphStyleAt(0)->paragraphSpacing, 10.0);
        QCOMPARE(out.attributesAt(0).font, TextFont::system(24, 600));
        const qsizetype sub = out.text().lastIndexOf(u"Sub"_s);
        QCOMPARE(out.paragraphStyleAt(sub)->paragraphSpacingBefore, 20.0);
        // List items hang at 18 points after a marker at the margin.
        const qsizetype item = out.text().indexOf(u"item"_s);
        QCOMPARE(out.paragraphStyleAt(item)->headIndent, 18.0);
        QCOMPARE(out.paragraphStyleAt(item)->tabStops, QList<qreal> { 18 });
        QCOMPARE(out.attributesAt(item - 2).foreground, QColor::fromRgbF(1, 1, 1, 0.42f));
        QCOMPARE(out.attributesAt(out.text().indexOf(u"3."_s)).font, TextFont::system(14, 600));
        // A quote's bar stands at the margin, its text a quote indent on.
        const qsizetype quoted = out.text().indexOf(u"quoted"_s);
        QCOMPARE(out.paragraphStyleAt(quoted)->firstLineHeadIndent, 0.0);
        QCOMPARE(out.paragraphStyleAt(quoted)->headIndent, 12.0);
        QCOMPARE(out.paragraphStyleAt(quoted)->tabStops, QList<qreal> { 12 });
        QCOMPARE(out.paragraphStyleAt(quoted)->bars, QList<qreal> { 0 });
        QCOMPARE(out.paragraphStyleAt(item)->bars, QList<qreal> {});
        QVERIFY(!out.text().endsWith(u'\n'));
    }

    // How the constructs answers write are drawn: struck words struck, a bar per quote level before
    // every block in quotes, task boxes in place of the bullet, loose lists spaced as paragraphs.
    void drawsWhatAnswersWrite_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("text");
        QTest::newRow("struck word") << u"Use ~~old~~ new."_s << u"Use old new."_s;
        QTest::newRow("quote levels") << u"> one\n>\n> > two\n>\n> > > three"_s
                                      << u"\tone\n\t\ttwo\n\t\t\tthree"_s;
        QTest::newRow("heading and item in a quote") << u"> # Foo\n> - edit"_s << u"\tFoo\n\t\u2022\tedit"_s;
        QTest::newRow("task items") << u"- [ ] write tests\n- [x] ship\n1. [ ] first"_s
                                    << u"\u2610\twrite tests\n\u2611\tship\n1.\t\u2610 first"_s;
        QTest::newRow("an empty quote draws nothing") << u">"_s << QString();
        QTest::newRow("image as its linked alternative text") << u"See ![the chart](https://c.test/a.png)."_s
                                                              << u"See the chart."_s;
        QTest::newRow("references and a hard break") << u"a &amp; b\\\nc &#x2603;"_s << u"a & b\nc \u2603"_s;
    }

    void drawsWhatAnswersWrite()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, text);
        QCOMPARE(buildProseAttributedText(blocksOf(markdown), false).text(), text);
    }

    // Where each quoted block's bars stand beside it: one per quote around it, a quote indent apart,
    // after the indent of the list items around them.
    void quoteBarsStandBesideTheirBlocks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QList<qreal>>("bars");
        QTest::newRow("a quote") << u"> quoted"_s << u"quoted"_s << QList<qreal> { 0 };
        QTest::newRow("a quote in a quote") << u"> one\n>\n> > two"_s << u"two"_s << QList<qreal> { 0, 12 };
        QTest::newRow("an item in a quote") << u"> - edit"_s << u"edit"_s << QList<qreal> { 0 };
        QTest::newRow("a quote in an item") << u"- item\n\n  > inside"_s << u"inside"_s << QList<qreal> { 18 };
        QTest::newRow("a rule in a quote") << u"> a\n>\n> ---"_s << u"\u2500"_s << QList<qreal> { 0 };
        QTest::newRow("a paragraph after a quote") << u"> a\n\nafter"_s << u"after"_s << QList<qreal> {};
    }

    void quoteBarsStandBesideTheirBlocks()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, block);
        QFETCH(QList<qreal>, bars);
        const AttributedText out = buildProseAttributedText(blocksOf(markdown), false);
        const qsizetype at = out.text().indexOf(block);
        QVERIFY2(at >= 0, qPrintable(out.text()));
        QCOMPARE(out.paragraphStyleAt(at)->bars, bars);
    }

    // Laid out in a narrow document, a block's text starts where its wrapped lines do: under the text,
    // not under the marker or the bars, at any depth of lists and quotes.
    void wrappedLinesStartUnderTheText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("block");
        const QString words = u"the words of a long item that wraps onto more lines"_s;
        QTest::newRow("an item") << u"- "_s + words << words;
        QTest::newRow("an item in an item") << u"- a\n  - "_s + words << words;
        QTest::newRow("an item two deep") << u"- a\n  - b\n    - "_s + words << words;
        QTest::newRow("a numbered item's item") << u"1. a\n   - "_s + words << words;
        QTest::newRow("a quote") << u"> "_s + words << words;
        QTest::newRow("a quote in an item") << u"- a\n\n  > "_s + words << words;
        QTest::newRow("an item in a quote") << u"> - "_s + words << words;
    }

    void wrappedLinesStartUnderTheText()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, block);
        const AttributedText out = buildProseAttributedText(blocksOf(markdown), false);
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setTextWidth(160);
        out.writeToDocument(&document);
        const int at = int(out.text().indexOf(block));
        QVERIFY(at >= 0);
        const QTextBlock paragraph = document.findBlock(at);
        document.documentLayout()->blockBoundingRect(paragraph); // laid out
        QTextLayout *layout = paragraph.layout();
        QVERIFY(layout->lineCount() >= 2);
        const int inBlock = at - paragraph.position();
        const qreal firstText = layout->lineForTextPosition(inBlock).cursorToX(inBlock);
        const qreal wrapped = layout->lineAt(1).x();
        QCOMPARE(firstText, wrapped);
    }

    void drawsStylesOfWhatAnswersWrite()
    {
        const AttributedText struck = buildProseAttributedText(blocksOf(u"Use ~~old~~ new."_s), false);
        QVERIFY(struck.attributesAt(struck.text().indexOf(u"old"_s)).strikethrough);
        QVERIFY(!struck.attributesAt(struck.text().indexOf(u"new"_s)).strikethrough);
        // The block views' text (cards, copyable bodies, table cells) too.
        const AttributedText card = inlineMarkdown(u"a ~~b~~ **`c`**"_s, TextFont::system(15), Qt::white);
        QVERIFY(card.attributesAt(2).strikethrough);
        QCOMPARE(card.attributesAt(4).font.weight, 700);
        QCOMPARE(card.attributesAt(4).font.design, TextFont::Design::monospaced);

        // Two quote levels: the text two quote indents on, a tab stop after each bar.
        const AttributedText quotes = buildProseAttributedText(blocksOf(u"> > two\n> > lines"_s), false);
        const ParagraphStyle quoted = *quotes.paragraphStyleAt(quotes.text().indexOf(u"two"_s));
        QCOMPARE(quoted.headIndent, 24.0);
        QCOMPARE(quoted.firstLineHeadIndent, 0.0);
        QCOMPARE(quoted.tabStops, (QList<qreal> { 12, 24 }));

        // A loose list's items are spaced as paragraphs; a tight one's closer.
        const AttributedText loose = buildProseAttributedText(blocksOf(u"- a\n- b\n\n- c"_s), false);
        const AttributedText tight = buildProseAttributedText(blocksOf(u"- a\n- b\n- c"_s), false);
        QCOMPARE(loose.paragraphStyleAt(loose.text().indexOf(u'a'))->paragraphSpacing, 16.0);
        QCOMPARE(tight.paragraphStyleAt(tight.text().indexOf(u'a'))->paragraphSpacing, 8.0);
    }

    void detectsLinksOnlyWhenFinished()
    {
        const TextBlockList blocks = blocksOf(u"Visit https://a.test/x. Or [site](https://b.test) or ana@c.test"_s);
        const AttributedText streaming = buildProseAttributedText(blocks, true);
        QVERIFY(streaming.attributesAt(streaming.text().indexOf(u"https"_s)).link.isEmpty());

        const AttributedText finished = buildProseAttributedText(blocks, false);
        const qsizetype at = finished.text().indexOf(u"https"_s);
        QCOMPARE(finished.attributesAt(at).link, u"https://a.test/x"_s);
        QCOMPARE(finished.attributesAt(at).foreground, proseLinkColor());
        QVERIFY(finished.attributesAt(at).underline);
        QVERIFY(finished.attributesAt(finished.text().indexOf(u"x. Or"_s) + 1).link.isEmpty()); // the full stop
        QCOMPARE(finished.attributesAt(finished.text().indexOf(u"site"_s)).link, u"https://b.test"_s);
        QCOMPARE(finished.attributesAt(finished.text().indexOf(u"ana@"_s)).link, u"mailto:ana@c.test"_s);
    }

    // A streaming run drawn step by step (starting from what the previous step drew) is drawn as a fresh
    // build draws it, also when another run is drawn between two steps or the text is replaced; a
    // drawing still held from the step before is left as it was.
    void streamingRunsMatchFreshBuild()
    {
        const QString answer
            = u"# Plan\n\nIntro with **bold** and `code`\nsecond *line*\n- item one\n- item [two](https://a.test)\n"
              "3. third\n> quoted\n\nMore text\n```py\nx = 1\n```\nAfter the code\n\nLast words"_s;
        MarkdownBlockStream stream;
        const QString other = u"Other run\n\nwith two"_s;
        std::optional<std::pair<TextBlockList, AttributedText>> held;
        for (qsizetype at = 0; at < answer.size(); at += 3) {
            const TextBlockList blocks
                = stream.append(QStringView(answer).sliced(at, std::min<qsizetype>(3, answer.size() - at)));
            const QList<ProseSegment> segments = proseSegments(blocks);
            for (const ProseSegment &segment : segments) {
                if (segment.kind != ProseSegment::Kind::prose)
                    continue;
                const AttributedText drawn = proseAttributedText(segment.blocks, true);
                QCOMPARE(drawn, buildProseAttributedText(segment.blocks, true));
                if (held)
                    QCOMPARE(held->second, buildProseAttributedText(held->first, true));
                held = std::pair { segment.blocks, drawn };
            }
            if (at % 21 == 0) {
                const TextBlockList between = blocksOf(other.left(at % other.size() + 1));
                QCOMPARE(proseAttributedText(between, true), buildProseAttributedText(between, true));
            }
        }
        const TextBlockList replaced = blocksOf(u"# Plan\n\nIntro changed"_s);
        QCOMPARE(proseAttributedText(replaced, true), buildProseAttributedText(replaced, true));
    }

    // A run let go of before its growing block is lengthened (as the answer model does) draws as a
    // fresh build, also when another run is drawn before it, the trust is ended, or it is lengthened
    // twice before it is drawn; the block's text then grows in its own storage rather than in a copy.
    void lengthenedRunDrawsAsFreshBuild_data()
    {
        QTest::addColumn<int>("between");
        QTest::newRow("drawn at every step") << 0;
        QTest::newRow("another run drawn first") << 1;
        QTest::newRow("trust ended") << 2;
        QTest::newRow("drawn every other step") << 3;
    }
    void lengthenedRunDrawsAsFreshBuild()
    {
        QFETCH(int, between);
        const QString answer = u"# Title\n\nSome **bold** words and *more* of them grow `code` here [l](https://a.test) "
                               "with plain words after it all\n\n- an item that grows **too** and ends"_s;
        const TextBlockList other = blocksOf(u"Other run\n\nwith two"_s);
        MarkdownBlockStream stream;
        ProseSegmentList grouping;
        int lengthenings = 0;
        int inPlace = 0;
        int step = 0;
        for (qsizetype at = 0; at < answer.size(); at += 3, ++step) {
            const QStringView piece = QStringView(answer).sliced(at, std::min<qsizetype>(3, answer.size() - at));
            const qsizetype grows = grouping.segments().isEmpty() ? -1 : stream.lengthensBlock(piece);
            const qsizetype row = grows >= 0 ? grouping.segmentOfBlock(grows) : -1;
            if (row >= 0) {
                const QChar *storage = grouping.segments().at(row).blocks.last().kind.text.constData();
                releaseGrowingProseRun(grouping.segments().at(row).blocks);
                grouping.release(row);
                grouping.lengthened(stream.append(piece));
                ++lengthenings;
                inPlace += grouping.segments().at(row).blocks.last().kind.text.constData() == storage;
                if (between == 1)
                    QCOMPARE(proseAttributedText(other, true), buildProseAttributedText(other, true));
                if (between == 2)
                    endGrowingProseRunTrust();
            } else {
                endGrowingProseRunTrust();
                grouping.update(stream.append(piece));
            }
            if (between == 3 && step % 2 == 0)
                continue;
            const ProseSegment &last = grouping.segments().last();
            // (Built from a parse of its own: a build of the stream's blocks would keep their text.)
            const ProseSegment fresh = proseSegments(parseMarkdownBlocks(stream.text(), true)).last();
            if (last.kind == ProseSegment::Kind::prose)
                QCOMPARE(proseAttributedText(last.blocks, true), buildProseAttributedText(fresh.blocks, true));
        }
        QVERIFY(lengthenings > 20);
        const QByteArray counts = QByteArray::number(inPlace) + " of " + QByteArray::number(lengthenings);
        QVERIFY2(inPlace * 2 > lengthenings, counts);
    }

    // The last block of a streaming run is drawn in place from its previous drawing: list items,
    // headings and quotes whose text grows by pieces of markup, and then ends, draw at every step as a
    // fresh build.
    void growingProseBlockMatchesFreshBuild_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("step");
        QTest::newRow("bullet") << u"- "_s << 1;
        QTest::newRow("numbered") << u"12. "_s << 2;
        QTest::newRow("heading") << u"## "_s << 3;
        QTest::newRow("quote") << u"> "_s << 1;
        QTest::newRow("paragraph") << QString() << 4;
        QTest::newRow("quote in a quote") << u"> > "_s << 2;
        QTest::newRow("item in a quote") << u"> - "_s << 1;
        QTest::newRow("task item") << u"- [ ] "_s << 3;
    }
    void growingProseBlockMatchesFreshBuild()
    {
        QFETCH(QString, before);
        QFETCH(int, step);
        const QString words = u"plain words then **bold text** and *it* with `code span` and a [link](https://a.test) "
                              "more plain words after it ~~gone~~ <b> \\* e\u0301 \U0001F600 AT&T &amp; &copy &#42; "
                              "![an image](https://i.test/p.png) &am;p; and an [open bracket "
                              "then **unclosed strong and the end of it all"_s;
        // The block grows, then ends when the next block starts: its settled words stay drawn.
        const QString answer = u"# Title\n\nFirst paragraph\n"_s + before + words + u"\n\n- next item"_s;
        MarkdownBlockStream stream;
        for (qsizetype at = 0; at < answer.size(); at += step) {
            qsizetype cut = std::min<qsizetype>(at + step, answer.size());
            if (cut < answer.size() && answer.at(cut - 1).isHighSurrogate())
                ++cut;
            const TextBlockList blocks = stream.append(QStringView(answer).sliced(at, cut - at));
            at = cut - step;
            for (const ProseSegment &segment : proseSegments(blocks)) {
                if (segment.kind == ProseSegment::Kind::prose)
                    QCOMPARE(proseAttributedText(segment.blocks, true), buildProseAttributedText(segment.blocks, true));
            }
        }
    }

    // Answers of random lines of inline markup (list markers, emphasis, code, links, quotes, brackets,
    // escapes, surrogates, fences and tables) streamed in random steps through the block stream: every
    // prose run draws at every step as a fresh build, also when a step only lengthens the growing block
    // in place, and when a fence or table after it makes an earlier block the run's last again.
    void streamedRandomRunsMatchFreshBuild()
    {
        const QStringList pieces = { u"*"_s, u"**"_s, u"_"_s, u"~~"_s, u"`"_s, u"["_s, u"]("_s, u")"_s, u"<"_s, u">"_s,
            u"\\"_s, u"\""_s, u"'"_s, u"("_s, u"https://a.test"_s, u" "_s, u" "_s, u"word"_s, u"ab "_s, u"e\u0301"_s,
            u"\U0001F600"_s, u"\n"_s, u"\n\n"_s, u"- "_s, u"1. "_s, u"> "_s, u"## "_s, u"\n```\n"_s,
            u"\n| a | b |\n|---|---|\n| 1 | 2 |\n"_s };
        SeededPieces random(20261218u);
        for (int sample = 0; sample < 150; ++sample) {
            const quint32 count = 8 + random.next(60);
            const QString answer = random.text(pieces, count);
            MarkdownBlockStream stream;
            while (stream.text().size() < answer.size()) {
                const qsizetype from = stream.text().size();
                const qsizetype cut = random.stepEnd(answer, from, 5);
                const TextBlockList blocks = stream.append(QStringView(answer).sliced(from, cut - from));
                for (const ProseSegment &segment : proseSegments(blocks)) {
                    if (segment.kind == ProseSegment::Kind::prose)
                        QCOMPARE(proseAttributedText(segment.blocks, true), buildProseAttributedText(segment.blocks, true));
                }
            }
        }
    }

    // The growing block is drawn on from its previous drawing when only plain text was added, and a
    // long one reads only what follows its settled words: every step of texts grown from pieces of
    // markup draws as a fresh reading does.
    void growingBlockMatchesFreshReading_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("mostPieces");
        QTest::addColumn<int>("plainWeight"); // extra plain words among the pieces
        QTest::newRow("short blocks") << 3000 << 24 << 0;
        QTest::newRow("long blocks that settle") << 300 << 240 << 40;
    }
    void growingBlockMatchesFreshReading()
    {
        QFETCH(int, samples);
        QFETCH(int, mostPieces);
        QFETCH(int, plainWeight);
        const QStringList pieces = { u"*"_s, u"_"_s, u"~~"_s, u"["_s, u"]("_s, u")"_s, u"<"_s, u">"_s, u"`"_s, u"\\"_s,
            u"a"_s, u" "_s, u"\n"_s, u"\""_s, u"'"_s, u"x@y"_s, u"http:"_s, u"."_s, u"\U0001F600"_s,
            QString(QChar(0xD83D)), u"word"_s };
        QStringList weighted = pieces;
        for (int i = 0; i < plainWeight; ++i)
            weighted << (i % 2 ? u" word"_s : u"ab "_s);
        const TextFont font = TextFont::system(17);
        const QColor color = QColor::fromRgbF(1, 1, 1, 0.92f);
        SeededPieces random(20261217u);
        for (int sample = 0; sample < samples; ++sample) {
            const quint32 count = 1 + random.next(quint32(mostPieces));
            const QString text = random.text(weighted, count);
            for (qsizetype cut = 1 + random.next(3); cut <= text.size(); cut += 1 + random.next(4)) {
                const QString prefix = text.left(cut);
                QCOMPARE(renderGrowingInlineMarkdown(prefix, font, color), renderInlineMarkdown(prefix, font, color));
            }
        }
    }

    // A paragraph whose emphasis, bracket or code span opens early and closes late, or never, streamed
    // in pieces of a few sizes (one character at a time too) as the answer model feeds it: the words
    // after the opener are held apart from it while nothing can close it, and every step, the end
    // (where a closer may change how all of them read) and the paragraph's finish draw as a fresh
    // build does.
    void streamedOpenersDrawAsFreshBuild_data()
    {
        QTest::addColumn<QString>("markdown");
        const QString words = u"plain words, don't stop (here); *one* and `code` then **two** with [a link](https://a.test) "
                              "and more words after them. "_s;
        const QString many = words + words + words;
        QTest::newRow("emphasis closed at the end") << u"_d "_s + many + u"end_"_s;
        QTest::newRow("emphasis never closed") << u"_d "_s + many + u"end"_s;
        QTest::newRow("stars closed at the end") << u"*d "_s + many + u"end*"_s;
        QTest::newRow("strong closed at the end") << u"**d "_s + many + u"end**"_s;
        QTest::newRow("strong closed by half, then whole") << u"**d "_s + many + u"half* "_s + words + u"end**"_s;
        QTest::newRow("nested, closed at the end") << u"*d _e [f "_s + many + u"x](https://a.test) y_ z*"_s;
        QTest::newRow("nested, never closed") << u"*d _e [f ~~g "_s + many;
        QTest::newRow("struck late") << u"~~d "_s + many + u"end~~"_s;
        QTest::newRow("a closer that may also open") << u"*d "_s + many + u"plain*a*b and _e "_s + words + u"\"_\"x_"_s;
        QTest::newRow("closers that only look like one") << u"_d "_s + words + u"snake_case a_b "_s + words + u"x _ y"_s;
        QTest::newRow("escaped opener") << u"\\_d "_s + many + u"end_"_s;
        QTest::newRow("escaped closer") << u"_d "_s + many + u"end\\_ and after"_s;
        QTest::newRow("opener inside code") << u"`_d` "_s + many + u"end_"_s;
        QTest::newRow("closer inside code") << u"_d "_s + many + u"`end_` after"_s;
        QTest::newRow("code span closed at the end") << u"`d "_s + many + u"end`"_s;
        QTest::newRow("code span never closed") << u"``d "_s + many + u"end"_s;
        QTest::newRow("link closing late") << u"[d "_s + many + u"end](https://b.test)"_s;
        QTest::newRow("link text closed, its destination later") << u"[d "_s + many + u"end] (x) [y](https://c.test)"_s;
        QTest::newRow("link title closing late") << u"[d](https://a.test \"t "_s + many + u"end\") after"_s;
        QTest::newRow("angle destination closing late") << u"[d](<https://a.test/ "_s + many + u"end>) after"_s;
        QTest::newRow("bracket never closed, brackets after") << u"[d "_s + many + u"[1] and [2] end"_s;
        QTest::newRow("image closing late") << u"![d "_s + many + u"end](https://i.test/p.png)"_s;
        QTest::newRow("emphasis closed early, another late") << u"_d e_ "_s + many + u"*f "_s + words + u"end*"_s;
        QTest::newRow("surrogate halves after an opener") << u"_d "_s + words + QString(QChar(0xD83D)) + u" "_s + words;
    }
    void streamedOpenersDrawAsFreshBuild()
    {
        QFETCH(QString, markdown);
        const QString answer = markdown + u"\n\nNext paragraph."_s;
        for (const int size : { 1, 2, 5, 16 }) {
            ProseRendererCaches::reset();
            MarkdownBlockStream stream;
            ProseSegmentList grouping;
            for (qsizetype at = 0; at < answer.size();) {
                qsizetype cut = std::min<qsizetype>(at + size, answer.size());
                if (cut < answer.size() && answer.at(cut - 1).isHighSurrogate())
                    ++cut;
                const QStringView piece = QStringView(answer).sliced(at, cut - at);
                at = cut;
                // As the answer model: a piece that only lengthens the growing block lengthens it in place.
                const qsizetype grows = grouping.segments().isEmpty() ? -1 : stream.lengthensBlock(piece);
                const qsizetype row = grows >= 0 ? grouping.segmentOfBlock(grows) : -1;
                if (row >= 0) {
                    releaseGrowingProseRun(grouping.segments().at(row).blocks);
                    grouping.release(row);
                    grouping.lengthened(stream.lengthen(piece));
                } else {
                    endGrowingProseRunTrust();
                    grouping.update(stream.append(piece));
                }
                const ProseSegment &last = grouping.segments().last();
                if (last.kind != ProseSegment::Kind::prose)
                    continue;
                const ProseSegment fresh = proseSegments(parseMarkdownBlocks(stream.text(), true)).last();
                const AttributedText drawn = proseAttributedText(last.blocks, true);
                const AttributedText built = buildProseAttributedText(fresh.blocks, true);
                if (drawn != built) {
                    const QByteArray where = "pieces of " + QByteArray::number(size) + " at " + QByteArray::number(at)
                        + ": " + stream.text().right(24).toUtf8();
                    QCOMPARE(drawn.text(), built.text());
                    QVERIFY2(drawn == built, where.constData());
                }
            }
        }
    }

    // A run without a break opportunity longer than a line (a base64 run, a hash) takes a zero-width
    // space after every 256 of its units, finished and streamed alike, so that Qt lays it out in time
    // linear in its length; a break never splits a character, the text without the breaks is the
    // answer's, and an address detected in such a run links without them.
    void longRunsTakeBreaks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        const QString word = QString(1500, u'a');
        QTest::newRow("a paragraph") << u"see "_s + word + u" end"_s << u"see "_s + word + u" end"_s;
        QTest::newRow("an item") << u"- "_s + word << u"\u2022\t"_s + word;
        QTest::newRow("bold in a word") << QString(200, u'b') + u"**"_s + QString(200, u'c') + u"**"_s + QString(200, u'd')
                                        << QString(200, u'b') + QString(200, u'c') + QString(200, u'd');
        QString marks;
        for (int i = 0; i < 400; ++i)
            marks += u"e\u0301\U0001F600"_s;
        QTest::newRow("marks and surrogates") << marks << marks;
        QTest::newRow("no-break spaces join") << QString(300, u'a') + u"\u00A0"_s + QString(300, u'b')
                                              << QString(300, u'a') + u"\u00A0"_s + QString(300, u'b');
    }

    void longRunsTakeBreaks()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        const auto longestRun = [](const QString &text) {
            qsizetype longest = 0;
            qsizetype run = 0;
            for (const QChar c : text) {
                const bool breaks = c == u'\u200B' || (c.isSpace() && c != u'\u00A0');
                run = breaks ? 0 : run + 1;
                longest = std::max(longest, run);
            }
            return longest;
        };
        const auto splitsACharacter = [](const QString &text) {
            for (qsizetype i = text.indexOf(u'\u200B'); i >= 0; i = text.indexOf(u'\u200B', i + 1)) {
                if (i + 1 < text.size() && (text[i + 1].isLowSurrogate() || text[i + 1].isMark()))
                    return true;
            }
            return false;
        };
        const AttributedText finished = buildProseAttributedText(blocksOf(markdown), false);
        QCOMPARE(QString(finished.text()).remove(u'\u200B'), shown);
        QVERIFY2(longestRun(finished.text()) <= 256 + 3, QByteArray::number(longestRun(finished.text())));
        QVERIFY(!splitsACharacter(finished.text()));
        // Streamed in steps, every step draws as a fresh build; the last one as the finished text does.
        MarkdownBlockStream stream;
        for (qsizetype at = 0; at < markdown.size();) {
            qsizetype cut = std::min<qsizetype>(at + 7, markdown.size());
            if (cut < markdown.size() && markdown.at(cut - 1).isHighSurrogate())
                ++cut;
            const TextBlockList blocks = stream.append(QStringView(markdown).sliced(at, cut - at));
            at = cut;
            for (const ProseSegment &segment : proseSegments(blocks)) {
                if (segment.kind == ProseSegment::Kind::prose)
                    QCOMPARE(proseAttributedText(segment.blocks, true), buildProseAttributedText(segment.blocks, true));
            }
        }

        const QString address = u"https://a.test/"_s + QString(400, u'x');
        const AttributedText linked = buildProseAttributedText(blocksOf(u"at "_s + address), false);
        QVERIFY(linked.text().contains(u'\u200B'));
        QCOMPARE(linked.attributesAt(linked.size() - 1).link, address);
    }

    // A streamed paragraph's steps look at about what they add, whatever it holds: what the renderer
    // reads over a stream four times as long is about four times as much, not sixteen, and a bounded
    // number of times the text (paragraphs full of references, of lone delimiters, of angle brackets,
    // one word without a break; words after an emphasis or a bracket that stays open, whose words may
    // all still change until it closes).
    void streamedParagraphsReadInLinearTime_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("unit");
        QTest::newRow("plain words") << QString() << u"plain words "_s;
        QTest::newRow("ampersands") << QString() << u"AT&T & R&D "_s;
        QTest::newRow("underscores") << QString() << u"a _ b_c d_ "_s;
        QTest::newRow("stars") << QString() << u"2 * 3 ** x* "_s;
        QTest::newRow("angle brackets") << QString() << u"a < b <c> "_s;
        QTest::newRow("closed emphasis") << QString() << u"*one* and __two__ "_s;
        QTest::newRow("one word") << QString() << u"a"_s;
        QTest::newRow("a line of quote markers") << QString() << u"> "_s;
        QTest::newRow("an item of references") << u"- "_s << u"&amp; &copy "_s;
        QTest::newRow("emphasis left open") << u"_d "_s << u"plain words "_s;
        QTest::newRow("stars left open") << u"*d "_s << u"plain words "_s;
        QTest::newRow("bracket left open") << u"[d "_s << u"plain words "_s;
        const QString prose = u"don't (stop); *one* `code` and **two** [l](https://a.test) a_b \\* \"q\" "_s;
        QTest::newRow("strong left open, prose after") << u"**d "_s << prose;
        QTest::newRow("bracket left open, prose after") << u"[d "_s << prose;
        QTest::newRow("code span left open") << u"`d "_s << u"plain words *one* "_s;
        QTest::newRow("several left open") << u"*a [b ~~c "_s << prose;
    }

    void streamedParagraphsReadInLinearTime()
    {
        QFETCH(QString, opening);
        QFETCH(QString, unit);
        const auto lookedAt = [&](qsizetype size) {
            QString text = opening;
            while (text.size() < size)
                text += unit;
            ProseRendererCaches::reset();
            MarkdownBlockStream stream;
            ProseSegmentList grouping;
            for (qsizetype at = 0; at < text.size(); at += 4) {
                const QList<ProseSegment> &segments
                    = grouping.update(stream.append(QStringView(text).sliced(at, std::min<qsizetype>(4, text.size() - at))));
                if (!segments.isEmpty() && segments.last().kind == ProseSegment::Kind::prose)
                    proseAttributedText(segments.last().blocks, true);
            }
            return ProseRendererCaches::unitsLookedAt();
        };
        const qsizetype small = lookedAt(4000);
        const qsizetype large = lookedAt(16000);
        const QByteArray counts = QByteArray::number(small) + " then " + QByteArray::number(large);
        QVERIFY2(large < 6 * small, counts.constData());
        QVERIFY2(large < 24 * 16000, counts.constData());
    }

    // Right to left (Arabic, Persian), a list item's marker stands at the right edge of the column and
    // its text a hanging indent to its left, a nested item's a list indent further in: the mirror of the
    // same item left to right, so the gap between marker and text is the same; a quote's text leaves the
    // room of its bar at the right. Each block takes the direction of its own text, whatever the
    // document's default (the text view sets it from its first block).
    void rightToLeftItemsMirrorLeftToRight_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("block"); // the item's text
        QTest::addColumn<QString>("mirror"); // the same item written left to right
        QTest::addColumn<QString>("mirrorBlock");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("documentRightToLeft");
        QTest::newRow("Arabic bullet") << u"- \u0645\u0631\u062D\u0628\u0627"_s << u"\u0645\u0631\u062D\u0628\u0627"_s
                                       << u"- hello"_s << u"hello"_s << true << false;
        QTest::newRow("Persian numbered") << u"1. \u06CC\u06A9\n2. \u062F\u0648"_s << u"\u06CC\u06A9"_s << u"1. one\n2. two"_s
                                          << u"one"_s << true << false;
        QTest::newRow("Arabic nested") << u"- \u0623\u0648\u0644\n  - \u062B\u0627\u0646\u064A"_s
                                       << u"\u062B\u0627\u0646\u064A"_s << u"- first\n  - second"_s << u"second"_s << true << false;
        QTest::newRow("Persian numbered in a bullet") << u"- \u0627\u0644\u0641\n  1. \u0628"_s << u"\u0628"_s
                                                      << u"- a\n  1. b"_s << u"b"_s << true << true;
        QTest::newRow("Arabic quote") << u"> \u0645\u0631\u062D\u0628\u0627 \u0628\u0643"_s << u"\u0645\u0631\u062D\u0628\u0627"_s
                                      << u"> hello you"_s << u"hello"_s << true << false;
        QTest::newRow("Arabic after English") << u"Intro\n\n- \u0645\u0631\u062D\u0628\u0627"_s
                                              << u"\u0645\u0631\u062D\u0628\u0627"_s << u"Intro\n\n- hello"_s << u"hello"_s
                                              << true << false;
        QTest::newRow("English after Arabic") << u"\u0645\u0631\u062D\u0628\u0627\n\n- hello"_s << u"hello"_s
                                              << u"Intro\n\n- hello"_s << u"hello"_s << false << true;
    }

    void rightToLeftItemsMirrorLeftToRight()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, block);
        QFETCH(QString, mirror);
        QFETCH(QString, mirrorBlock);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, documentRightToLeft);
        constexpr qreal width = 300;
        // Where the marker (or bars) before a block's text reach, and where the text starts.
        struct Placed {
            qreal markerLeft, markerRight, textStart;
            Qt::LayoutDirection direction;
        };
        const auto place = [&](const QString &md, const QString &text, bool documentRtl) -> std::optional<Placed> {
            const AttributedText out = buildProseAttributedText(blocksOf(md), false);
            QTextDocument document;
            document.setDocumentMargin(0);
            QTextOption option = document.defaultTextOption();
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setTabStopDistance(4); // as the answer's prose text has it
            option.setTextDirection(documentRtl ? Qt::RightToLeft : Qt::LeftToRight);
            document.setDefaultTextOption(option);
            document.setTextWidth(width);
            out.writeToDocument(&document);
            const int at = int(out.text().indexOf(text));
            if (at < 0)
                return std::nullopt;
            const QTextBlock paragraph = document.findBlock(at);
            document.documentLayout()->blockBoundingRect(paragraph);
            const QTextLine line = paragraph.layout()->lineForTextPosition(at - paragraph.position());
            const qreal x = paragraph.layout()->position().x(); // (cursorToX counts from the layout)
            Placed p { width, 0, 0, paragraph.textDirection() };
            // (The marker's glyphs: a cursor between a numeral and its full stop stands on either.)
            const QString prefix = paragraph.text().first(at - paragraph.position());
            for (int i = 0; i < prefix.size(); ++i) {
                if (prefix[i] == u'\t')
                    continue;
                for (const QGlyphRun &run : paragraph.layout()->glyphRuns(i, 1)) {
                    const QRectF glyphs = run.boundingRect();
                    p.markerLeft = std::min(p.markerLeft, x + glyphs.left());
                    p.markerRight = std::max(p.markerRight, x + glyphs.right());
                }
            }
            p.textStart = x + line.cursorToX(at - paragraph.position());
            return p;
        };
        const auto shown = place(markdown, block, documentRightToLeft);
        const auto ltr = place(mirror, mirrorBlock, false);
        QVERIFY(shown && ltr);
        QCOMPARE(shown->direction, rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(ltr->direction, Qt::LeftToRight);
        const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.5; };
        const QByteArray where = "marker " + QByteArray::number(shown->markerLeft) + ".." + QByteArray::number(shown->markerRight)
            + ", text at " + QByteArray::number(shown->textStart) + "; left to right: marker "
            + QByteArray::number(ltr->markerLeft) + ".." + QByteArray::number(ltr->markerRight) + ", text at "
            + QByteArray::number(ltr->textStart);
        if (!rightToLeft) {
            QVERIFY2(near(shown->textStart, ltr->textStart), where.constData());
            return;
        }
        QVERIFY2(near(width - shown->textStart, ltr->textStart), where.constData());
        const bool hasMarker = ltr->markerRight > ltr->markerLeft;
        if (hasMarker) {
            QVERIFY2(shown->markerRight <= width + 0.5 && shown->markerLeft >= 0, where.constData());
            QVERIFY2(near(width - shown->markerRight, ltr->markerLeft), where.constData());
            // (A numeral and its full stop, drawn the other way round, may kern apart a little.)
            QVERIFY2(std::abs(width - shown->markerLeft - ltr->markerRight) < 1, where.constData());
            // The gap of left to right text between marker and text, not touching it.
            QVERIFY2(shown->markerLeft - shown->textStart > 2, where.constData());
        }
    }

    void memoisesFinishedRunsByContent()
    {
        // Same content, different ids: one stored string.
        const TextBlockList a = blocksOf(u"Alpha\n\nBeta"_s);
        const TextBlockList b = blocksOf(u"Alpha\n\n\n\nBeta"_s);
        QVERIFY(a.last().id != b.last().id);
        QCOMPARE(proseMemoKey(a), proseMemoKey(b));
        proseAttributedText(a, false);
        proseAttributedText(b, false);
        QCOMPARE(ProseRendererCaches::proseMemoCount(), 1);
        // Streaming never stores the growing block's text.
        proseAttributedText(parseMarkdownBlocks(u"Settled\n\nGrow"_s, true), true);
        const qsizetype runs = ProseRendererCaches::inlineRunMemoCount();
        proseAttributedText(parseMarkdownBlocks(u"Settled\n\nGrowing"_s, true), true);
        QCOMPARE(ProseRendererCaches::inlineRunMemoCount(), runs);
        QCOMPARE(ProseRendererCaches::proseMemoCount(), 1);
    }

    void writesATextDocument()
    {
        QTextDocument doc;
        buildProseAttributedText(blocksOf(u"# Head\n\nOne **two**\n- [l](https://a.test)"_s), false)
            .writeToDocument(&doc);
        QCOMPARE(doc.toPlainText(), u"Head\nOne two\n\u2022\tl"_s);
        QCOMPARE(doc.blockCount(), 3);
        const QTextBlock list = doc.findBlockByNumber(2);
        QCOMPARE(list.blockFormat().leftMargin(), 18.0);
        QTextCursor c(list);
        c.setPosition(list.position() + 3);
        QCOMPARE(c.charFormat().anchorHref(), u"https://a.test"_s);
        // Sizes are logical pixels, as everywhere in the screens: 17 of them are 12.75 Qt points.
        QCOMPARE(c.charFormat().fontPointSize(), 17 * 0.75);
    }
};

QTEST_MAIN(ProseRendererTest)
#include "proserenderertest.moc"
