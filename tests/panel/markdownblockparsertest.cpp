/*
 * Checks how Markdown text is split into blocks by comparing a one-line description of the result
 * with an expected string. Rows of whole texts fix the reading of single constructs. The other
 * tests read a text piece by piece, through the cached markdownBlocks or a MarkdownBlockStream,
 * and take a fresh parseMarkdownBlocks of the same prefix as the reference. The caches are static
 * and shared, so they are emptied before every test row, and again inside loops where the
 * reference must not lean on them. The random test also carries the prose grouping along with the
 * stream.
 */
#include "MarkdownTestDescribe.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseSegment.h"
#include "support/SeededPieces.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Writes each segment as its id, P for prose or B for the other kind, and its blocks in braces, as
// in "0P{0 p[One]}". The blocks are the last argument filled in, so a "%1" inside the text is not
// taken for a placeholder.
QString describeSegments(const QList<ProseSegment> &segments)
{
    QStringList out;
    for (const ProseSegment &s : segments)
        out.append(u"%1%2{%3}"_s.arg(s.id).arg(s.kind == ProseSegment::Kind::prose ? u'P' : u'B').arg(describe(s.blocks)));
    return out.join(u' ');
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows for the slot of
// the same name without the suffix.
class MarkdownBlockParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every row, not just every function, so no row can go on from a
    // prefix that an earlier row left in the cache.
    void init() { MarkdownBlockCaches::reset(); }

    // In the expected strings each block is its id, its kind and its text in brackets. "g" is a
    // gap from blank lines, "1:" the list depth, "1>" the quote level, "~" a loose list's item,
    // and "\\n" a line feed in the text. U+258B is the cursor that streaming puts at the end.
    void parsesBlocks_data()
    {
        // The values of a row must have exactly the column's type, which is why every literal
        // carries _s and is a QString.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<QString>("expected");

        // Even an empty text gives one block, an empty paragraph, so the list of blocks is not
        // empty here.
        QTest::newRow("empty finished") << u""_s << false << u"0 p[]"_s;
        // An opening fence without a line feed after it is no code block yet. As nothing else was
        // read, the whole text, leading blank lines included, comes back as one paragraph.
        QTest::newRow("blanks and a fresh fence streaming") << u"\n\n```"_s << true << u"0 p[\\n\\n``` \u258B]"_s;
        QTest::newRow("empty streaming") << u""_s << true << u"0 p[\u258B]"_s;
        // Ids are not positions in the list. The second blank line adds no gap of its own but
        // still uses up id 2, so "Two" is the third block with id 3.
        QTest::newRow("two blank lines keep the first gap") << u"One\n\n\nTwo"_s << false << u"0 p[One] 1 g 3 p[Two]"_s;
        QTest::newRow("leading and trailing blanks") << u"\n\nOne\n\n"_s << false << u"0 p[One]"_s;
        // The tab does not start indented code, since an indented line cannot break into a
        // paragraph; it is trimmed away and the line joins the first.
        QTest::newRow("lines joined and trimmed") << u"  one  \n\ttwo "_s << false << u"0 p[one\\ntwo]"_s;
        // Levels end at six, and a space must follow the marks: "####### G" and "#E" are both text
        // and join into one paragraph. The closing "#" after F is dropped.
        QTest::newRow("headings") << u"# A\n### C\n#### D\n###### F #\n####### G\n#E"_s << false
                                  << u"0 h1[A] 1 h3[C] 2 h4[D] 3 h6[F] 4 p[####### G\\n#E]"_s;
        QTest::newRow("heading text is trimmed") << u"##  B  "_s << false << u"0 h2[B]"_s;
        // The same three hyphens make a heading of the text line right above them, or a rule when
        // a blank line comes between.
        QTest::newRow("setext headings and rules")
            << u"Title\n===\nSub\n---\n\n---\n- - -\n***"_s << false << u"0 h1[Title] 1 h2[Sub] 2 g 3 hr 4 hr 5 hr"_s;
        // "-e" has no space after its hyphen, so it goes on as text of item d. Three spaces before
        // "- f" reach the text column of that item, so f is nested at depth 1.
        QTest::newRow("bullets") << u"- a\n* b\n+ c\n\u2022 d\n-e\n   - f"_s << false
                                 << u"0 b[a] 1 b[b] 2 b[c] 3 b[d\\n-e] 4 1:b[f]"_s;
        QTest::newRow("spaces after the marker are not text") << u"-   x"_s << false << u"0 b[x]"_s;
        QTest::newRow("numbered") << u"12. word\n12) word"_s << false << u"0 n12[word] 1 n12[word]"_s;
        // The number is kept as written, leading zero included. "3.x" lacks the space and "42" the
        // dot, so both stay text of the item, while a bare "5." starts an empty item.
        QTest::newRow("numbered edge cases")
            << u"07. lead\n3.x\n42\n5."_s << false << u"0 n07[lead\\n3.x\\n42] 1 n5[]"_s;
        // Only a list that starts at 1 may break into a paragraph; otherwise a line that happens
        // to begin with a year would turn into a list item.
        QTest::newRow("a numeral inside a paragraph is text")
            << u"The answer is\n14. The number\n2024. was\n1. starts a list"_s << false
            << u"0 p[The answer is\\n14. The number\\n2024. was] 1 n1[starts a list]"_s;
        // Depth counts the items around a block. The blank line inside item 2 makes the outer list
        // loose, so 1 and 2 both get "~", while the nested bullets do not.
        QTest::newRow("nested lists carry their depth")
            << u"1. one\n   - a\n     - deep\n2. two\n\n   more of two"_s << false
            << u"0 ~n1[one] 1 1:b[a] 2 2:b[deep] 3 ~n2[two] 4 g 5 1:p[more of two]"_s;
        // The item's text begins at column 3, so three spaces come off each code line: the five
        // before "--user" leave two.
        QTest::newRow("code in a list item loses the item's indentation")
            << u"1. Install:\n   ```bash\n   pip install x\n     --user\n   ```\n2. Run"_s << false
            << u"0 n1[Install:] 1 1:code(bash)[pip install x\\n  --user] 2 n2[Run]"_s;
        // The item keeps an empty text of its own and the code follows at depth 1. In the second
        // item the lines are not indented, yet they stay in the item's code up to the closing
        // fence; only "after" is back at depth 0.
        QTest::newRow("fence on the item line")
            << u"1. ```bash\n   ls\n   ```\n2. ```bash\nls -la\n```\nafter"_s << false
            << u"0 n1[] 1 1:code(bash)[ls] 2 n2[] 3 1:code(bash)[ls -la] 4 p[after]"_s;
        // A fence closes only on a run of the same character that is at least as long, so three
        // backticks inside four are code. "-" stands for code without a language.
        QTest::newRow("longer and tilde fences")
            << u"````md\n```\ninner\n```\n````\n~~~\nt\n~~~"_s << false
            << u"0 code(md)[```\\ninner\\n```] 1 code(-)[t]"_s;
        // One tab counts as the whole indentation of four columns. Of two tabs the second stays in
        // the code, and the blank line between indented lines is code, not a gap.
        QTest::newRow("indented code, tabs too")
            << u"    four\n\n\ttab\n\t\ttwo tabs"_s << false << u"0 code(-)[four\\n\\ntab\\n\ttwo tabs]"_s;
        QTest::newRow("non-ASCII numerals") << u"\u0663. arabic-indic"_s << false << u"0 n\u0663[arabic-indic]"_s;
        // Level 1 is left unwritten for a plain quote and written for other kinds, as in "1>b".
        // "lazy" has no quote mark, but it still continues the open item's text.
        QTest::newRow("quote") << u"> said\n>no\n\n> - item\nlazy"_s << false << u"0 q[said\\nno] 1 g 2 1>b[item\\nlazy]"_s;
        // The language is lowercased. Only the line feed before the closing fence is dropped, so
        // the blank line above it stays as the final "\\n".
        QTest::newRow("code keeps indentation and blanks")
            << u"```Json\n  {\n\n```"_s << false << u"0 code(json)[  {\\n]"_s;
        // Some info words give a copyable text with a label instead of code; the match ignores
        // case and the spaces around the word, as the next row shows.
        QTest::newRow("copyable") << u"```email\nHi Ana\n```"_s << false << u"0 copy(Email)[Hi Ana]"_s;
        QTest::newRow("plain is Text") << u"``` Plain \nx\n```"_s << false << u"0 copy(Text)[x]"_s;
        QTest::newRow("empty fence") << u"```\n```"_s << false << u"0 code(-)[]"_s;
        // A closing fence may have nothing after it and must be indented by less than four spaces.
        // Both near misses are kept as lines of code.
        QTest::newRow("a fence line with a word or indented four does not close")
            << u"```\nx\n``` end\n    ```\n```\ny"_s << false << u"0 code(-)[x\\n``` end\\n    ```] 1 p[y]"_s;
        // Compare "```\n" further down: the line feed is what turns an opening fence into a code
        // block.
        QTest::newRow("lone opening fence") << u"```python"_s << false << u"0 p[```python]"_s;
        QTest::newRow("unterminated fence streaming")
            << u"```json\n{\"a\": 1"_s << true << u"0 code(json)[{\"a\": 1 \u258B]"_s;
        QTest::newRow("unterminated fence finished") << u"```sh\nls\n\nrm"_s << false << u"0 code(sh)[ls\\n\\nrm]"_s;
        // The header sets the width. The row with four cells loses "4", and the row with two gets
        // an empty third, written as "x,y,".
        QTest::newRow("table cut and padded")
            << u"| a | b | c |\n|:--|:-:|--:|\n|1|2|3|4|\n| x | y |"_s << false << u"0 table[a,b,c|1,2,3;x,y,]"_s;
        // Once a table is open, a plain line below it is a row too: "after" becomes a first cell
        // with an empty second.
        QTest::newRow("rows go on to a blank line")
            << u"a | b\n--- | ---\n1 | 2\n| solo |\nafter\n\nend"_s << false
            << u"0 table[a,b|1,2;solo,;after,] 1 g 2 p[end]"_s;
        QTest::newRow("table without body") << u"a | b\n--- | ---"_s << false << u"0 table[a,b|]"_s;
        QTest::newRow("one-column table") << u"| one |\n| --- |\n| cell |"_s << false << u"0 table[one|cell]"_s;
        // The separator is looked for under the first line of a paragraph only. With "intro"
        // above, the header is no longer that line and all four lines stay text.
        QTest::newRow("a table header is a paragraph's only line")
            << u"intro\na | b\n--- | ---\n1 | 2"_s << false << u"0 p[intro\\na | b\\n--- | ---\\n1 | 2]"_s;
        // Each separator cell needs at least three hyphens.
        QTest::newRow("two-hyphen separator")
            << u"a | b\n-- | --\n1 | 2"_s << false << u"0 p[a | b\\n-- | --\\n1 | 2]"_s;
        QTest::newRow("empty cells between bars") << u"a||b\n---|---|---\n1||2"_s << false << u"0 table[a,,b|1,,2]"_s;
        // The separator counts once, right below the header. Later on the same characters are
        // ordinary cells.
        QTest::newRow("a separator row in the body is a row")
            << u"a|b\n---|---\n1|2\n---|---\nz"_s << false << u"0 table[a,b|1,2;---,---;z,]"_s;
        // "\r\n" is turned into "\n" before lines are split, so ids and gaps are the same as for
        // plain line feeds. A carriage return on its own is ordinary text, as the next row shows.
        QTest::newRow("CRLF is one line feed") << u"One\r\n\r\nTwo\r\n"_s << false << u"0 p[One] 1 g 2 p[Two]"_s;
        QTest::newRow("lone CR stays") << u"a\rb"_s << false << u"0 p[a\rb]"_s;
        QTest::newRow("blank line inside code is no gap")
            << u"```\na\n\nb\n```\n\nend"_s << true << u"0 code(-)[a\\n\\nb] 1 g 2 p[end \u258B]"_s;
        QTest::newRow("emoji and combining marks")
            << u"# Caf\u0065\u0301 \U0001F600\n- \U0001F468\u200D\U0001F469\u200D\U0001F467 family"_s << false
            << u"0 h1[Caf\u0065\u0301 \U0001F600] 1 b[\U0001F468\u200D\U0001F469\u200D\U0001F467 family]"_s;
        // U+00A0 and U+3000 are trimmed like spaces. U+2028 neither splits a line nor gets
        // trimmed, so the second line is not blank.
        QTest::newRow("no-break space is whitespace, line separator is not")
            << u"\u00A0x\u3000\n\u2028"_s << false << u"0 p[x\\n\u2028]"_s;
        // What answers write that once read otherwise.
        QTest::newRow("an escaped bar splits no cell, in code too")
            << u"| cmd | what |\n|---|---|\n| `ls \\| wc -l` | count files |\n| a \\\\| b |"_s << false
            << u"0 table[cmd,what|`ls | wc -l`,count files;a \\\\,b]"_s;
        // The escaped bar does not close the cell but becomes part of its text, so header and body
        // are "a |" and "b |". The middle bar in the expected string only divides header from
        // body.
        QTest::newRow("an escaped last bar is text") << u"| a \\|\n|---|\n| b \\|"_s << false << u"0 table[a ||b |]"_s;
        // "> back out" has one mark less, but it continues the open paragraph and so stays at
        // level 2. The bare ">" ends that paragraph and gives the gap.
        QTest::newRow("quotes inside quotes") << u"> > Exception\n> back out\n>\n> > > three"_s << false
                                              << u"0 2>q[Exception\\nback out] 1 g 2 3>q[three]"_s;
        // One space after ">" belongs to the mark. Of the five before "code" four are left, which
        // is just enough for indented code.
        QTest::newRow("headings, items and code in a quote")
            << u"> # Foo\n> - edit the file\n>   more\n> ---\n>\n>     code"_s << false
            << u"0 1>h1[Foo] 1 1>b[edit the file\\nmore] 2 1>hr 3 g 4 1>code(-)[code]"_s;
        QTest::newRow("a quote in a list item") << u"- item\n  > quoted"_s << false << u"0 b[item] 1 1:q[quoted]"_s;
        // A quote without words gives no quote block, and the result falls back to one empty
        // paragraph, not to the mark as text.
        QTest::newRow("an empty quote draws nothing") << u">"_s << false << u"0 p[]"_s;
        QTest::newRow("empty nested quotes draw nothing") << u"> >\n>"_s << false << u"0 p[]"_s;
        // The empty quote acts like one more blank line: a single gap is drawn, and id 2 is used
        // up without a block.
        QTest::newRow("an empty quote between paragraphs") << u"a\n\n>\n\nb"_s << false << u"0 p[a] 1 g 3 p[b]"_s;
        // The box is taken out of the text and kept with the item; "[x]" and "[X]" both read as x.
        // Any other letter, as in "[y]", leaves the brackets in the text.
        QTest::newRow("task list items") << u"- [ ] write tests\n- [x] ship\n- [X] done\n1. [ ] numbered\n- [ ]\n- [y] no"_s
                                         << false
                                         << u"0 b( )[write tests] 1 b(x)[ship] 2 b(x)[done] 3 n1( )[numbered] 4 b( )[] 5 b[[y] no]"_s;
        QTest::newRow("a task box only at an item's start") << u"- see [ ] here\n[ ] not an item"_s << false
                                                            << u"0 b[see [ ] here\\n[ ] not an item]"_s;
        QTest::newRow("a loose list spaces every item") << u"- a\n- b\n\n- c"_s << false << u"0 ~b[a] 1 ~b[b] 2 g 3 ~b[c]"_s;
        // A blank line counts for looseness only between items or between the blocks of one item;
        // the one after the last item does not.
        QTest::newRow("a tight list stays tight, blank lines after it too")
            << u"- a\n- b\n\nafter"_s << false << u"0 b[a] 1 b[b] 2 g 3 p[after]"_s;
        QTest::newRow("two blocks of one item make it loose")
            << u"1. a\n\n   more\n2. b"_s << false << u"0 ~n1[a] 1 g 2 1:p[more] 3 ~n2[b]"_s;
        // Looseness belongs to one list: the blank line lies between x and y, so only their
        // sublist is marked and a and b stay tight.
        QTest::newRow("a loose sublist leaves its list tight")
            << u"- a\n  - x\n\n  - y\n- b"_s << false << u"0 b[a] 1 1:~b[x] 2 g 3 1:~b[y] 4 b[b]"_s;
        // While streaming, item a reads the same before and after the blank line arrives; the
        // finished reading of such a list marks its items with "~".
        QTest::newRow("streaming lists are not marked loose") << u"- a\n\n- b"_s << true << u"0 b[a] 1 g 2 b[b \u258B]"_s;
        // Only the first word of the info string is the language, taken after escapes and
        // character references are read: "c&#43;&#43; x" gives "c++".
        QTest::newRow("an info string's escapes and references")
            << u"``` foo\\+bar\n1\n```\n~~~ c&#43;&#43; x\n2\n~~~\n``` &amp;\n3\n```"_s << false
            << u"0 code(foo+bar)[1] 1 code(c++)[2] 2 code(&)[3]"_s;
        // What follows the last line feed is not a line yet. So "aaa\n" is one line, and
        // "aaa\n\n\n" in the next row is three: "aaa" and two empty ones.
        QTest::newRow("an open fence keeps no empty last line") << u"```\naaa\n"_s << false << u"0 code(-)[aaa]"_s;
        QTest::newRow("an open fence keeps its blank lines") << u"```\naaa\n\n\n"_s << false << u"0 code(-)[aaa\\n\\n]"_s;
        QTest::newRow("an open fence without a line is an empty block") << u"```\n"_s << false << u"0 code(-)[]"_s;
        // Four of the six spaces on the blank line are indentation and two remain as code. The
        // blank lines at the end are dropped.
        QTest::newRow("a blank line in indented code keeps what lies past the indentation")
            << u"    chunk1\n      \n      chunk2\n\n"_s << false << u"0 code(-)[chunk1\\n  \\n  chunk2]"_s;
    }

    void parsesBlocks()
    {
        QFETCH(QString, text);
        QFETCH(bool, streaming);
        QFETCH(QString, expected);
        QCOMPARE(describe(parseMarkdownBlocks(text, streaming)), expected);
    }

    // Calls the line helpers directly, at edges that are hard to see in the description of whole
    // blocks.
    void lineRules()
    {
        // The outer bars are borders and add no cells, while two bars in a row keep the empty cell
        // between them.
        QCOMPARE(parseTableRow(u"  | a |  | b |"), (QStringList { u"a"_s, u""_s, u"b"_s }));
        // A lone bar is a row of one empty cell, never a row of none.
        QCOMPARE(parseTableRow(u"|"), QStringList { u""_s });
        QVERIFY(isTableSeparatorRow(u"|:---:|---|"));
        QVERIFY(isTableSeparatorRow(u"|---|"));
        // Hyphens without a bar are no separator; they are left to be a rule or the underline of a
        // heading.
        QVERIFY(!isTableSeparatorRow(u"---"));
        QVERIFY(!isTableSeparatorRow(u"|--|"));
        QVERIFY(!isTableSeparatorRow(u"---|-x-"));
        // Trimming stops at a line feed: the space after it goes, but the "\n" itself stays.
        QCOMPARE(trimWhitespace(u"\t a\n "), u"a\n");
        using A = TableAlignment;
        QCOMPARE(tableAlignments(u"|:--|:-:| --: |---|"), (QList<A> { A::left, A::center, A::right, A::none }));
        const TextBlockList table = parseMarkdownBlocks(u"| a | b |\n|---|---:|\n| 1 | 2 |"_s, false);
        // The alignments must also reach the block, not just the helper's result; the unmarked
        // column gives none.
        QCOMPARE(table.first().kind.table().alignments, (QList<A> { A::none, A::right }));
    }

    void utf8PrefixComparesBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("expected");
        QTest::newRow("equal") << u"ab\U0001F600"_s << u"ab\U0001F600"_s << true;
        QTest::newRow("emoji prefix") << u"\U0001F600x"_s << u"\U0001F600"_s << true;
        // The comparison goes by bytes, not by what is seen as one letter: "e" is a prefix
        // although the accent after it changes the letter drawn.
        QTest::newRow("base letter before a combining mark") << u"e\u0301"_s << u"e"_s << true;
        QTest::newRow("longer prefix") << u"a"_s << u"ab"_s << false;
        // U+1F600 and U+1F601 share their first surrogate and three of their four UTF-8 bytes, so
        // only a comparison to the very end tells them apart.
        QTest::newRow("different emoji") << u"\U0001F601"_s << u"\U0001F600"_s << false;
        QTest::newRow("empty prefix") << u"x"_s << u""_s << true;
    }

    void utf8PrefixComparesBytes()
    {
        QFETCH(QString, text);
        QFETCH(QString, prefix);
        QFETCH(bool, expected);
        QCOMPARE(hasUTF8Prefix(text, prefix), expected);
    }

    // Feeding a text in small steps gives, at every step, what a fresh parse of that prefix gives, and
    // the blocks before the last blank line outside code keep their ids as the text grows.
    void streamingMatchesWholeParse_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("step");
        // The first part uses CRLF, so a step can end between "\r" and "\n", and the normalised
        // text is shorter than the text fed in.
        const QString mixed
            = u"# Plan \U0001F680\r\n\r\nIntro line one\r\nline two with `code` and e\u0301\u0301.\r\n\r\n\r\n"
              "- first \U0001F468\u200D\U0001F469\u200D\U0001F467\n* second\n\n1. one\n2. two\n\n"
              "```python\nprint('a')\n\n\nprint('b')\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n> quote\n\n"
              "```email\nDear Ana,\n\nThanks\n```\ntrailing text\n\n\n"_s;
        // Step 1 stops after every character; larger steps bring several changes at once, such as
        // the end of one block together with the start of the next.
        for (int step : { 1, 2, 3, 5, 8 })
            QTest::newRow(qPrintable(u"mixed step %1"_s.arg(step))) << mixed << step;
        // In "c\r\r\n" only the second carriage return belongs to the line feed. A prefix that
        // ends in "\r" cannot know yet which kind it has.
        QTest::newRow("lone carriage returns") << u"a\rb\n\nc\r\r\n\nd\r\n\ne"_s << 1;
        QTest::newRow("blank lines then a fence") << u"\n\n```py\n\n"_s << 1;
        QTest::newRow("table grows") << u"a | b\n--- | ---\n1 | 2\n3 | 4\n\nend\n"_s << 1;
        // Lines that read as one block until the next lines arrive: a list item or a paragraph line that
        // becomes a table header, rows that end a table, a fence that opens and closes mid-list.
        QTest::newRow("list item becomes a table header") << u"- a | b\n|---|---|\n| 1 | 2 |\ntext\n- x\n"_s << 1;
        QTest::newRow("nested lists, fences in items, setext and rules")
            << u"1. ```bash\n   ls\n   ```\n2. two\n   - a\n\t- tab\n\nTitle\n===\n---\n> q\nlazy\n    code\n~~~\nt\n~~~\n"_s << 1;
        QTest::newRow("blocks without blank lines")
            << u"intro\na | b\n---|---\n1 | 2\nafter | not\n# h\n- x\n```\nc | d\n```\n1. y\nz | w\n"_s << 2;
        QTest::newRow("task boxes that come and go") << u"- [ ] write\n- [x] done\n1. [\n- [x]y\n- [ ]\n- [x] \n"_s << 1;
        QTest::newRow("quotes, escaped bars, references")
            << u"> > a &amp; b\n> c\n| x | y |\n|---|:-:|\n| `a \\| b` | &#42; |\n\n```c&#43;&#43;\nint\n```\n"_s << 1;
        // Lines of nested markers, past the nesting bound, and what follows them.
        for (const QString &marker : { u"- "_s, u"1. "_s, u"> "_s, u"* "_s })
            QTest::newRow(qPrintable(u"nested markers \"%1\""_s.arg(marker)))
                << marker.repeated(40) + u"x **y** `z\n"_s + marker.repeated(36) + u"``\nlazy\n\n"_s + marker.repeated(34) << 3;
    }

    // A line of markers opens containers up to the nesting bound; the markers after it are the text of
    // the innermost block.
    void nestingIsBounded_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("kind");
        QTest::newRow("bullets") << u"- "_s << u"b"_s;
        QTest::newRow("numbered") << u"1. "_s << u"n1"_s;
        // 32 quotes give level 32 on the block itself, so the number can stand in the expected
        // kind; for lists the depth is checked apart.
        QTest::newRow("quotes") << u"> "_s << u"32>q"_s;
    }

    void nestingIsBounded()
    {
        QFETCH(QString, marker);
        QFETCH(QString, kind);
        // The bound is 32, so 40 markers leave eight that open nothing.
        const TextBlockList blocks = parseMarkdownBlocks(marker.repeated(40) + u"x"_s, false);
        const QString rest = trimWhitespace(marker.repeated(8)).toString() + u" x"_s;
        // Everything after the first "[" is compared, so the text must be exactly the eight spare
        // markers and the x.
        QCOMPARE(describeKind(blocks.last().kind).section(u'[', 1), rest + u']');
        // An item's depth counts the items around it and not itself, so 32 nested items give 31. A
        // quote level counts the block's own quote, hence 32.
        QCOMPARE(blocks.last().kind.depth + blocks.last().kind.quoteLevel, 31 + (kind == u"32>q" ? 1 : 0));
        QVERIFY(describeKindWithDepth(blocks.last().kind).contains(kind));
    }

    // Works in two passes. The first feeds growing prefixes so that each call can go on from the
    // cache of the one before, and only notes the descriptions; the second empties the caches and
    // parses each prefix afresh. Done in one pass, the resets would break the chain under test.
    void streamingMatchesWholeParse()
    {
        QFETCH(QString, fixture);
        QFETCH(int, step);
        QStringList prefixes;
        // The loop starts with the empty prefix and ends when the cut reaches the full text: size
        // 10 with step 8 gives 0, 8 and 10.
        for (qsizetype end = 0;; end += step) {
            qsizetype cut = std::min(end, fixture.size());
            if (cut > 0 && cut < fixture.size() && fixture.at(cut - 1).isHighSurrogate())
                ++cut; // streamed text arrives in whole characters
            prefixes.append(fixture.left(cut));
            if (cut == fixture.size())
                break;
        }

        QStringList streamed;
        const TextBlockList whole = parseMarkdownBlocks(fixture, false);
        for (const QString &prefix : std::as_const(prefixes)) {
            const TextBlockList blocks = markdownBlocks(prefix, true);
            streamed.append(describe(blocks));
            // The blocks settled so far (closed before the last line) are those of the whole text (which
            // ends without the gap that trailing blank lines give).
            const qsizetype settled = std::min(blocks.sharedSettledPrefix(blocks), whole.size());
            // Ids are part of the description, so this also holds that a settled block keeps its
            // id.
            QCOMPARE(describe(blocks.mid(0, settled)), describe(whole.mid(0, settled)));
            // The cached prefix is the normalised text up to its last line feed.
            QString normalised = prefix;
            normalised.replace(u"\r\n"_s, u"\n"_s);
            // Before the first line feed lastIndexOf gives -1, and the expected length is 0.
            QCOMPARE(MarkdownBlockCaches::streamingPrefixLength(), normalised.lastIndexOf(u'\n') + 1);
        }
        for (qsizetype i = 0; i < prefixes.size(); ++i) {
            MarkdownBlockCaches::reset();
            QCOMPARE(streamed.at(i), describe(parseMarkdownBlocks(prefixes.at(i), true)));
        }
        // The finished reading must not be coloured by what the streaming calls left in the
        // caches.
        QCOMPARE(describe(markdownBlocks(fixture, false)), describe(parseMarkdownBlocks(fixture, false)));
    }

    // A stream of blocks kept by its owner gives, at every step, what a fresh parse of its text gives.
    void blockStreamMatchesFreshParse_data() { streamingMatchesWholeParse_data(); }

    void blockStreamMatchesFreshParse()
    {
        QFETCH(QString, fixture);
        QFETCH(int, step);
        MarkdownBlockStream stream;
        // Progress is measured by the stream's own text, which therefore has to be the text as fed
        // in, carriage returns included; the comparison after the loop checks this.
        while (stream.text().size() < fixture.size()) {
            const qsizetype from = stream.text().size();
            qsizetype cut = std::min(from + step, fixture.size());
            // The cut is at least 1 here, since each step is, so looking at the unit before it
            // needs no lower bound.
            if (cut < fixture.size() && fixture.at(cut - 1).isHighSurrogate())
                ++cut;
            const TextBlockList blocks = stream.append(QStringView(fixture).sliced(from, cut - from));
            MarkdownBlockCaches::reset();
            QCOMPARE(describe(blocks), describe(parseMarkdownBlocks(stream.text(), true)));
        }
        QCOMPARE(stream.text(), fixture);
        // After clear() nothing of the old text may remain: the new block starts again at id 0.
        stream.clear();
        QCOMPARE(describe(stream.append(u"new"_s)), u"0 p[new \u258B]"_s);
    }

    // Texts made of random pieces of line syntax (markers that are not complete yet, table bars,
    // fences, blank and blank-looking characters, numerals outside the Basic Multilingual Plane),
    // streamed in random steps: each step's blocks equal a fresh parse of the text so far, also when
    // a step only lengthens the last line (and its block is grown from the one before).
    void blockStreamMatchesFreshParseOnRandomText_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("mostStep");
        QTest::addColumn<QStringList>("morePieces");
        QTest::newRow("small steps") << 20261218u << 3 << QStringList();
        QTest::newRow("larger steps") << 7u << 9 << QStringList();
        // Tables of several rows: rows that grow cell by cell, end the table or turn into a separator.
        QTest::newRow("table rows") << 11u << 6
                                    << QStringList { u"| a | b |\n|---|---|\n| 1 | 2 |\n"_s, u"| 3 | 4 |\n"_s,
                                           u"| 5 |"_s, u" 6 |\n"_s, u"x |"_s, u"|"_s, u"|---|---|\n"_s, u"| "_s };
        // Lines of code and table rows from their first characters: blanks, bars and fence marks before
        // any letter, fences opened at the margin, indented or in a list, closing or not.
        QTest::newRow("fence and table lines before a letter")
            << 13u << 5
            << QStringList { u"\n```\n"_s, u"\n```py\n"_s, u"\n  ```\n"_s, u"\n- ```\n"_s, u"\n> ```\n"_s, u"``"_s,
                   u"  "_s, u"    "_s, u"\t"_s, u"= "_s, u"\n|---|---|\n| "_s, u"| | "_s, u"|\\"_s, u"\n|"_s };
    }
    void blockStreamMatchesFreshParseOnRandomText()
    {
        QFETCH(quint32, seed);
        QFETCH(int, mostStep);
        QFETCH(QStringList, morePieces);
        // The pieces may join across their borders: "`" next to "```" makes a longer fence, and
        // "1" before ". " a list marker.
        QStringList pieces = { u"#"_s, u"# "_s, u"-"_s, u"- "_s, u"*"_s, u"\u2022 "_s, u"1"_s, u"12."_s, u". "_s,
            u">"_s, u"> "_s, u"`"_s, u"```"_s, u"|"_s, u" | "_s, u"---"_s, u":"_s, u"\n"_s, u"\n"_s, u"\n\n"_s, u" "_s,
            u"\t"_s, u"\u00A0"_s, u"word"_s, u"a b"_s, u"\U0001F600"_s, u"\U0001D7CF"_s, u"\u0663"_s, u"```email\n"_s,
            u"| a | b |\n|---|---|\n"_s, u"~~~"_s, u"    "_s, u"==="_s, u"+ "_s, u"1) "_s, u"  - "_s, u"\n\t- "_s,
            u"\n   "_s };
        pieces += morePieces;
        SeededPieces random(seed);
        for (int sample = 0; sample < 400; ++sample) {
            // Between 4 and 43 pieces.
            const quint32 count = 4 + random.next(40);
            const QString text = random.text(pieces, count);
            // Stream, grouping and previous blocks live for one sample, since each step builds on
            // the state of the step before.
            MarkdownBlockStream stream;
            ProseSegmentList grouping;
            TextBlockList previous;
            while (stream.text().size() < text.size()) {
                const qsizetype from = stream.text().size();
                const qsizetype cut = random.stepEnd(text, from, quint32(mostStep));
                const QStringView piece = QStringView(text).sliced(from, cut - from);
                // What a step is told to lengthen beforehand is what it lengthens (the answer model lets
                // go of that block's holders on this word).
                const qsizetype predicted = stream.lengthensBlock(piece);
                // (Every other sample hands such a piece over as the answer model does.)
                const TextBlockList blocks
                    = sample % 2 == 1 && predicted >= 0 ? stream.lengthen(piece) : stream.append(piece);
                // Holds for both ways of feeding the piece. A negative number on both sides means
                // that the step did more than lengthen one block.
                QCOMPARE(stream.lengthenedBlock(), predicted);
                // The grouping kept from step to step groups as a fresh one.
                const QList<ProseSegment> &segments = grouping.update(blocks);
                // proseSegments groups from nothing and is the reference. The segment ids are
                // compared too, so the kept grouping may not number differently.
                QCOMPARE(describeSegments(segments), describeSegments(proseSegments(blocks)));
                // Each block is found in the segment whose range holds it (none for the gaps between).
                for (qsizetype b = 0; b < blocks.size(); ++b) {
                    // -1 stays for a block that no segment holds.
                    qsizetype holder = -1;
                    for (qsizetype s = 0; s < segments.size() && holder < 0; ++s) {
                        // Blocks are told apart by address, as two paragraphs may have equal text.
                        // This needs segments that refer to the list's own blocks; with copies no
                        // holder would be found.
                        const TextBlockList &held = segments.at(s).blocks;
                        for (qsizetype k = 0; k < held.size(); ++k)
                            holder = &held.at(k) == &blocks.at(b) ? s : holder;
                    }
                    QCOMPARE(grouping.segmentOfBlock(b), holder);
                }
                // A step named as lengthening one block changed that block alone, at its end.
                if (const qsizetype grown = stream.lengthenedBlock(); grown >= 0) {
                    // No block may appear or vanish in such a step, which also makes the indexes
                    // of the two lists comparable.
                    QCOMPARE(blocks.size(), previous.size());
                    // Equality must fail for the grown block and hold for every other one: with
                    // four blocks and grown 2 the results are true, true, false, true.
                    for (qsizetype b = 0; b < blocks.size(); ++b)
                        QCOMPARE(blocks.at(b) == previous.at(b), b != grown);
                    QVERIFY(grouping.keptEnds());
                }
                previous = blocks;
                MarkdownBlockCaches::reset();
                QCOMPARE(describe(blocks), describe(parseMarkdownBlocks(stream.text(), true)));
            }
        }
    }

    void streamingCutFollowsTheLastCompleteLine()
    {
        const QString text = u"A \U0001F600\r\n\r\nB\n\n```\nx\n\ny"_s;
        markdownBlocks(text, true);
        // Normalised "A 😀\n\nB\n\n```\nx\n\n" is 16 UTF-16 units: the state there has the fence open.
        QCOMPARE(MarkdownBlockCaches::streamingPrefixLength(), 16);
        // The same text is read again with the cache already filled, and the result must not show
        // where the reading was taken up.
        const TextBlockList blocks = markdownBlocks(text, true);
        QCOMPARE(describe(blocks), u"0 p[A \U0001F600] 1 g 2 p[B] 3 g 4 code(-)[x\\n\\ny \u258B]"_s);
        // Measured against itself, a list shares all its settled blocks, so this counts them: A,
        // gap, B, gap. The code block is still open.
        QCOMPARE(blocks.sharedSettledPrefix(blocks), 4);
    }

    void openBlocksAreNotSettled()
    {
        // A list item's text stays open until the next line begins another item; a paragraph stays open.
        const TextBlockList list = markdownBlocks(u"- a\n- b\n- c\n- d"_s, true);
        // Three complete lines of four units each; "- d" has no line feed yet and lies outside the
        // prefix.
        QCOMPARE(MarkdownBlockCaches::streamingPrefixLength(), 12);
        // a and b are closed by the items after them. c is complete as a line, but the next line
        // could still add to its text.
        QCOMPARE(list.sharedSettledPrefix(list), 2);
        MarkdownBlockCaches::reset();
        const TextBlockList paragraph = markdownBlocks(u"para\ngraph\nlines\nhere"_s, true);
        // Three complete lines settle nothing, because a paragraph can grow with any further line.
        QCOMPARE(paragraph.sharedSettledPrefix(paragraph), 0);
        QCOMPARE(describe(paragraph), u"0 p[para\\ngraph\\nlines\\nhere \u258B]"_s);
    }

    // The caches are not reset between the calls: each text arrives while the prefix of another
    // answer is cached, and none of that answer's blocks may show up.
    void staleStreamingCacheIsHarmless()
    {
        markdownBlocks(u"First answer\n\nmore"_s, true);
        QCOMPARE(describe(markdownBlocks(u"Other\n\nthing"_s, true)), u"0 p[Other] 1 g 2 p[thing \u258B]"_s);
        QCOMPARE(describe(markdownBlocks(u"First answer edited\n\nmore"_s, true)),
            u"0 p[First answer edited] 1 g 2 p[more \u258B]"_s);
    }

    void finishedMemoEvictsOldestFirst()
    {
        // One text more than the memo holds: adding "text 256" pushes out the oldest, "text 0".
        for (int i = 0; i < 257; ++i)
            markdownBlocks(u"text %1"_s.arg(i), false);
        QCOMPARE(MarkdownBlockCaches::finishedMemoCount(), 256);
        // "text 0" was evicted: rendering it again parses it and evicts "text 1".
        const qsizetype before = MarkdownBlockCaches::finishedMemoCount();
        markdownBlocks(u"text 2"_s, false); // a hit: nothing changes
        QCOMPARE(MarkdownBlockCaches::finishedMemoCount(), before);
        QCOMPARE(describe(markdownBlocks(u"text 0"_s, false)), u"0 p[text 0]"_s);
        QCOMPARE(MarkdownBlockCaches::finishedMemoCount(), 256);
        markdownBlocks(u"text 0"_s, true); // streaming never fills the memo
        QCOMPARE(MarkdownBlockCaches::finishedMemoCount(), 256);
    }
};

// Runs without a GUI. The .moc file must be included below because the class with Q_OBJECT is
// declared in this source file, not in a header.
QTEST_GUILESS_MAIN(MarkdownBlockParserTest)
#include "markdownblockparsertest.moc"
