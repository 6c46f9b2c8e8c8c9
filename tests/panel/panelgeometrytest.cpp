// Where the main panel goes: target screen, centring, clamping, the compact frame, the opening
// origin, dragging, the corner resize, the restored chat frame and the bar sizes.
#include "platform/screens/PanelGeometry.h"
#include "base/settings/Settings.h"
#include "panel/PanelDragLogic.h"
#include "platform/screens/SearchBarSize.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// Checks the panel's placement arithmetic on two made-up screens, without opening a window.
// Rectangles are x, y, width, height with y growing upwards, so y is the bottom edge and the top
// edge is y plus height; growing downwards therefore means lowering y. Most tests pair a data
// table with a function that feeds each row to the placement code and compares the results as
// text. The remaining tests follow the drag trackers through a sequence of calls, and read the bar
// size from a temporary settings file.
Q_DECLARE_METATYPE(PanelPoint)
Q_DECLARE_METATYPE(PanelSize)
Q_DECLARE_METATYPE(PanelRect)
Q_DECLARE_METATYPE(std::optional<PanelRect>)

namespace {

// A laptop screen with a menu bar and a dock, and a second screen to its right.
const PanelScreen laptop { { 0, 0, 1440, 900 }, { 0, 0, 1440, 875 } };
// The visible frame runs from 70 to 1055 in y, so clamping against this screen gives a bottom
// limit other than zero.
const PanelScreen external { { 1440, 0, 1920, 1080 }, { 1440, 70, 1920, 985 } };
// The screen numbers in the tests are positions in this list: 0 is the laptop, 1 the external
// screen.
const std::vector<PanelScreen> twoScreens { laptop, external };

// Comparing the text form makes a failed check print the coordinates themselves.
QString describe(PanelPoint p)
{
    return PanelPlacementLogic::pointString(p);
}

QString describe(const PanelRect &r)
{
    return PanelPlacementLogic::rectString(r);
}

} // namespace

class PanelGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choosesTheTargetScreen_data()
    {
        QTest::addColumn<int>("keyWindowScreen"); // -1: no key window
        QTest::addColumn<PanelPoint>("pointer");
        QTest::addColumn<int>("expected"); // -1: none
        // The pointer lies on the laptop, yet the key window's screen 1 is expected.
        QTest::newRow("key window wins over the pointer") << 1 << PanelPoint { 100, 100 } << 1;
        QTest::newRow("pointer on the second screen") << -1 << PanelPoint { 2000, 500 } << 1;
        QTest::newRow("pointer on no screen: main") << -1 << PanelPoint { -500, -500 } << 0;
        // The unflipped test: the bottom edge is outside, the top edge inside.
        QTest::newRow("bottom edge belongs to no screen") << -1 << PanelPoint { 2000, 0 } << 0;
        // x 1440 is the left edge and y 1080 the top edge of the second screen, and both count as
        // inside.
        QTest::newRow("left edge of the second screen") << -1 << PanelPoint { 1440, 1080 } << 1;
    }
    void choosesTheTargetScreen()
    {
        QFETCH(int, keyWindowScreen);
        QFETCH(PanelPoint, pointer);
        QFETCH(int, expected);
        const auto key = keyWindowScreen < 0 ? std::nullopt : std::optional<int>(keyWindowScreen);
        QCOMPARE(PanelPlacementLogic::targetScreen(twoScreens, key, pointer, 0).value_or(-1), expected);
        // With no screens, no key window and no main screen there is nothing to fall back on, so
        // the result is empty.
        QVERIFY(!PanelPlacementLogic::targetScreen({}, std::nullopt, pointer, std::nullopt));
        QCOMPARE(PanelPlacementLogic::screenContaining(twoScreens, { -9, -9 }, 1).value_or(-1), 1);
    }

    void centres()
    {
        // Centred in the visible frame, not the full one: 1440 / 2 - 348 = 372 and 875 / 2 - 73 =
        // 364.5. The full height of 900 would give 377.
        QCOMPARE(describe(PanelPlacementLogic::centeredOrigin(&laptop, nullptr, 696, 146)), u"{372, 364.5}"_s);
        // The second screen serves when the first is null: 1440 + 960 - 348 = 2052, and 70 + 492.5
        // - 73 = 489.5.
        QCOMPARE(describe(PanelPlacementLogic::centeredOrigin(nullptr, &external, 696, 146)), u"{2052, 489.5}"_s);
        // Without either screen the panel is centred on the zero point, which leaves half its size
        // negative.
        QCOMPARE(describe(PanelPlacementLogic::centeredOrigin(nullptr, nullptr, 696, 146)), u"{-348, -73}"_s);
    }

    void clampsTheInnerRectangle_data()
    {
        QTest::addColumn<PanelPoint>("proposed");
        QTest::addColumn<PanelSize>("size");
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<PanelPoint>("expected");
        // A margin of 48 on each side is left out of the clamping, so the outer frame may overhang
        // the visible frame by that much. At the right edge x stops at 696, because 696 + 48 + 696
        // = 1440; at the top y stops at 681, because 681 + 48 + 146 = 875.
        const PanelSize panel { 792, 242 }; // inner 696 × 146
        QTest::newRow("inside stays") << PanelPoint { 300, 300 } << panel << true << PanelPoint { 300, 300 };
        QTest::newRow("past the left edge") << PanelPoint { -100, 300 } << panel << true << PanelPoint { -48, 300 };
        QTest::newRow("past the right edge") << PanelPoint { 1000, 300 } << panel << true << PanelPoint { 696, 300 };
        QTest::newRow("past the top") << PanelPoint { 300, 700 } << panel << true << PanelPoint { 300, 681 };
        QTest::newRow("below the bottom") << PanelPoint { 300, -300 } << panel << true << PanelPoint { 300, -48 };
        // The inner width is 1540, more than the screen's 1440, so both edges cannot fit. The
        // right one wins: -148 + 48 + 1540 = 1440, whichever side the panel came from.
        QTest::newRow("wider than the screen: right edges meet")
            << PanelPoint { -700, 300 } << PanelSize { 1636, 242 } << true << PanelPoint { -148, 300 };
        QTest::newRow("wider than the screen from the right")
            << PanelPoint { 900, 300 } << PanelSize { 1636, 242 } << true << PanelPoint { -148, 300 };
        // The inner height is 1000, and -173 + 48 + 1000 = 875, so the top stays visible and the
        // overflow goes below the screen.
        QTest::newRow("taller than the screen: top edges meet")
            << PanelPoint { 300, -500 } << PanelSize { 792, 1096 } << true << PanelPoint { 300, -173 };
        // Taking 48 from both sides leaves no inner width, so there is nothing to clamp and the
        // proposed point comes back unchanged, even far off screen.
        QTest::newRow("96 wide is left alone")
            << PanelPoint { -900, -900 } << PanelSize { 96, 500 } << true << PanelPoint { -900, -900 };
        QTest::newRow("96 high is left alone")
            << PanelPoint { 5000, 0 } << PanelSize { 500, 90 } << true << PanelPoint { 5000, 0 };
        QTest::newRow("no screen") << PanelPoint { -5000, 5000 } << panel << false << PanelPoint { -5000, 5000 };
    }
    void clampsTheInnerRectangle()
    {
        QFETCH(PanelPoint, proposed);
        QFETCH(PanelSize, size);
        QFETCH(bool, hasScreen);
        QFETCH(PanelPoint, expected);
        QCOMPARE(describe(PanelPlacementLogic::clampedOrigin(proposed, size, hasScreen ? &laptop : nullptr)),
            describe(expected));
    }

    void placesTheCompactFrame_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("size");
        QTest::addColumn<PanelRect>("expected");
        // The current frame: centre 448, top edge 646.
        QTest::newRow("grows downwards, top kept") << 300.0 << u"standard"_s << PanelRect { 100, 346, 696, 300 };
        // Keeping the top at 646 would put the bottom at 646 - 700 = -54, so the frame is pushed
        // up to 0. Here the frame's own bottom edge is held, without the 48 margin that dragging
        // allows.
        QTest::newRow("would reach under the dock") << 700.0 << u"standard"_s << PanelRect { 100, 0, 696, 700 };
        // The width comes from the bar size: 448 - 956 / 2 = -30. The left edge may leave the
        // screen, since keeping the centre comes first.
        QTest::newRow("huge keeps the centre") << 146.0 << u"huge"_s << PanelRect { -30, 500, 956, 146 };
    }
    void placesTheCompactFrame()
    {
        QFETCH(double, height);
        QFETCH(QString, size);
        QFETCH(PanelRect, expected);
        const PanelRect current { 100, 500, 696, 146 };
        // Dereferenced without a check, so every row must name a size that fromRawValue knows.
        const SearchBarSize bar = *SearchBarSizes::fromRawValue(size);
        QCOMPARE(describe(PanelPlacementLogic::compactFrame(current, bar, height, &laptop)), describe(expected));
        // Without a screen nothing is pushed.
        QCOMPARE(PanelPlacementLogic::compactFrame(current, bar, 700, nullptr).y, 646.0 - 700);
    }

    void opensAtTheSavedAnchor_data()
    {
        QTest::addColumn<std::optional<PanelRect>>("anchor"); // x, y used; empty: none saved
        QTest::addColumn<PanelPoint>("expected");
        QTest::newRow("nothing saved: centred") << std::optional<PanelRect>() << PanelPoint { 372, 364.5 };
        QTest::newRow("the zero point means none")
            << std::optional<PanelRect>(PanelRect {}) << PanelPoint { 372, 364.5 };
        // The anchor is the middle of the panel's top edge: 720 - 696 / 2 = 372 and 700 - 146 =
        // 554.
        QTest::newRow("below the anchor")
            << std::optional<PanelRect>(PanelRect { 720, 700, 0, 0 }) << PanelPoint { 372, 554 };
        // 3000 - 348 = 2652 is beyond the laptop, so the inner 600 points are clamped to its right
        // edge: 792 + 48 + 600 = 1440.
        QTest::newRow("saved on another screen lands here")
            << std::optional<PanelRect>(PanelRect { 3000, 700, 0, 0 }) << PanelPoint { 792, 554 };
    }
    void opensAtTheSavedAnchor()
    {
        QFETCH(std::optional<PanelRect>, anchor);
        QFETCH(PanelPoint, expected);
        const auto saved = anchor ? std::optional<PanelPoint>(PanelPoint { anchor->x, anchor->y }) : std::nullopt;
        QCOMPARE(describe(PanelPlacementLogic::openingOrigin(saved, SearchBarSize::standard, &laptop, &laptop)),
            describe(expected));
        const PanelRect frame { 372, 554, 696, 146 };
        // anchorOf is the inverse of opening below an anchor, so a saved position leads back to
        // the same frame.
        QCOMPARE(describe(PanelPlacementLogic::anchorOf(frame)), u"{720, 700}"_s);
    }

    void dragsWithThePointer()
    {
        const PanelSize size { 792, 242 };
        const PanelPoint start { 500, 500 };
        const PanelPoint topLeft { 100, 700 };
        // The pointer moved by (10, -10), which takes the top-left corner to (110, 690);
        // subtracting the height of 242 gives the origin's y of 448.
        QCOMPARE(
            describe(PanelPlacementLogic::draggedOrigin({ 510, 490 }, start, topLeft, size, &laptop)), u"{110, 448}"_s);
        // Towards the left edge the inner rectangle stops at the visible frame.
        QCOMPARE(describe(PanelPlacementLogic::draggedOrigin({ -1000, 500 }, start, topLeft, size, &laptop)),
            u"{-48, 458}"_s);
        // Onto the second screen: clamped against that screen's visible frame (bottom at 70).
        QCOMPARE(describe(PanelPlacementLogic::draggedOrigin({ 2500, -400 }, start, topLeft, size, &external)),
            u"{2100, 22}"_s);
    }

    void dragHandleTellsClicksFromDrags_data()
    {
        QTest::addColumn<PanelPoint>("to");
        QTest::addColumn<bool>("moves");
        // The threshold is tested per axis: this offset is about 4.24 points in a straight line,
        // yet still counts as a click.
        QTest::newRow("3 points each way is a click") << PanelPoint { 103, 97 } << false;
        QTest::newRow("4 points along one axis drags") << PanelPoint { 100, 104 } << true;
        QTest::newRow("negative offsets count") << PanelPoint { 96, 100 } << true;
    }
    void dragHandleTellsClicksFromDrags()
    {
        QFETCH(PanelPoint, to);
        QFETCH(bool, moves);
        PanelDragHandleTracker tracker;
        tracker.begin({ 100, 100 }, { 10, 20 });
        QVERIFY(!tracker.track({ 101, 101 }));
        QCOMPARE(tracker.track(to), moves);
        if (moves) // once dragging, moving back inside the threshold still moves the window
            QVERIFY(tracker.track({ 100, 100 }));
        // The release depends on whether the press ever passed the threshold, not on where the
        // pointer ended.
        QCOMPARE(
            tracker.end(), moves ? PanelDragHandleTracker::Release::moved : PanelDragHandleTracker::Release::click);
        QVERIFY(!tracker.isTracking());
        // The next press starts over.
        tracker.begin({ 0, 0 }, {});
        // Ending without any movement gives a click even after an earlier drag, so the moved state
        // must not survive a new begin.
        QCOMPARE(tracker.end(), PanelDragHandleTracker::Release::click);
    }

    void contentDragTakesUpThePanelFirst()
    {
        PanelContentDrag drag;
        QVERIFY(!drag.change({ 5, 5 }, false, PanelPoint { 100, 700 })); // taken up, not moved
        // The grab returns the pointer and top-left corner stored by the first change; the (999,
        // 999) passed now is ignored, so the drag is measured from where it began.
        const auto grab = drag.change({ 50, 5 }, false, PanelPoint { 999, 999 });
        QVERIFY(grab);
        QCOMPARE(describe(grab->pointer), u"{5, 5}"_s);
        QCOMPARE(describe(grab->topLeft), u"{100, 700}"_s);
        QVERIFY(!drag.change({ 60, 5 }, true, PanelPoint { 100, 700 })); // a handle tracks the press
        // True only if a panel had been taken up, and ending clears that, so the second call gives
        // false.
        QVERIFY(drag.end());
        QVERIFY(!drag.end());

        PanelContentDrag noPanel;
        // Without a panel position nothing is taken up, so later changes give no grab and end has
        // nothing to finish.
        QVERIFY(!noPanel.change({ 5, 5 }, false, std::nullopt));
        QVERIFY(!noPanel.change({ 50, 5 }, false, std::nullopt));
        QVERIFY(!noPanel.end());
    }

    void resizesFromTheCorner_data()
    {
        QTest::addColumn<PanelPoint>("pointer");
        QTest::addColumn<bool>("chatMode");
        QTest::addColumn<PanelRect>("expected");
        // Start: (100, 300) 600 × 400, top edge 700; pointer pressed at (700, 300).
        QTest::newRow("bigger") << PanelPoint { 800, 250 } << false << PanelRect { 100, 250, 700, 450 };
        // The raw size would be -100 × -200. It is raised to 300 × 160, and y becomes 700 - 160 =
        // 540 so that the top edge stays put.
        QTest::newRow("up and left stops at the minimum")
            << PanelPoint { 0, 900 } << false << PanelRect { 100, 540, 300, 160 };
        // Chat mode raises the minimum height to 400, so y is 700 - 400 = 300.
        QTest::newRow("chat mode minimum height") << PanelPoint { 0, 900 } << true << PanelRect { 100, 300, 300, 400 };
        // The height stops at 700, where the bottom edge reaches the visible frame at 0; the top
        // edge does not move.
        QTest::newRow("below the visible frame")
            << PanelPoint { 700, -1000 } << false << PanelRect { 100, 0, 600, 700 };
        // The left edge stays at 100, so the width is capped at 1440 - 100 = 1340.
        QTest::newRow("beyond the right edge")
            << PanelPoint { 5000, 300 } << false << PanelRect { 100, 300, 1340, 400 };
    }
    void resizesFromTheCorner()
    {
        QFETCH(PanelPoint, pointer);
        QFETCH(bool, chatMode);
        QFETCH(PanelRect, expected);
        const PanelRect start { 100, 300, 600, 400 };
        QCOMPARE(describe(PanelPlacementLogic::resizedFrame(start, { 700, 300 }, pointer, chatMode, &laptop)),
            describe(expected));
    }

    void restoresTheChatFrame_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<QString>("expected"); // empty: no result
        // The top edge is 500 + 300 = 800, so raising the height to 400 lowers y to 400.
        QTest::newRow("raised to the minimum, top-left kept")
            << u"{{100, 500}, {200, 300}}"_s << true << u"{{100, 400}, {300, 400}}"_s;
        // Only the size is capped. The top edge stays at 2000, giving y = 2000 - 875 = 1125, which
        // is still above the visible frame.
        QTest::newRow("capped by the screen") << u"{{0, 0}, {3000, 2000}}"_s << true << u"{{0, 1125}, {1440, 875}}"_s;
        QTest::newRow("no screen, no cap") << u"{{0, 0}, {3000, 2000}}"_s << false << u"{{0, 0}, {3000, 2000}}"_s;
        QTest::newRow("not a rectangle") << u"frame please"_s << true << QString();
        // A negative size gives no result; it is not raised to the minimum.
        QTest::newRow("negative width") << u"{{10, 10}, {-300, 500}}"_s << true << QString();
        QTest::newRow("not a number") << u"{{nan, 10}, {300, 500}}"_s << true << QString();
    }
    void restoresTheChatFrame()
    {
        QFETCH(QString, saved);
        QFETCH(bool, hasScreen);
        QFETCH(QString, expected);
        const auto limit = hasScreen ? std::optional<PanelRect>(laptop.visibleFrame) : std::nullopt;
        const auto result = ChatPanelFrame::restored(PanelPlacementLogic::rectFromString(saved), limit);
        QCOMPARE(result ? describe(*result) : QString(), expected);
    }

    void infiniteFramesGiveNothing()
    {
        const double inf = std::numeric_limits<double>::infinity();
        // Refused even without a screen limit, where no cap could bring the width back to a finite
        // number.
        QVERIFY(!ChatPanelFrame::restored({ 0, 0, inf, 500 }, std::nullopt));
        QVERIFY(PanelPlacementLogic::isSavableChatFrame({ 0, 0, 500, 450 }));
        // 390 is below the chat minimum height of 400.
        QVERIFY(!PanelPlacementLogic::isSavableChatFrame({ 0, 0, 500, 390 }));
    }

    void readsAndWritesTheTextForms()
    {
        QCOMPARE(PanelPlacementLogic::pointString({ 372, 364.5 }), u"{372, 364.5}"_s);
        // Outer spaces, a missing space after the comma and exponent notation are all accepted
        // when reading.
        QCOMPARE(describe(PanelPlacementLogic::pointFromString(u" {-12.5,3e2} "_s)), u"{-12.5, 300}"_s);
        // A wrong count of numbers reads as the zero point, which openingOrigin in turn treats as
        // nothing saved.
        QCOMPARE(describe(PanelPlacementLogic::pointFromString(u"{1, 2, 3}"_s)), u"{0, 0}"_s);
        const PanelRect r { 10.25, -20, 300, 400 };
        QCOMPARE(PanelPlacementLogic::rectFromString(PanelPlacementLogic::rectString(r)), r);
    }

    void readsTheBarSize_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<double>("barWidth");
        QTest::addColumn<double>("panelWidth");
        // Anything unreadable falls back to the standard size. The panel is 96 wider than its bar,
        // 48 on each side.
        QTest::newRow("absent") << QVariant() << 600.0 << 696.0;
        QTest::newRow("huge") << QVariant(u"huge"_s) << 860.0 << 956.0;
        QTest::newRow("compact") << QVariant(u"compact"_s) << 480.0 << 576.0;
        QTest::newRow("upper case is unknown") << QVariant(u"LARGE"_s) << 600.0 << 696.0;
        QTest::newRow("not a size") << QVariant(u"gigantic"_s) << 600.0 << 696.0;
        QTest::newRow("not a text") << QVariant(3) << 600.0 << 696.0;
    }
    void readsTheBarSize()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, barWidth);
        QFETCH(double, panelWidth);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Settings settings(dir.filePath(u"defaults.json"_s));
        settings.setStoredValue(u"searchBarSize"_s, stored);
        const SearchBarSize size = SearchBarSizes::current(settings);
        QCOMPARE(SearchBarSizes::barWidth(size), barWidth);
        QCOMPARE(SearchBarSizes::panelWidth(size), panelWidth);
        // The shown label differs from the stored value, so the two must not be swapped.
        QCOMPARE(SearchBarSizes::label(SearchBarSize::huge), u"Extra Large"_s);
    }
};

// The tests need no window or screen, so they run without a GUI application.
QTEST_GUILESS_MAIN(PanelGeometryTest)
#include "panelgeometrytest.moc"
