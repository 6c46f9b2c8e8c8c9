// A prose document fed a text edited in place, step by step, as a streamed row's text is: what it shows
// equals one write of each step's text, and it never holds on to the text it was given.
#include "DocumentContent.h"
#include "support/SeededPieces.h"

#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseRenderer.h"
#include "panel/ui/ProseDocument.h"
#include "platform/text/AttributedText.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

DocumentContent writtenOnce(const AttributedText &text)
{
    QTextDocument document;
    text.writeToDocument(&document);
    return contentOf(document);
}

bool anyFadeFormats(const QTextDocument &document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.layout() && !block.layout()->formats().isEmpty())
            return true;
    }
    return false;
}

// Every format the document holds is a look's own: none keeps a property that only finding the
// format fast put on a copy of it.
bool formatsHoldOnlyLooks(const QTextDocument &document)
{
    const QList<QTextFormat> formats = document.allFormats();
    return std::none_of(formats.cbegin(), formats.cend(),
        [](const QTextFormat &f) { return f.hasProperty(QTextFormat::UserProperty); });
}

const TextAttributes plainLook { TextFont::system(17), QColor(Qt::white), std::nullopt, {}, false };

TextAttributes boldLook()
{
    TextAttributes a = plainLook;
    a.font.weight = 700;
    return a;
}

TextAttributes linkLook(const QString &to)
{
    TextAttributes a = plainLook;
    a.link = to;
    a.underline = true;
    return a;
}

TextAttributes imageLook()
{
    TextAttributes a = plainLook;
    a.inlineImage = u"image://mention/ann"_s;
    a.inlineImageSize = QSizeF(40, 18);
    return a;
}

ParagraphStyle spacedStyle(qreal before)
{
    ParagraphStyle s;
    s.paragraphSpacingBefore = before;
    s.paragraphSpacing = 4;
    s.headIndent = 12;
    s.tabStops = { 12 };
    return s;
}

const QString cursorMark = u" \u258B"_s;

using Edit = std::function<void(AttributedText &)>;

} // namespace

Q_DECLARE_METATYPE(Edit)

class ProseDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row grown as the renderer grows a streamed one: characters put in front of its cursor, runs
    // cut back and drawn again in other attributes, paragraphs that end and begin. After every step the
    // document equals one write of the row, the document's content equals the row, and the row's data
    // stays its own (an edit in place keeps its buffer); the document holds no format but the looks'.
    void smallStepsMatchOneWrite_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("fades on") << true;
        QTest::newRow("fades off") << false;
    }

    void smallStepsMatchOneWrite()
    {
        QFETCH(bool, animated);
        QTextDocument document;
        ProseDocument prose;
        prose.setTargetDocument(&document);
        prose.setAnimated(animated);
        AttributedText row;
        int step = 0;
        auto check = [&](const char *what) {
            ++step;
            prose.setContent(QVariant::fromValue(row));
            const QByteArray where = QByteArray(what) + " at step " + QByteArray::number(step);
            QVERIFY2(contentOf(document) == writtenOnce(row), where);
            QVERIFY2(prose.content().value<AttributedText>() == row, where);
            QVERIFY2(formatsHoldOnlyLooks(document), where);
        };
        auto show = [&](const char *what) {
            check(what);
            return !QTest::currentTestFailed();
        };
        // A first paragraph typed in front of the cursor, four characters a step.
        row.append(QString(u"Intro"_s + cursorMark), plainLook);
        row.setTrailingParagraph(0, spacedStyle(0));
        if (!show("begun"))
            return;
        const QString words = u"Some words to read, then more of them; "_s.repeated(6);
        for (qsizetype at = 0; at < words.size(); at += 4) {
            row.insertIntoLastRun(cursorMark.size(), QStringView(words).sliced(at, std::min<qsizetype>(4, words.size() - at)));
            if (!show("typed"))
                return;
        }
        // Its last word turns out to be markup: cut back and drawn bold, the cursor after it.
        row.truncate(row.size() - cursorMark.size() - 5);
        row.append(u"them;"_s, boldLook());
        row.append(cursorMark, plainLook);
        row.setTrailingParagraph(0, spacedStyle(0));
        if (!show("redrawn bold"))
            return;
        // The paragraph ends: a line feed, and a list item begins with a paragraph of its own.
        row.truncate(row.size() - cursorMark.size());
        row.append(u"\n"_s, plainLook);
        row.setTrailingParagraph(0, spacedStyle(0));
        const qsizetype item = row.size();
        row.append(u"\u2022\t"_s, plainLook);
        row.append(cursorMark, plainLook);
        row.setTrailingParagraph(item, spacedStyle(6));
        if (!show("item begun"))
            return;
        // A link typed into the item, then plain words after it.
        row.truncate(row.size() - cursorMark.size());
        row.append(u"the docs"_s, linkLook(u"https://example.com/docs"_s));
        row.append(cursorMark, plainLook);
        row.setTrailingParagraph(item, spacedStyle(6));
        if (!show("link"))
            return;
        row.truncate(row.size() - cursorMark.size());
        row.append(QString(u" and"_s + cursorMark), plainLook);
        row.setTrailingParagraph(item, spacedStyle(6));
        if (!show("plain after the link"))
            return;
        for (const QString &piece : { u" the"_s, u" rest"_s }) {
            QVERIFY(row.insertBeforeEnd(cursorMark.size(), piece, plainLook));
            row.setTrailingParagraph(item, spacedStyle(6));
            if (!show("after the link"))
                return;
        }
        // A mention drawn as an image, grown by a character, then text after it.
        row.truncate(row.size() - cursorMark.size());
        row.append(u" "_s, plainLook);
        row.append(u"@an"_s, imageLook());
        if (!show("image"))
            return;
        row.append(u"n"_s, imageLook());
        if (!show("image grown"))
            return;
        row.append(QString(u" said so"_s + cursorMark), plainLook);
        row.setTrailingParagraph(item, spacedStyle(6));
        if (!show("text after the image"))
            return;
        // The stream ends: the cursor goes, character by character.
        row.chopLast();
        if (!show("cursor half gone"))
            return;
        row.chopLast();
        if (!show("cursor gone"))
            return;

        // The row's text is not held by the document: cut back, it grows again in its own buffer.
        row.truncate(row.size() - 8);
        prose.setContent(QVariant::fromValue(row));
        const QChar *buffer = row.text().constData();
        row.append(u"say"_s, plainLook);
        QCOMPARE(row.text().constData(), buffer);
        if (!show("grown in place"))
            return;
    }

    // Random edits of the kinds above (and hand-overs of an equal text built anew, or while another
    // holder keeps the text): the document follows every step as one write of it.
    void randomEditsMatchOneWrite_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("animated");
        QTest::newRow("seed 1, fades on") << 1u << true;
        QTest::newRow("seed 2, fades off") << 2u << false;
        QTest::newRow("seed 3, fades on") << 3u << true;
    }

    void randomEditsMatchOneWrite()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, animated);
        SeededPieces random(seed);
        const QStringList pieces
            = { u"word "_s, u"a"_s, u"bc"_s, u"\n"_s, u"line\nnext"_s, u"caf\u00e9 "_s, u"\U0001F680"_s, u"e\u0301"_s };
        const QList<TextAttributes> looks = { plainLook, plainLook, boldLook(), linkLook(u"https://a.example"_s),
            linkLook(u"https://b.example"_s), imageLook() };
        const QList<ParagraphStyle> styles = { spacedStyle(0), spacedStyle(6), ParagraphStyle() };
        QTextDocument document;
        ProseDocument prose;
        prose.setTargetDocument(&document);
        prose.setAnimated(animated);
        AttributedText row;
        AttributedText held;
        for (int step = 0; step < 600; ++step) {
            const QString piece = pieces.at(qsizetype(random.next(quint32(pieces.size()))));
            const TextAttributes &look = looks.at(qsizetype(random.next(quint32(looks.size()))));
            switch (random.next(8)) {
            case 0:
            case 1:
                row.append(piece, look);
                break;
            case 2:
                if (row.size() > 2 && row.runs().last().start < row.size() - 2)
                    row.insertIntoLastRun(2, piece);
                break;
            case 3:
                row.insertBeforeEnd(std::min<qsizetype>(2, row.size()), piece, look);
                break;
            case 4:
                row.truncate(row.size() - qsizetype(random.next(12)));
                break;
            case 5: {
                // The last paragraph, or one begun on the last line after it, ends at the end.
                const qsizetype line = row.isEmpty() ? 0 : row.text().lastIndexOf(u'\n', row.size() - 1) + 1;
                const auto &paragraphs = row.paragraphs();
                const qsizetype start = paragraphs.isEmpty()
                    ? line
                    : random.next(2) ? paragraphs.last().start
                                     : std::max(line, paragraphs.last().start + paragraphs.last().length);
                row.setTrailingParagraph(start, styles.at(qsizetype(random.next(quint32(styles.size())))));
                break;
            }
            case 6:
                row.appendParagraph(AttributedText(piece, look), plainLook,
                    styles.at(qsizetype(random.next(quint32(styles.size())))));
                break;
            default:
                if (!row.isEmpty()) {
                    const qsizetype from = qsizetype(random.next(quint32(row.size())));
                    row.editAttributes(from, std::min<qsizetype>(3, row.size() - from),
                        [](TextAttributes &a) { a.font.weight = a.font.weight == 700 ? 400 : 700; });
                }
                break;
            }
            const quint32 handOver = random.next(10);
            if (handOver == 0) {
                AttributedText anew;
                anew.append(row);
                prose.setContent(QVariant::fromValue(anew));
            } else {
                if (handOver == 1)
                    held = row;
                prose.setContent(QVariant::fromValue(row));
            }
            const QByteArray where = "step " + QByteArray::number(step);
            QVERIFY2(contentOf(document) == writtenOnce(row), where);
            QVERIFY2(prose.content().value<AttributedText>() == row, where);
        }
    }

    // A row edited in place at every step while a view keeps the step before (as a delegate holds its
    // row's last value, text and all), readied for each edit as the renderer readies its drawing: each
    // held step keeps what it was and the document follows every step.
    void rowHeldFromStepToStep_data()
    {
        QTest::addColumn<bool>("plainTextHeld");
        QTest::newRow("the styled text held") << false;
        QTest::newRow("its plain text held too") << true;
    }

    void rowHeldFromStepToStep()
    {
        QFETCH(bool, plainTextHeld);
        QTextDocument document;
        ProseDocument prose;
        prose.setTargetDocument(&document);
        AttributedText row(QString(u"Intro"_s + cursorMark), plainLook);
        row.setTrailingParagraph(0, spacedStyle(0));
        AttributedText spare;
        AttributedText held;
        QString heldText;
        AttributedText heldAsItWas;
        const QString words = u"Some words to read, then more of them; "_s.repeated(8);
        for (qsizetype at = 0; at < words.size(); at += 4) {
            row.prepareInPlaceEdit(spare);
            if (at % 96 == 48) {
                // Now and then the end is drawn again in other attributes, the cursor with it: the
                // characters that follow go into that last run, as the renderer's plain step puts them.
                row.truncate(row.size() - cursorMark.size() - 2);
                row.append(QStringView(words).sliced(at - 2, 2), boldLook());
                row.append(cursorMark, boldLook());
                row.setTrailingParagraph(0, spacedStyle(0));
            }
            row.insertIntoLastRun(cursorMark.size(), QStringView(words).sliced(at, std::min<qsizetype>(4, words.size() - at)));
            const QByteArray where = "at " + QByteArray::number(at);
            QVERIFY2(held == heldAsItWas, where);
            QVERIFY2(heldText == heldAsItWas.text(), where);
            prose.setContent(QVariant::fromValue(row));
            QVERIFY2(contentOf(document) == writtenOnce(row), where);
            held = row;
            if (plainTextHeld)
                heldText = row.text();
            heldAsItWas = AttributedText();
            heldAsItWas.append(row);
            if (!plainTextHeld)
                heldText = heldAsItWas.text();
        }
    }

    // Steps that grow the row by characters near its end, as a streamed step does, but that one insert
    // into the document would not follow: a line feed among them, the last run's look or a paragraph
    // changed with them, an image in the row; and a paragraph begun at the end, which one insert does
    // follow. The document equals one write of each.
    void growthNearTheEndMatchesOneWrite_data()
    {
        QTest::addColumn<AttributedText>("row");
        QTest::addColumn<Edit>("edit");
        auto streamed = [](const QString &text) {
            AttributedText row(text + cursorMark, plainLook);
            row.setTrailingParagraph(0, spacedStyle(0));
            return row;
        };
        QTest::newRow("typed in front of the cursor")
            << streamed(u"Intro words"_s) << Edit([](AttributedText &r) { r.insertIntoLastRun(cursorMark.size(), u" more"); });
        QTest::newRow("a line feed typed") << streamed(u"one"_s)
                                           << Edit([](AttributedText &r) { r.insertIntoLastRun(cursorMark.size(), u" and\nx"); });
        QTest::newRow("a paragraph begun at the end") << [] {
            AttributedText row(u"Intro"_s, plainLook);
            row.setTrailingParagraph(0, spacedStyle(0));
            row.append(cursorMark, plainLook);
            row.setTrailingParagraph(5, spacedStyle(6));
            return row;
        }() << Edit([](AttributedText &r) { r.insertIntoLastRun(cursorMark.size(), u"abc"); });
        QTest::newRow("the last run's look changed as it grew") << [] {
            AttributedText row(u"bold"_s, boldLook());
            row.append(QString(u" plain"_s + cursorMark), plainLook);
            return row;
        }() << Edit([](AttributedText &r) {
            r.truncate(4);
            r.append(QString(u" plXXain"_s + cursorMark), linkLook(u"https://example.com"_s));
        });
        QTest::newRow("the paragraph's style changed as it grew")
            << streamed(u"Intro"_s) << Edit([](AttributedText &r) {
                   r.insertIntoLastRun(cursorMark.size(), u" more");
                   r.setTrailingParagraph(0, spacedStyle(6));
               });
        QTest::newRow("an image in the row") << [] {
            AttributedText row(u"@ann"_s, imageLook());
            row.append(QString(u" said"_s + cursorMark), plainLook);
            return row;
        }() << Edit([](AttributedText &r) { r.insertIntoLastRun(cursorMark.size(), u" so"); });
    }

    void growthNearTheEndMatchesOneWrite()
    {
        QFETCH(AttributedText, row);
        QFETCH(Edit, edit);
        QTextDocument document;
        ProseDocument prose;
        prose.setTargetDocument(&document);
        prose.setContent(QVariant::fromValue(row));
        edit(row);
        prose.setContent(QVariant::fromValue(row));
        QVERIFY(contentOf(document) == writtenOnce(row));
        QVERIFY(prose.content().value<AttributedText>() == row);
        // And a plain step after it.
        if (row.size() > cursorMark.size() && row.runs().last().start < row.size() - cursorMark.size()) {
            row.insertIntoLastRun(cursorMark.size(), u"tail");
            prose.setContent(QVariant::fromValue(row));
            QVERIFY(contentOf(document) == writtenOnce(row));
        }
    }

    // Fades only ever touch lines at the end; once a change ends them, no line keeps a fade format,
    // wherever the document was cut back.
    // A quote's bar stands beside all its lines, the wrapped ones and those after a line feed, and
    // paragraphs of one quote in a row share it; the text after the quote has none, and a quote that
    // grows taller takes its bar along.
    void quoteBarsSpanTheirLines()
    {
        ParagraphStyle quoted;
        quoted.headIndent = 12;
        quoted.tabStops = { 12 };
        quoted.bars = { 0 };
        const TextAttributes quoteLook { TextFont::system(15), QColor(Qt::white), std::nullopt, {}, false };
        const QString longLine = u"keep backups of the file, a nightly copy is usually enough for one user"_s;
        AttributedText line;
        line.append(QString(u'\t' + longLine + u"\nand more"_s), quoteLook);
        AttributedText text;
        text.appendParagraph(line, quoteLook, quoted);
        AttributedText second;
        second.append(u"\tsecond paragraph"_s, quoteLook);
        text.appendParagraph(second, quoteLook, quoted);
        text.append(u"after the quote"_s, plainLook);

        QTextDocument document;
        document.setTextWidth(200);
        ProseDocument prose;
        prose.setTargetDocument(&document);
        // The bars, as the view reads them, once laid out (on the next turn of the event loop).
        const auto barsNow = [&] {
            QList<QRectF> rects;
            for (const QVariant &bar : prose.quoteBars())
                rects.append(bar.toRectF());
            return rects;
        };
        prose.setContent(QVariant::fromValue(text));
        QTRY_VERIFY(!prose.quoteBars().isEmpty());
        const QList<QRectF> bars = barsNow();
        QCOMPARE(bars.size(), 1);
        const QTextBlock first = document.begin();
        const QTextBlock last = document.findBlock(int(text.text().indexOf(u"second"_s)));
        const QTextBlock after = document.lastBlock();
        QVERIFY(first.layout()->lineCount() >= 2); // the long line wraps
        QCOMPARE(bars.at(0).top(), document.documentLayout()->blockBoundingRect(first).top());
        QCOMPARE(bars.at(0).bottom(), document.documentLayout()->blockBoundingRect(last).bottom());
        QVERIFY(bars.at(0).bottom() <= document.documentLayout()->blockBoundingRect(after).top());
        QCOMPARE(bars.at(0).left(), document.documentMargin()); // at the block's left edge
        QCOMPARE(bars.at(0).width(), 2.0);

        // Narrower: more lines, a taller bar, told once the document is laid out again.
        QSignalSpy changed(&prose, &ProseDocument::quoteBarsChanged);
        const qreal before = bars.at(0).height();
        document.setTextWidth(120);
        QTRY_VERIFY(!changed.isEmpty());
        QVERIFY(barsNow().at(0).height() > before);

        // Without quotes, no bars.
        prose.setContent(QVariant::fromValue(AttributedText(u"plain"_s, plainLook)));
        QTRY_VERIFY(prose.quoteBars().isEmpty());
    }

    // A quote's bar stands on the side its text starts at: at the right edge of the column for Arabic
    // text, a quote indent further in for each quote inside, and at the left for the English paragraph
    // after it in the same quote (which has a bar of its own).
    void quoteBarsStandWhereTextStarts_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QList<qreal>>("lefts"); // of the bars, in the document
        constexpr qreal margin = 4; // the document's own
        constexpr qreal right = 200 - margin;
        const QString arabic = u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"_s;
        QTest::newRow("an Arabic quote") << u"> "_s + arabic << QList<qreal> { right - 2 };
        QTest::newRow("an Arabic quote in a quote") << u"> > "_s + arabic << QList<qreal> { right - 2, right - 12 - 2 };
        QTest::newRow("an English quote") << u"> hello world"_s << QList<qreal> { margin };
        QTest::newRow("Arabic, then English in one quote") << u"> "_s + arabic + u"\n>\n> hello world"_s
                                                           << QList<qreal> { right - 2, margin };
        QTest::newRow("a Persian item's quote") << u"- \u06CC\u06A9\n\n  > \u062F\u0648"_s << QList<qreal> { right - 18 - 2 };
    }

    void quoteBarsStandWhereTextStarts()
    {
        QFETCH(QString, markdown);
        QFETCH(QList<qreal>, lefts);
        QTextDocument document;
        document.setTextWidth(200);
        ProseDocument prose;
        prose.setTargetDocument(&document);
        prose.setContent(QVariant::fromValue(buildProseAttributedText(parseMarkdownBlocks(markdown, false), false)));
        QTRY_VERIFY(!prose.quoteBars().isEmpty());
        QList<qreal> shown;
        for (const QVariant &bar : prose.quoteBars())
            shown.append(bar.toRectF().left());
        QCOMPARE(shown, lefts);
    }

    void fadesEndWithoutTraces()
    {
        QTextDocument document;
        ProseDocument prose;
        prose.setTargetDocument(&document);
        prose.setAnimated(true);
        AttributedText row(u"one\ntwo\nthree"_s, plainLook);
        prose.setContent(QVariant::fromValue(row));
        row.append(u" four\nfive"_s, plainLook);
        prose.setContent(QVariant::fromValue(row));
        QVERIFY(prose.fading());
        QVERIFY(anyFadeFormats(document));
        row.truncate(2);
        row.append(u"ly\nsix"_s, boldLook());
        prose.setContent(QVariant::fromValue(row));
        QVERIFY(!prose.fading());
        QVERIFY(!anyFadeFormats(document));
        QVERIFY(contentOf(document) == writtenOnce(row));
    }
};

QTEST_MAIN(ProseDocumentTest)
#include "prosedocumenttest.moc"
