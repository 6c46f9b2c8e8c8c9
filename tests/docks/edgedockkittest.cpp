// The dock kit's rules: accent names, the fixed palette, the note fold, the flow layout, the
// submit key and the theme revision per notice.
#include "docks/EdgeDockAccent.h"
#include "docks/EdgeDockFlowLogic.h"
#include "docks/EdgeDockTheme.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <limits>

using namespace Qt::StringLiterals;

// Calls the dock kit's functions and small value types directly and compares the results with
// literal numbers, colours and names. Where a rule has several cases, a _data method fills a table
// and Qt Test runs the method of the same name once per row. No state passes between tests: the
// accent test makes a new settings file for each row, and the revision test has a bus of its own.
class EdgeDockKitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accent_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("hex");
        QTest::newRow("absent") << QVariant() << u"amber"_s << u"#f0a268"_s;
        QTest::newRow("empty") << QVariant(u""_s) << u"amber"_s << u"#f0a268"_s;
        // Amber is also the default, so this row holds whether the capital is folded or the name
        // is refused.
        QTest::newRow("capital") << QVariant(u"Amber"_s) << u"amber"_s << u"#f0a268"_s;
        QTest::newRow("not a case") << QVariant(u"magenta"_s) << u"amber"_s << u"#f0a268"_s;
        QTest::newRow("graphite") << QVariant(u"graphite"_s) << u"graphite"_s << u"#e8e4de"_s;
        QTest::newRow("violet") << QVariant(u"violet"_s) << u"violet"_s << u"#a78bfa"_s;
        QTest::newRow("teal") << QVariant(u"teal"_s) << u"teal"_s << u"#5fc7c0"_s;
    }
    void accent()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QFETCH(QString, hex);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Settings settings(dir.filePath(u"settings.json"_s));
        // Written as a raw variant under the key's bare name, so a row can store an unknown name
        // or an invalid variant too.
        settings.setStoredValue(SettingsKeys::edgeDockAccent.name, stored);
        const EdgeDockAccent accent = EdgeDockAccent::current(settings);
        QCOMPARE(accent.rawValue(), expected);
        QCOMPARE(accent.color().name(), hex);
    }

    void palette()
    {
        QCOMPARE(EdgeDockAccent::allCases().size(), 8);
        QCOMPARE(EdgeDockPalette::steel().name(), u"#7c9bd4"_s);
        QVERIFY(EdgeDockPalette::steel() != EdgeDockAccent(EdgeDockAccent::blue).color());
        QCOMPARE(EdgeDockPalette::danger(), EdgeDockAccent(EdgeDockAccent::coral).color());
        QCOMPARE(EdgeDockPalette::edgeDockWarningRed(), EdgeDockPalette::danger());
        // QColor keeps alpha as an integer, so 0.28 need not come back exactly; the test compares
        // whole percent.
        QCOMPARE(qRound(EdgeDockPalette::restInk().alphaF() * 100), 28);
        QCOMPARE(EdgeDockPalette::quickEase().durationMs, 140);
        QCOMPARE(EdgeDockPalette::slowEase().x1, 0.16);
        QCOMPARE(EdgeDockPalette::backdrop().size(), 3);
        QCOMPARE(EdgeDockPalette::backdrop().at(1).location, 0.2);
    }

    // The index folds modulo 7 to a result from 0 to 6. C++ gives -8 % 7 as -1, so 7 has to be
    // added to reach 6, the Green entry that 13 also gives.
    void noteFold_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tinted");
        QTest::newRow("0") << qint64(0) << u"None"_s << false;
        QTest::newRow("7") << qint64(7) << u"None"_s << false;
        QTest::newRow("-7") << qint64(-7) << u"None"_s << false;
        QTest::newRow("1") << qint64(1) << u"Amber"_s << true;
        QTest::newRow("-1") << qint64(-1) << u"Green"_s << true;
        QTest::newRow("13") << qint64(13) << u"Green"_s << true;
        QTest::newRow("-8") << qint64(-8) << u"Green"_s << true;
        // 2^63 is 8^21 and 8 leaves 1 when divided by 7, so 2^63 - 1 folds to 0.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << u"None"_s << false;
        // -2^63 leaves -1, which folds to 6. Negating this index first would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << u"Green"_s << true;
    }
    void noteFold()
    {
        QFETCH(qint64, index);
        QFETCH(QString, name);
        QFETCH(bool, tinted);
        QCOMPARE(EdgeDockNotePalette::name(index), name);
        QCOMPARE(EdgeDockNotePalette::isTinted(index), tinted);
        if (!tinted)
            QCOMPARE(qRound(EdgeDockNotePalette::color(index).alphaF() * 100), 30);
    }

    void flow_data()
    {
        QTest::addColumn<QList<QSizeF>>("children");
        QTest::addColumn<double>("width"); // negative: no proposed width
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("no children") << QList<QSizeF> {} << 100.0 << QSizeF(0, 0);
        // The width is cut to the proposal, 150 to 100, while the height stays the child's 20.
        QTest::newRow("one child wider than the proposal")
            << QList<QSizeF> { { 150, 20 } } << 100.0 << QSizeF(100, 20);
        // Three children of 40 and two gaps of 6 make 132.
        QTest::newRow("no proposal: one line")
            << QList<QSizeF> { { 40, 20 }, { 40, 20 }, { 40, 20 } } << -1.0 << QSizeF(132, 20);
        // 47 + 6 + 47 is exactly 100, so a line may fill the width completely.
        QTest::newRow("exact fit stays on the line")
            << QList<QSizeF> { { 47, 20 }, { 47, 20 } } << 100.0 << QSizeF(100, 20);
        // 47 + 6 + 48 = 101 is over 100. The width returned is that of the wider line, 48, not the
        // proposal; the height is 20 + 6 + 20.
        QTest::newRow("one more point wraps")
            << QList<QSizeF> { { 47, 20 }, { 48, 20 } } << 100.0 << QSizeF(48, 46);
        // Two children would need 126, so each has its own line: 20 + 24 + 20 and two line gaps of
        // 6 make 76.
        QTest::newRow("three lines 20, 24, 20")
            << QList<QSizeF> { { 60, 20 }, { 60, 24 }, { 60, 20 } } << 100.0 << QSizeF(60, 76);
    }
    void flow()
    {
        QFETCH(QList<QSizeF>, children);
        QFETCH(double, width);
        QFETCH(QSizeF, expected);
        std::vector<PanelSize> sizes;
        for (const QSizeF &s : children)
            sizes.push_back({ s.width(), s.height() });
        const PanelSize size = EdgeDockFlowLogic::sizeThatFits(
            sizes, width < 0 ? std::nullopt : std::optional<double>(width), 6, 6);
        QCOMPARE(QSizeF(size.width, size.height), expected);
    }

    void flowCentresEachLine()
    {
        const std::vector<PanelSize> sizes { { 30, 10 }, { 30, 20 }, { 80, 10 } };
        // 30 + 4 + 30 = 64 fits in 70 and the line is 20 high, so the first child, 10 high, moves
        // down by (20 - 10) / 2 = 5. The third, 80 wide, is too wide for any line but still gets
        // its own at x = 0.
        const auto points = EdgeDockFlowLogic::place(sizes, 70, 4, 6);
        QCOMPARE(points[0].y, 5.0);
        QCOMPARE(points[1].x, 34.0);
        QCOMPARE(points[1].y, 0.0);
        // The next line starts lineSpacing below the tallest child.
        QCOMPARE(points[2].y, 26.0);
        QCOMPARE(points[2].x, 0.0);
    }

    void submitKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("submits");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
        // Enter on the keypad carries KeypadModifier as well, so the rule must test the Ctrl bit,
        // not compare the whole set.
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << int(Qt::ControlModifier) << false;
    }
    void submitKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, submits);
        QCOMPARE(edgeDockIsSubmitKey(key, modifiers), submits);
    }

    void revisionPerNotice()
    {
        EventBus bus;
        // Declared after the bus and so destroyed before it.
        EdgeDockThemeState theme(&bus);
        QCOMPARE(theme.revision(), 0);
        bus.post(EventNames::edgeDockSettingsChanged);
        QCOMPARE(theme.revision(), 1);
        bus.post(EventNames::edgeDockSettingsChanged);
        // An unrelated notice must not count. The revision is read with no event loop run after
        // post(), so delivery has to be immediate.
        bus.post(EventNames::webSearchPreferenceChanged);
        QCOMPARE(theme.revision(), 2);
    }
};

QTEST_GUILESS_MAIN(EdgeDockKitTest)
#include "edgedockkittest.moc"
