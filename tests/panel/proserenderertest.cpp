#include "panel/markdown/ProseRenderer.h"
#include "base/text/InlineMarkdown.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseSegment.h"
#include "support/SeededPieces.h"

#include <QAbstractTextDocumentLayout>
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
