// The block parser beside md4c, a CommonMark reader with GitHub's tables and task lists: both read the
// same texts and their block structures are compared (kinds, order, list depth, quote levels, task
// boxes, heading levels, code text, table shape and the text of its cells). Texts come from chunks of the constructs answers are made of, joined at random from a fixed
// seed, from random line soups, and from hand-picked cases; the few places where this parser reads
// otherwise on purpose are listed with the reading it gives.
#include "base/text/InlineMarkdown.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "support/MarkdownBlockShapes.h"
#include "support/SeededPieces.h"

#include <QtTest>

#include <md4c.h>

using namespace Qt::StringLiterals;

namespace {

// md4c's blocks flattened as the parser flattens them: a list item's first paragraph is the item's
// text, a paragraph directly in a quote is a quote, every block carries the number of items around it.
struct Md4cShapes {
    // A block that md4c has entered and not yet left. The list of them is a stack with the
    // innermost block last.
    struct Open {
        MD_BLOCKTYPE type;
        bool ordered = false;
        // True until the item's own shape is written. An item waits for its first child, because a
        // first paragraph is the item's text and not a block of its own.
        bool pendingItem = false;
        unsigned tableColumns = 0;
        unsigned tableRows = 0;
        QString task; // an item's box: "[ ]", "[x]" or nothing
        qsizetype shape = -1; // a table's shape in `out`
    };
    QList<Open> open;
    // The finished shapes in document order, such as "b@0" or "p@1>2".
    QStringList out;
    QString code;
    QString cell; // the text of the table cell being read
    QStringList cells;
    bool implicitParagraph = false; // text straight in an item of a tight list

    [[nodiscard]] int items() const
    {
        return int(std::count_if(open.begin(), open.end(), [](const Open &o) { return o.type == MD_BLOCK_LI; }));
    }
    // Leaves out the block at index itself, so an outermost item has depth 0 and an item inside it
    // depth 1.
    [[nodiscard]] int itemsBelow(qsizetype index) const
    {
        int n = 0;
        for (qsizetype i = 0; i < index; ++i)
            n += open[i].type == MD_BLOCK_LI ? 1 : 0;
        return n;
    }
    [[nodiscard]] int quotesBelow(qsizetype index) const
    {
        int n = 0;
        for (qsizetype i = 0; i < index; ++i)
            n += open[i].type == MD_BLOCK_QUOTE ? 1 : 0;
        return n;
    }
    void add(const QString &kind, int depth) { add(kind, depth, quotesBelow(open.size())); }
    // Writes kind, "@" and depth, then ">" and the quote level only if there is one: an item in a
    // single quote is "b@0>1".
    void add(const QString &kind, int depth, int quotes)
    {
        out.append(u"%1@%2"_s.arg(kind).arg(depth) + (quotes > 0 ? u'>' + QString::number(quotes) : QString()));
    }
    // Works by index and not on the innermost block, since flushItems may write an outer item.
    // Clearing the flag makes sure that an item is written once.
    void addItem(qsizetype i)
    {
        open[i].pendingItem = false;
        add((open[i].ordered ? u"n"_s : u"b"_s) + open[i].task, itemsBelow(i), quotesBelow(i));
    }
    // Goes from the outside in, so an outer item comes before the items and blocks inside it.
    void flushItems()
    {
        for (qsizetype i = 0; i < open.size(); ++i) {
            if (open[i].type == MD_BLOCK_LI && open[i].pendingItem)
                addItem(i);
        }
    }
    // Called when md4c opens a block. Shapes are written before the block joins the stack, so the
    // depth counts only what lies around it.
    void enter(MD_BLOCKTYPE type, void *detail)
    {
        implicitParagraph = false;
        const bool inPendingItem = !open.isEmpty() && open.last().type == MD_BLOCK_LI && open.last().pendingItem;
        // The first paragraph of an item writes the item alone; a later paragraph of the same item
        // gets a "p" of its own.
        if (type == MD_BLOCK_P && inPendingItem) {
            addItem(open.size() - 1);
        } else if (type == MD_BLOCK_P) {
            add(!open.isEmpty() && open.last().type == MD_BLOCK_QUOTE ? u"q"_s : u"p"_s, items());
        } else if (type != MD_BLOCK_DOC && !(open.size() > 0 && open.last().type == MD_BLOCK_TABLE)
            && type != MD_BLOCK_THEAD && type != MD_BLOCK_TBODY && type != MD_BLOCK_TR && type != MD_BLOCK_TH
            && type != MD_BLOCK_TD) {
            // Any other block inside a waiting item first forces the item out: "- # h" gives "b@0
            // h1@1", the item with no text of its own before its heading.
            flushItems();
        }
        Open o { type };
        if (type == MD_BLOCK_LI) {
            o.pendingItem = true;
            // At this point the innermost open block is still the list, as the item has not been
            // added to the stack.
            o.ordered = open.last().type == MD_BLOCK_OL;
            const auto *item = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            // md4c reports the character in the box; whatever is not a space was x or X, and both
            // are written as "[x]".
            if (item->is_task)
                o.task = item->task_mark == ' ' ? u"[ ]"_s : u"[x]"_s;
        } else if (type == MD_BLOCK_H) {
            add(u"h%1"_s.arg(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level), items());
        } else if (type == MD_BLOCK_HR) {
            add(u"hr"_s, items());
        } else if (type == MD_BLOCK_CODE) {
            // Code arrives in several text calls, so it is gathered here and written when the
            // block is left.
            code.clear();
        } else if (type == MD_BLOCK_TABLE) {
            const auto *t = static_cast<MD_BLOCK_TABLE_DETAIL *>(detail);
            add(u"table%1x%2"_s.arg(t->col_count).arg(t->body_row_count), items());
            // The cells are not known yet, so the shape's place is kept and its text is completed
            // when the table ends.
            o.shape = out.size() - 1;
            cells.clear();
        } else if (type == MD_BLOCK_TH || type == MD_BLOCK_TD) {
            cell.clear();
        }
        open.append(o);
    }
    void leave(MD_BLOCKTYPE type)
    {
        implicitParagraph = false;
        // An item that is left while still waiting had no content, such as a bare "-"; without
        // this it would be lost.
        if (type == MD_BLOCK_LI && open.last().pendingItem)
            addItem(open.size() - 1);
        if (type == MD_BLOCK_TH || type == MD_BLOCK_TD)
            cells.append(cell);
        // Puts the gathered cells before the "@": "table1x1@0" with the cells a and x becomes
        // "table1x1[a,x]@0".
        if (type == MD_BLOCK_TABLE)
            out[open.last().shape].insert(out[open.last().shape].indexOf(u'@'), u'[' + cells.join(u',') + u']');
        open.removeLast();
        if (type == MD_BLOCK_CODE) {
            // md4c ends every code line with a line feed, while the parser's code text has none
            // after the last line.
            if (code.endsWith(u'\n'))
                code.chop(1);
            add(u"code[%1]"_s.arg(code.replace(u'\n', u"\\n"_s)), items());
        }
    }
    // Receives all text, in pieces. Cells and code gather it and return early; elsewhere the words
    // are ignored and only the fact that text came matters.
    void text(MD_TEXTTYPE type, QString text)
    {
        if (!open.isEmpty() && (open.last().type == MD_BLOCK_TH || open.last().type == MD_BLOCK_TD)) {
            // md4c passes a reference on as it is written, so "&amp;" is turned into "&" here to
            // match the cell as drawn. An unknown reference stays as it is.
            const auto reference = type == MD_TEXT_ENTITY ? characterReference(text) : std::nullopt;
            cell += reference ? reference->first : text;
            return;
        }
        if (!open.isEmpty() && open.last().type == MD_BLOCK_CODE) {
            // A null character arrives as a type of its own and is written as U+FFFD.
            if (type == MD_TEXT_CODE || type == MD_TEXT_NORMAL || type == MD_TEXT_NULLCHAR)
                code += type == MD_TEXT_NULLCHAR ? u"\uFFFD"_s : text;
            return;
        }
        // In a tight list md4c opens no paragraph block: the text comes straight in the item. The
        // flag lets several pieces count as one paragraph, and entering or leaving a block clears
        // it, so text after nested code counts as a new one.
        if (!open.isEmpty() && open.last().type == MD_BLOCK_LI && !implicitParagraph) {
            implicitParagraph = true;
            if (open.last().pendingItem) {
                addItem(open.size() - 1);
            } else {
                add(u"p"_s, items());
            }
        }
    }
};

// Runs md4c over the text and returns the shapes joined by spaces, in the same notation as
// ourShapes.
QString md4cShapes(const QString &text)
{
    // md4c reads UTF-8 from a bare pointer, so the bytes are kept in a variable that lives through
    // the call.
    const QByteArray bytes = text.toUtf8();
    // The braces set every field to zero, which md4c requires of its version field and which
    // leaves unused callbacks null.
    MD_PARSER parser {};
    parser.flags = MD_FLAG_TABLES | MD_FLAG_NOHTML | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS;
    // The lambdas capture nothing so that they convert to C function pointers; the state travels
    // through the last argument instead. Returning 0 lets md4c go on, any other value would stop
    // it.
    parser.enter_block = [](MD_BLOCKTYPE type, void *detail, void *self) {
        static_cast<Md4cShapes *>(self)->enter(type, detail);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void *, void *self) {
        static_cast<Md4cShapes *>(self)->leave(type);
        return 0;
    };
    // Spans are passed over, but their text still reaches the text callback without its marks: the
    // cell "count **files**" becomes "count files".
    parser.enter_span = [](MD_SPANTYPE, void *, void *) { return 0; };
    parser.leave_span = [](MD_SPANTYPE, void *, void *) { return 0; };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR *chars, MD_SIZE size, void *self) {
        static_cast<Md4cShapes *>(self)->text(type, QString::fromUtf8(chars, qsizetype(size)));
        return 0;
    };
    Md4cShapes shapes;
    // On failure the returned words match no list of shapes, so the comparison with ourShapes
    // fails and shows the reason.
    if (md_parse(bytes.constData(), MD_SIZE(bytes.size()), &parser, &shapes) != 0)
        return u"md4c failed"_s;
    return shapes.out.join(u' ');
}

// Brings the parser's finished blocks into the same notation. A block for which shape() gives
// nothing is left out, as the gaps are, since md4c reports no blank lines.
QString ourShapes(const QString &text)
{
    using C = TextBlock::Kind::Case;
    QStringList out;
    for (const TextBlock &b : parseMarkdownBlocks(text, false)) {
        const TextBlock::Kind &k = b.kind;
        QString detail;
        if (k.kind == C::table) {
            // Each cell's text as drawn (its inline markup read).
            QStringList cells;
            const auto drawn = [](const QString &cell) {
                QString t;
                // value_or returns a list of its own, so the loop does not hang on the temporary
                // optional. A cell that gives no spans counts as empty text.
                for (const InlineSpan &span : parseInlineMarkdown(cell).value_or(QList<InlineSpan> {}))
                    t += span.text;
                return t;
            };
            // Headers first and then the rows from left to right, the order in which md4c reports
            // the cells.
            for (const QString &h : k.table().headers)
                cells.append(drawn(h));
            for (const QStringList &row : k.table().rows) {
                for (const QString &c : row)
                    cells.append(drawn(c));
            }
            detail = u'[' + cells.join(u',') + u']';
        }
        if (const std::optional<QString> shape = MarkdownBlockShapes::shape(k, detail))
            out.append(*shape);
    }
    // A text without blocks comes back as one paragraph of itself; md4c gives nothing.
    if (out == QStringList { u"p@0"_s } && trimWhitespace(text.simplified()).isEmpty())
        out.clear();
    return out.join(u' ');
}

// Whole constructs as answers write them; each ends at a line end (a table with a blank line: what
// follows a table at once is read otherwise on purpose).
const QStringList &chunks()
{
    // Built on the first call and kept, so the reference returned stays valid.
    static const QStringList list = {
        u"Plain words in a paragraph\nthat goes on.\n"_s,
        u"# Title\n"_s,
        u"#### Fourth level ####\n"_s,
        u"###### Sixth\n"_s,
        u"Setext title\n===\n"_s,
        u"Second level\n---\n"_s,
        u"---\n"_s,
        u"***\n"_s,
        u"___\n"_s,
        u"- - -\n"_s,
        u"- one\n- two\n- three\n"_s,
        u"- one\n  - nested\n    - deeper\n- back\n"_s,
        u"+ plus\n+ signs\n"_s,
        u"1) one\n2) two\n"_s,
        u"1. first\n2. second\n10. tenth\n"_s,
        u"1. Install:\n   ```bash\n   pip install x\n   ```\n2. Run it\n"_s,
        u"1. ```bash\n   ls -la\n   ```\n"_s,
        u"- step\n\n  More about the step.\n\n- next\n"_s,
        u"* star\n\t* tab nested\n"_s,
        u"The year was\n2024. A new line.\n"_s,
        u"A list of\n14. items that is text\n"_s,
        u"> quoted words\n> go on\n"_s,
        u"> - quoted item\n> - another\n"_s,
        u"> outer\n>> inner\n"_s,
        u"```python\ndef f():\n    return 1\n```\n"_s,
        u"````md\n```\ninner\n```\n````\n"_s,
        u"~~~\ntilde fence\n~~~\n"_s,
        u"```\ncode\n    ```\nstill code\n```\n"_s,
        u"```\ncode\n``` not closing\n```\n"_s,
        u"    indented code\n    more\n"_s,
        u"\tcode with a tab\n\tand another\n"_s,
        u"| a | b |\n|---|:---:|\n| 1 | 2 |\n| 3 | 4 |\n\n"_s,
        u"| one |\n| --- |\n| cell |\n\n"_s,
        u"| a | b |\n|---|---|\n| lone |\n\n"_s,
        u"| head | only |\n| --- | --- |\n\n"_s,
        u"- a\n\n\n- b\n"_s,
        u"-\n  empty start\n"_s,
        u"2. starts at two\n3. three\n"_s,
        u"> > Exception in thread\n> > at main\n> back to one\n"_s,
        u"> # Quoted title\n> - edit the file\n> 1. then run\n"_s,
        u"> ```sh\n> make\n> ```\n"_s,
        u"- [ ] write tests\n- [x] ship it\n  - [ ] nested task\n"_s,
        u"1. [x] done first\n2. [ ] then this\n"_s,
        u"| cmd | what |\n|---|---:|\n| `ls -l` \\| wc | count **files** |\n| a \\| b | &amp; c |\n\n"_s,
    };
    return list;
}

// Lines to draw soups from: list and quote markers at several indents, headings, breaks, text. No
// fences or tables (their on-purpose differences are in the hand-picked cases).
const QStringList &soupLines()
{
    static const QStringList list = {
        u"- item\n"_s,
        u"  - nested\n"_s,
        u"    - deeper\n"_s,
        u"1. one\n"_s,
        u"2) two\n"_s,
        u"14. fourteen\n"_s,
        u"+ plus\n"_s,
        u"* star\n"_s,
        u"text\n"_s,
        u"  indented text\n"_s,
        u"      six spaces\n"_s,
        u"\ttab\n"_s,
        u"\n"_s,
        u"\n"_s,
        u"# one\n"_s,
        u"### three ###\n"_s,
        u"##### five\n"_s,
        u"---\n"_s,
        u"***\n"_s,
        u"===\n"_s,
        u"> quote\n"_s,
        u"> - quoted item\n"_s,
        u"> > deeper quote\n"_s,
        u"- [ ] task\n"_s,
        u"  - [x] done task\n"_s,
        u">\n"_s,
        u"-\n"_s,
        u"1.\n"_s,
        u"   3. indented three\n"_s,
    };
    return list;
}

} // namespace

class MarkdownDifferentialTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fills three groups of rows: 200 texts of joined chunks, 200 of single lines, and the
    // hand-picked ones. The seed is fixed, so a failing row can be found again by its name.
    void sameStructureAsMd4c_data()
    {
        QTest::addColumn<QString>("text");
        SeededPieces random(20261219u);
        for (int i = 0; i < 200; ++i) {
            QString text;
            // One to five chunks.
            const quint32 count = 1 + random.next(5);
            for (quint32 c = 0; c < count; ++c) {
                // In about one case of three no blank line comes between, so the next construct
                // meets the last one directly, as when a rule follows straight after a paragraph
                // and makes it a heading.
                if (c > 0)
                    text += random.next(3) == 0 ? u""_s : u"\n"_s;
                text += chunks().at(qsizetype(random.next(quint32(chunks().size()))));
            }
            QTest::newRow(qPrintable(u"chunks %1"_s.arg(i))) << text;
        }
        // Three to twelve lines, each with its own line feed, so every piece starts at the margin.
        for (int i = 0; i < 200; ++i)
            QTest::newRow(qPrintable(u"soup %1"_s.arg(i))) << random.text(soupLines(), 3 + random.next(10));
        // Hand-picked.
        const QStringList picked = {
            u"- a\n  ```\n  code\n  ```\n- b"_s,
            u"1. Run:\n\n   ```sh\n   make\n   ```\n\n2. Done"_s,
            u"- one\n    - four-space nested\n        - eight"_s,
            u"# foo ##"_s,
            u"# foo#"_s,
            u"#5 bolt"_s,
            u"####### seven"_s,
            u"Foo\n---\nbar\n==="_s,
            u"- foo\n---"_s,
            u"* * *\n- - -\n_ _ _"_s,
            u"```\nfence\n ```"_s,
            u"   ```\n   indented fence\n  two\n   ```"_s,
            u"~~~ruby\nx\n~~~~"_s,
            u"````\n```\n````"_s,
            u"para\n    not code"_s,
            u"para\n\n    code"_s,
            u"  \tcode after spaces and a tab"_s,
            u"> a\nlazy\n> b"_s,
            u"> a\n\n> b"_s,
            u"- a\nlazy"_s,
            u"1. a\n1. b\n1. c"_s,
            u"para\n1. can interrupt"_s,
            u"para\n- can interrupt"_s,
            u"para\n-\nnot an item"_s,
            u"a | b\n--- | ---\nc | d\ne"_s,
            u"| x |\n|---|\n\n| y |"_s,
            u"head\n---|\nrow"_s,
            u"> | a | b |\n> |---|---|\n> | 1 | 2 |"_s,
            u"- | a | b |\n  |---|---|\n  | 1 | 2 |"_s,
            u"1. ```bash\n   echo hi\n   ```\n2. next"_s,
            u"- Run:\n  ```\n  make\n```\n- next"_s,
            u"- a\n - b\n  - c\n   - d\n    - e"_s,
            u"10) ten\n11) eleven"_s,
            u"1234567890. too long"_s,
            u"-one\n+two\n*three"_s,
            u"> > > three\n> > two\n> one"_s,
            u"- a\n  > quoted in an item\n  > > twice"_s,
            u"> - a\n>\n>   > in the item's quote"_s,
            u"- [ ]\n- [x]\n- [ ] \n- [X] upper"_s,
            u"| a | b |\n|---|---|\n| x \\| y | \\|z |\n| \\\\| w |"_s,
        };
        // The name shows the text on one line. replace() changes the string it is called on, hence
        // the copy.
        for (const QString &text : picked)
            QTest::newRow(qPrintable(u"picked: "_s + QString(text).replace(u'\n', u"\\n"_s))) << text;
    }

    void sameStructureAsMd4c()
    {
        QFETCH(QString, text);
        QCOMPARE(ourShapes(text), md4cShapes(text));
    }

    // Where the reading differs from md4c's on purpose: the shapes this parser gives, and that md4c's
    // differ (so the case still shows the difference).
    void readsOtherwiseOnPurpose_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ours");
        // By CommonMark the less indented "ls" would end the item and with it the open fence.
        QTest::newRow("a fence in a list item runs through less indented lines to its closing fence")
            << u"1. ```bash\nls\n```\nafter"_s << u"n@0 code[ls]@1 p@0"_s;
        QTest::newRow("a tab after the code indentation stays a tab") << u"\t\tcode"_s << u"code[\tcode]@0"_s;
        // CommonMark knows only "-", "+" and "*" as bullets, so md4c sees a paragraph. The same
        // goes for the next row, since its list numbers are ASCII digits.
        QTest::newRow("a bullet of U+2022") << u"\u2022 dot"_s << u"b@0"_s;
        QTest::newRow("numbered with other numerals") << u"\u0663. three"_s << u"n@0"_s;
        // CommonMark opens a code block at the fence even without a line after it; here only
        // "intro" gives a block.
        QTest::newRow("a fence left open with no line yet") << u"intro\n\n```python"_s << u"p@0"_s;
        // The heading line is not taken for a row: the table has two columns and no body rows, and
        // the heading follows as a block of its own.
        QTest::newRow("a heading line ends a table") << u"x | y\n---|---\n# h"_s << u"table2x0[x,y]@0 h1@0"_s;
        // CommonMark takes the definition out of the text and leaves no block for it.
        QTest::newRow("a link definition is text") << u"[a]: https://example.com"_s << u"p@0"_s;
        QTest::newRow("an escaped bar in a code span of a cell is a bar")
            << u"| a |\n|---|\n| `x \\| y` |"_s << u"table1x1[a,x | y]@0"_s;
    }

    void readsOtherwiseOnPurpose()
    {
        QFETCH(QString, text);
        QFETCH(QString, ours);
        QCOMPARE(ourShapes(text), ours);
        // If md4c's reading ever came to match, this fails, and the row would belong in
        // sameStructureAsMd4c. The message shows what md4c read.
        QVERIFY2(md4cShapes(text) != ours, qPrintable(md4cShapes(text)));
    }
};

QTEST_GUILESS_MAIN(MarkdownDifferentialTest)
#include "markdowndifferentialtest.moc"
