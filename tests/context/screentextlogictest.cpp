// Recognised lines into reading order, the capture's pixel size, the copy's summary and where its
// message goes.
#include "context/screen/ScreenTextLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using ScreenTextLogic::Line;

Q_DECLARE_METATYPE(QList<ScreenTextLogic::Line>)

class ScreenTextLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderedText_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("text");
        const QList<Line> abcd { { u"A"_s, { 0.05, 0.80, 0.40, 0.10 } }, { u"B"_s, { 0.55, 0.82, 0.40, 0.10 } },
            { u"C"_s, { 0.05, 0.66, 0.60, 0.10 } }, { u"D"_s, { 0.05, 0.40, 0.50, 0.10 } } };
        QTest::newRow("rows, order and a paragraph") << abcd << u"A B\nC\n\nD"_s;
        QTest::newRow("nothing visible") << QList<Line> { { u" \n\t"_s, { 0, 0, 1, 0.1 } } } << QString();
        QTest::newRow("one line trimmed of spaces only")
            << QList<Line> { { u"\t inner  spaces \t"_s, { 0, 0.5, 1, 0.1 } } } << u"inner  spaces"_s;
        QTest::newRow("half a line apart is a new row")
            << QList<Line> { { u"right"_s, { 0.5, 0.50, 0.2, 0.1 } }, { u"left"_s, { 0.1, 0.45, 0.2, 0.1 } } }
            << u"right\nleft"_s;
        QTest::newRow("just under half a line is one row, left first")
            << QList<Line> { { u"right"_s, { 0.5, 0.50, 0.2, 0.1 } }, { u"left"_s, { 0.1, 0.4501, 0.2, 0.1 } } }
            << u"left right"_s;
        QTest::newRow("gap of exactly 0.9 lines is no break")
            << QList<Line> { { u"one"_s, { 0, 0.50, 1, 0.1 } }, { u"two"_s, { 0, 0.31, 1, 0.1 } } }
            << u"one\ntwo"_s;
        QTest::newRow("a little more is a break")
            << QList<Line> { { u"one"_s, { 0, 0.50, 1, 0.1 } }, { u"two"_s, { 0, 0.3099, 1, 0.1 } } }
            << u"one\n\ntwo"_s;
        QTest::newRow("blank lines change no threshold")
            << QList<Line> { { u"one"_s, { 0, 0.50, 1, 0.1 } }, { u"  "_s, { 0, 0.3, 1, 0.001 } },
                   { u"  "_s, { 0, 0.3, 1, 0.001 } }, { u"two"_s, { 0, 0.31, 1, 0.1 } } }
            << u"one\ntwo"_s;
        QTest::newRow("row anchored on its first line")
            << QList<Line> { { u"a"_s, { 0.0, 0.50, 0.1, 0.1 } }, { u"b"_s, { 0.2, 0.46, 0.1, 0.1 } },
                   { u"c"_s, { 0.4, 0.42, 0.1, 0.1 } } }
            << u"a b\nc"_s;
    }
    void orderedText()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, text);
        QCOMPARE(ScreenTextLogic::orderedText(lines), text);
    }

    void captureSize_data()
    {
        QTest::addColumn<QSizeF>("selection");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("scale 1 doubles") << QSizeF(4, 4) << 1.0 << QSize(8, 8);
        QTest::newRow("halves round away from zero") << QSizeF(10.25, 10) << 2.0 << QSize(21, 20);
        QTest::newRow("scale 3 triples") << QSizeF(5, 7) << 3.0 << QSize(15, 21);
        QTest::newRow("at least one pixel") << QSizeF(0.1, 0) << 1.0 << QSize(1, 1);
    }
    void captureSize()
    {
        QFETCH(QSizeF, selection);
        QFETCH(double, scale);
        QFETCH(QSize, pixels);
        QCOMPARE(ScreenTextLogic::captureSize(selection, scale), pixels);
    }

    void summary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("characters") << u"hello"_s << u"5 characters"_s;
        QTest::newRow("one character") << u"é"_s << u"1 character"_s;
        QTest::newRow("graphemes counted") << u"👍🏽ok"_s << u"3 characters"_s;
        QTest::newRow("two rows") << u"a\nb"_s << u"2 lines"_s;
        QTest::newRow("empty line not counted") << u"a\n\nb"_s << u"2 lines"_s;
        QTest::newRow("trailing line feed counts as a character") << u"abc\n"_s << u"4 characters"_s;
    }
    void summary()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ScreenTextLogic::summary(text), expected);
    }

    void hudGoesBelowElseAboveAndStaysInside()
    {
        const QRectF visible(0, 0, 1000, 800);
        // y up: below the selection when there is room.
        QCOMPARE(ScreenTextLogic::hudOrigin({ 400, 400, 200, 50 }, { 100, 40 }, visible), QPointF(450, 350));
        // Too close to the bottom: above it.
        QCOMPARE(ScreenTextLogic::hudOrigin({ 400, 20, 200, 50 }, { 100, 40 }, visible), QPointF(450, 80));
        // Kept 8 points from the edges.
        QCOMPARE(ScreenTextLogic::hudOrigin({ -50, 400, 60, 50 }, { 100, 40 }, visible), QPointF(8, 350));
        QCOMPARE(ScreenTextLogic::hudOrigin({ 960, 780, 40, 20 }, { 100, 40 }, visible), QPointF(892, 730));
    }
};

QTEST_GUILESS_MAIN(ScreenTextLogicTest)
#include "screentextlogictest.moc"
