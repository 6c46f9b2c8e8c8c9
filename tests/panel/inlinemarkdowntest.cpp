/*
 * Checks how inline Markdown is split into styled spans by flattening each result into one string
 * and comparing it with an expected one. Most tests go through parseInlineMarkdown, which takes
 * one text and gives all its spans; the reuse test drives an InlineMarkdownReader over many texts
 * and copies its spans out after each reading. One table of cases feeds both the single-parse test
 * and the reuse test, so a changed expectation there changes both. Further tests cover character
 * decoding outside spans, and inputs of tens of thousands of characters whose expected description
 * is built by repetition.
 */
#include "base/text/InlineMarkdown.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class InlineMarkdownTest : public QObject {
    Q_OBJECT

    // "plain|**bold**|_emphasis_|`code`|~~struck~~|text->link"
    static QString spansText(const QList<InlineSpan> &spans)
    {
        // The marks are added in a fixed order, strong innermost, then emphasis, code and
        // strike-through, whatever the source order was. A strong and emphasised "a" is therefore
        // always "_**a**_", and strong code is "`**a**`" even though it was written with the stars
        // outside.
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
            // Added after all the marks, so a styled link text keeps them left of the arrow, as in
            // "_b*_->c". A span with an empty address can't be told from one without a link.
            if (!s.link.isEmpty())
                d = d + u"->"_s + s.link;
            out.append(d);
        }
        // The bar shows where one span ends and the next begins, so expectations also fix how text
        // is joined: "a|b" fails where a single span "ab" came out. Inputs should hold no bar of
        // their own, or the description becomes ambiguous.
        return out.join(u'|');
    }

    static QString repeated(const QString &unit, int times)
    {
        QString s;
        s.reserve(unit.size() * times);
        for (int i = 0; i < times; ++i)
            s += unit;
        return s;
    }

    // The name is a plain C string because it serves both as the test row's name and as the
    // failure message of QVERIFY2.
    struct ReadingCase {
        const char *name;
        QString text;
        QString expected;
    };
    // Unclosed links, unmatched closers and the other inputs whose reading depends on how far a scan
    // looks ahead, with how they read.
    static QList<ReadingCase> boundedScanCases()
    {
        // Each expectation follows from where a scan stops. In "quoted title closed by a later
        // one", the title opened before "t" ends at the quote before "u"; a "u" follows instead of
        // the closing parenthesis, so the first link fails and stays text, while [b](y "u") is
        // read as a link by itself. In "triple run split", three opening stars are used up in two
        // steps: two close after "a" as strong, and the one left closes after "b" as emphasis.
        return {
            { "link opener before a link", u"[a]([a](x)"_s, u"[a](|a->x"_s },
            { "unclosed destination before a link", u"[a](b[a](c)"_s, u"[a](b|a->c"_s },
            { "parenthesised title left open", u"[a](x (y) [b](z)"_s, u"[a](x (y) |b->z"_s },
            { "quoted title closed by a later one", u"[a](x \"t [b](y \"u\")"_s, u"[a](x \"t |b->y"_s },
            { "single-quoted title left open", u"[a](x 'y) [b](z)"_s, u"[a](x 'y) |b->z"_s },
            { "angle destination closed later", u"[a](<x [b](<y>)"_s, u"a->x [b](<y"_s },
            { "angle destination across a line", u"[a](<b\nc>) [d](e)"_s, u"[a](<b\nc>) |d->e"_s },
            { "escaped parenthesis in destination", u"[a](b\\)c) d"_s, u"a->b)c| d"_s },
            { "balanced parentheses in destination", u"[a](b(c)d) e"_s, u"a->b(c)d| e"_s },
            { "unbalanced destination", u"[a](b(c d)"_s, u"[a](b(c d)"_s },
            { "line breaks around destination", u"[a](\n x\n)"_s, u"a->x"_s },
            { "no link around a link", u"[[a](b)](c)"_s, u"[|a->b|](c)"_s },
            { "no link around a link with text", u"[x [a](b) y](c)"_s, u"[x |a->b| y](c)"_s },
            { "closers only", u"a** b** c**"_s, u"a** b** c**"_s },
            { "nested strong", u"**a **b** c**"_s, u"**a b c**"_s },
            { "crossing runs", u"*a **b* c**"_s, u"_a b c_"_s },
            { "triple run split", u"***a** b*"_s, u"_**a**_|_ b_"_s },
            { "longer opener", u"**a*"_s, u"*|_a_"_s },
            { "runs inside words", u"a*b*c**d**"_s, u"a|_b_|c|**d**"_s },
            { "strike-through keeps enclosed openers", u"~~a *b~~ c*"_s, u"~~a ~~|~~_b_~~|_ c_"_s },
            { "nested strike-through", u"~~a ~~b~~ c~~"_s, u"~~a b c~~"_s },
            { "emphasis kinds do not pair", u"_a *b_ c*"_s, u"_a *b_| c*"_s },
            { "emphasis across a link", u"*a [b*](c) d*"_s, u"_a _|_b*_->c|_ d_"_s },
            { "closer inside a link", u"**[a](b**)"_s, u"**|a->b**"_s },
            { "code runs of other lengths", u"`a ``b`` c`"_s, u"`a ``b`` c`"_s },
            { "shorter run inside code", u"``a` b``"_s, u"`a` b`"_s },
            { "escaped backtick", u"\\``a`"_s, u"`|`a`"_s },
            { "unclosed code runs", u"` a `` b"_s, u"` a `` b"_s },
            { "autolink with space", u"<a <b> c>"_s, u"<a <b> c>"_s },
            { "nested angle brackets", u"<<x:yz>>"_s, u"<<x:yz>>"_s },
            { "mail autolink after an open one", u"<a@b <c@d>"_s, u"<a@b |c@d->mailto:c@d"_s },
            // Text pieces that do not follow one another in the block (escapes), literal brackets and runs
            // left over from a longer one, joined into one span where their styles agree.
            { "escapes inside plain text", u"a\\*b\\_c d"_s, u"a*b_c d"_s },
            { "escaped closer inside emphasis", u"*a\\** b"_s, u"_a*_| b"_s },
            { "escaped backslash before a run", u"a\\\\*b*"_s, u"a\\|_b_"_s },
            { "literal brackets around a link", u"[a]b] [c](d)e]"_s, u"[a]b] |c->d|e]"_s },
            { "empty link text", u"[](x) tail"_s, u" tail"_s },
            { "runs left over from a longer opener", u"***a** b* c"_s, u"_**a**_|_ b_| c"_s },
            { "code spans trimmed between others", u"` a `b` c `"_s, u"`a`|b|`c`"_s },
        };
    }

    // Turns the reader's span views into InlineSpan values that own their text, so they can be
    // compared with another reading or described by spansText. A null link pointer becomes an
    // empty string. The values are given by position and must follow InlineSpan's member order,
    // where the link comes before strike-through.
    static QList<InlineSpan> spansOf(const InlineMarkdownReader &reader)
    {
        QList<InlineSpan> spans;
        for (const InlineSpanView &v : reader.spans())
            spans.append({ v.text.toString(), v.strong, v.emphasis, v.code, v.link ? *v.link : QString(), v.strikethrough });
        return spans;
    }

private Q_SLOTS:
    // The inputs above, read as they always have been.
    void readsBoundedScansAsBefore_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Rows are named after their case, so a failure names the input's kind rather than its
        // text.
        for (const ReadingCase &c : boundedScanCases())
            QTest::newRow(c.name) << c.text << c.expected;
    }

    void readsBoundedScansAsBefore()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto spans = parseInlineMarkdown(text);
        // QVERIFY leaves the function on failure, so the dereference below is reached only with a
        // result.
        QVERIFY(spans);
        QCOMPARE(spansText(*spans), expected);
    }

    // What answers write that once showed as typed: struck text, character references (not in code),
    // hard line breaks, line ends in code, images (their alternative text linked to their address).
    void readsWhatAnswersWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("struck word") << u"Use ~~old~~ new."_s << u"Use |~~old~~| new."_s;
        // The last reference, &ngE;, decodes to two code points, so a name can't be assumed to
        // give a single character.
        QTest::newRow("named references") << u"a &amp; b &copy; &nbsp;c &HilbertSpace; &ngE;"_s
                                          << u"a & b \u00A9 \u00A0c \u210B \u2267\u0338"_s;
        // Zero, a surrogate (xD800) and a number above the Unicode range (1234567 is more than
        // 1114111) each become U+FFFD instead of staying as typed.
        QTest::newRow("numeric references") << u"&#42; &#x2603; &#X22; &#0; &#1234567; &#xD800;"_s
                                            << u"* \u2603 \" \uFFFD \uFFFD \uFFFD"_s;
        // These stay as typed: no semicolon, an unknown name, no digits, eight decimal digits
        // where the seven of the row above still count, and a "g" among hexadecimal digits.
        QTest::newRow("not references") << u"&nbsp &x; &#; &#87654321; &#xabcdefg; AT&T &copy"_s
                                        << u"&nbsp &x; &#; &#87654321; &#xabcdefg; AT&T &copy"_s;
        QTest::newRow("a decoded star opens nothing") << u"&#42;a&#42;"_s << u"*a*"_s;
        QTest::newRow("references stay in code") << u"`&amp;` &amp;"_s << u"`&amp;`| &"_s;
        QTest::newRow("an escaped reference") << u"\\&amp;"_s << u"&amp;"_s;
        QTest::newRow("backslash hard line break") << u"one\\\ntwo"_s << u"one\ntwo"_s;
        QTest::newRow("backslash at the very end stays") << u"end\\"_s << u"end\\"_s;
        // In the second code span both line ends become spaces first, giving two spaces on each
        // side of "c"; then one is trimmed from each end, which leaves " c ".
        QTest::newRow("line end in code is a space") << u"`a\nb` and `` \nc\n ``"_s << u"`a b`| and |` c `"_s;
        QTest::newRow("image is its alternative text, linked")
            << u"see ![a diagram](https://x.example/d.png) here"_s << u"see |a diagram->https://x.example/d.png| here"_s;
        // Both spans carry the same address, since the style changes inside the alternative text;
        // the title appears nowhere in the result.
        QTest::newRow("image with emphasis and a title") << u"![*big* cat](/c.png \"Cat\")"_s << u"_big_->/c.png| cat->/c.png"_s;
        QTest::newRow("image in a link takes the link") << u"[![badge](b.svg)](https://ci)"_s << u"badge->https://ci"_s;
        // The outer image's address wins over the inner link's, just as the outer link wins in the
        // row above, and the three pieces join into one span.
        QTest::newRow("link in an image") << u"![a [b](c) d](e)"_s << u"a b d->e"_s;
        QTest::newRow("unmatched image opener stays") << u"![a] b! c"_s << u"![a] b! c"_s;
        QTest::newRow("escaped image marker is a link") << u"\\![a](b)"_s << u"!|a->b"_s;
        QTest::newRow("code inside strong") << u"**`npm install`**"_s << u"`**npm install**`"_s;
        QTest::newRow("a destination's escapes and references")
            << u"[a](foo\\(b\\)&auml;)"_s << u"a->foo(b)\u00E4"_s;
        QTest::newRow("an escaped quote inside a title") << u"[a](/u \"t \\\"q\\\"\") b"_s << u"a->/u| b"_s;
        QTest::newRow("a no-break space is part of a destination") << u"[a](/u\u00A0x)"_s << u"a->/u\u00A0x"_s;
        // The first address is refused because of its backslash, yet the escape is still resolved
        // in the text that remains, so the backslash is gone from the result.
        QTest::newRow("a backslash makes no mail address") << u"<a\\+b@c.d> <a+b@c.d>"_s
                                                           << u"<a+b@c.d> |a+b@c.d->mailto:a+b@c.d"_s;
    }

    void readsWhatAnswersWrite()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto spans = parseInlineMarkdown(text);
        QVERIFY(spans);
        QCOMPARE(spansText(*spans), expected);
    }

    void decodesInfoStrings()
    {
        // "\+" loses its backslash because plus is punctuation; "\q" keeps it because a letter
        // can't be escaped.
        QCOMPARE(decodeMarkdownText(u"foo\\+bar &amp; &#42; \\q"), u"foo+bar & * \\q"_s);
        QCOMPARE(namedCharacterReference(u"amp"), u"&");
        QVERIFY(namedCharacterReference(u"nosuchname").isEmpty());
        QVERIFY(namedCharacterReference(u"AMP").size() == 1); // names are case-sensitive, both exist
        QVERIFY(namedCharacterReference(u"aMp").isEmpty());
    }

    // One reader reading text after text keeps nothing of an earlier reading (code runs, destination
    // ends, joined texts, an unreadable text): each reads as it does alone, and its spans stay whole
    // until the next reading.
    void readerKeepsNothingFromEarlierReadings()
    {
        const QList<ReadingCase> cases = boundedScanCases();
        // A high surrogate with no low one after it is malformed UTF-16, which makes read() return
        // false and leave no spans. The code span behind it gives the reader something it could
        // wrongly carry over.
        const QString unreadable = u"a"_s + QChar(0xD800) + u" `b`"_s;
        InlineMarkdownReader reader;
        // Going through the cases in both directions gives them different predecessors, so
        // leftovers that depend on the order have two chances to show.
        for (const bool backwards : { false, true }) {
            for (qsizetype i = 0; i < cases.size(); ++i) {
                const ReadingCase &c = cases.at(backwards ? cases.size() - 1 - i : i);
                QVERIFY(reader.read(c.text));
                // Must come before the next read(), which ends the life of the spans being
                // described.
                QVERIFY2(spansText(spansOf(reader)) == c.expected, c.name);
                QVERIFY(!reader.read(unreadable));
                QVERIFY(reader.spans().empty());
            }
        }
        // Random markup, read by the one reader and by a fresh one for each text.
        static const QStringList pieces = { u"a"_s, u" "_s, u"*"_s, u"**"_s, u"_"_s, u"`"_s, u"``"_s, u"["_s,
            u"]"_s, u"("_s, u")"_s, u"<"_s, u">"_s, u"\\"_s, u"~~"_s, u"x:y"_s, u"@"_s, u"\n"_s, u"\""_s, u"é"_s,
            u"!"_s, u"&"_s, u"amp;"_s, u"&#"_s, u"42;"_s };
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(20261220u);
        for (int n = 0; n < 2000; ++n) {
            QString text;
            // Takes 0 to 23 pieces, so an empty text occurs too and must be read successfully.
            for (int k = int(random.bounded(24)); k > 0; --k)
                text += pieces.at(random.bounded(int(pieces.size())));
            InlineMarkdownReader fresh;
            QVERIFY(fresh.read(text));
            QVERIFY(reader.read(text));
            // Random texts have no known expectation; what is checked is that the reused reader, a
            // fresh one and parseInlineMarkdown agree. The text itself is the failure message.
            QVERIFY2(spansOf(reader) == spansOf(fresh), qPrintable(text));
            QVERIFY2(spansOf(reader) == *parseInlineMarkdown(text), qPrintable(text));
        }
    }

    // Long blocks made of one repeated piece: each once took time growing with the square of its length
    // (minutes at these sizes in this build). Their reading is known from the piece.
    void readsLongRepeatedPieces_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("expectedUnit"); // the description of one piece's spans
        // Nothing pairs up in these rows, so the whole block is one plain span and its description
        // equals the input, without any bar.
        QTest::newRow("link openers") << u"[a]("_s << u"[a]("_s;
        QTest::newRow("strong closers") << u"a** "_s << u"a** "_s;
        QTest::newRow("emphasis openers") << u"*a "_s << u"*a "_s;
        QTest::newRow("strike-through closers") << u"a~~ "_s << u"a~~ "_s;
        QTest::newRow("open parenthesised titles") << u"[a](b ("_s << u"[a](b ("_s;
        QTest::newRow("open angle destinations") << u"[a](<"_s << u"[a](<"_s;
        QTest::newRow("open autolinks") << u"<a"_s << u"<a"_s;
        QTest::newRow("bracket openers") << u"[["_s << u"[["_s;
    }

    void readsLongRepeatedPieces()
    {
        QFETCH(QString, unit);
        QFETCH(QString, expectedUnit);
        // Whole pieces only, filling at most 65536 characters: "[a](" fits 16384 times, while "*a
        // " fits 21845 times and makes 65535.
        const int times = 64 * 1024 / int(unit.size());
        const auto spans = parseInlineMarkdown(repeated(unit, times));
        QVERIFY(spans);
        QCOMPARE(spansText(*spans), repeated(expectedUnit, times));
    }

    // Long blocks whose pieces do pair up: every link and every strong run is found.
    void readsLongRunsOfMarkup_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("expectedUnit");
        // The trailing bar separates this piece's last span from the first span of the next piece.
        QTest::newRow("links") << u"[a](b) "_s << u"a->b| |"_s;
        QTest::newRow("strong words") << u"**a** "_s << u"**a**| |"_s;
        QTest::newRow("links after an unclosed bracket") << u"[[a](b)"_s << u"[|a->b|"_s;
    }

    void readsLongRunsOfMarkup()
    {
        QFETCH(QString, unit);
        QFETCH(QString, expectedUnit);
        const int times = 10000;
        const auto spans = parseInlineMarkdown(repeated(unit, times));
        QVERIFY(spans);
        QString expected = repeated(expectedUnit, times);
        // Drops the bar after the last piece, as nothing follows it: two links give "a->b| |a->b|
        // " rather than ending in a bar.
        expected.chop(1);
        QCOMPARE(spansText(*spans), expected);
    }
};

// Runs without a GUI application, as these tests handle text alone and need no display.
QTEST_GUILESS_MAIN(InlineMarkdownTest)
#include "inlinemarkdowntest.moc"
