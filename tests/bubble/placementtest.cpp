// Where the bubble and the card go beside the pointer, and the sizer's coalescing.
#include "bubble/BubblePlacement.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PanelPoint)

namespace {

// One 1440 x 900 screen whose visible frame leaves out a 30-point bar at the top.
std::vector<PanelScreen> oneScreen()
{
    return { PanelScreen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 870 } } };
}

} // namespace

class PlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void place_data()
    {
        QTest::addColumn<double>("contentWidth");
        QTest::addColumn<double>("contentHeight");
        QTest::addColumn<PanelPoint>("mouse");
        QTest::addColumn<bool>("hasScreen");
        // The content's top-left corner.
        QTest::addColumn<PanelPoint>("expected");
        QTest::newRow("beside the pointer") << 100.0 << 34.0 << PanelPoint { 500, 500 } << true
                                            << PanelPoint { 510, 494 };
        QTest::newRow("near the right edge flips left of the pointer")
            << 300.0 << 34.0 << PanelPoint { 1340, 500 } << true << PanelPoint { 1030, 494 };
        QTest::newRow("near the bottom flips above the pointer")
            << 100.0 << 34.0 << PanelPoint { 500, 20 } << true << PanelPoint { 510, 20 + 24 + 34 };
        QTest::newRow("wider than the frame: the right bound wins")
            << 1500.0 << 34.0 << PanelPoint { 500, 500 } << true << PanelPoint { 1440 - 1500 - 8, 494 };
        QTest::newRow("near the top stays 8 below the visible frame")
            << 100.0 << 34.0 << PanelPoint { 500, 890 } << true << PanelPoint { 510, 862 };
        QTest::newRow("no screen at all: at the anchor")
            << 100.0 << 34.0 << PanelPoint { 500, 500 } << false << PanelPoint { 510, 494 };
        QTest::newRow("anchor off every screen: the main screen's frame")
            << 100.0 << 34.0 << PanelPoint { 2000, 500 } << true << PanelPoint { 1440 - 100 - 8, 494 };
    }
    void place()
    {
        QFETCH(double, contentWidth);
        QFETCH(double, contentHeight);
        QFETCH(PanelPoint, mouse);
        QFETCH(bool, hasScreen);
        QFETCH(PanelPoint, expected);
        const double inset = BubblePlacement::bubbleInset;
        const PanelSize frame { contentWidth + 2 * inset, contentHeight + 2 * inset };
        const auto screens = hasScreen ? oneScreen() : std::vector<PanelScreen> {};
        const PanelPoint origin = BubblePlacement::origin(frame, inset, BubblePlacement::anchorFor(mouse), mouse,
            screens, hasScreen ? std::optional<int>(0) : std::nullopt);
        // Back from the frame's bottom-left to the content's top-left.
        const PanelPoint topLeft { origin.x + inset, origin.y + inset + contentHeight };
        QCOMPARE(topLeft.x, expected.x);
        QCOMPARE(topLeft.y, expected.y);
    }

    void firstPlacementBeforeAnySize()
    {
        // The panel is still 44 x 30, smaller than its gutters: the content is "negative" and the
        // panel sits where the anchor puts it; it is placed again once the first size applies.
        const PanelPoint origin = BubblePlacement::origin(
            { 44, 30 }, BubblePlacement::bubbleInset, { 510, 494 }, { 500, 500 }, oneScreen(), 0);
        QVERIFY(std::isfinite(origin.x) && std::isfinite(origin.y));
    }

    void sizer()
    {
        QList<std::function<void()>> queued;
        QList<PanelSize> applied;
        int placed = 0;
        PanelSizer sizer([&](std::function<void()> apply) { queued.append(std::move(apply)); },
            [&](PanelSize size) {
                applied.append(size);
                return true;
            });
        sizer.onApplied = [&] { ++placed; };
        const auto runQueue = [&] {
            const auto work = std::exchange(queued, {});
            for (const auto &apply : work)
                apply();
        };
        sizer.request({ 1, 50 });
        sizer.request({ 50, 0.5 });
        QVERIFY(queued.isEmpty());
        // Several reports in one turn: one resize with the newest.
        sizer.request({ 100, 100 });
        sizer.request({ 102, 102 });
        QCOMPARE(queued.size(), 1);
        runQueue();
        QCOMPARE(applied, (QList<PanelSize> { { 102, 102 } }));
        QCOMPARE(placed, 1);
        sizer.request({ 102.4, 102.4 });
        runQueue();
        QCOMPARE(applied.size(), 1);
        sizer.request({ 102.5, 102 });
        runQueue();
        QCOMPARE(applied.size(), 2);
        // A new card: the same size applies again.
        sizer.reset();
        sizer.request({ 102.5, 102 });
        runQueue();
        QCOMPARE(applied.size(), 3);
        QCOMPARE(placed, 3);
    }
};

QTEST_GUILESS_MAIN(PlacementTest)
#include "placementtest.moc"
