// The edge dock manager over synthetic displays, recording panels and a manual clock: the outer
// edge, the dwell, the conceal delay and margin, key status, requests, settings, displays, sign-out.
#include "docks/EdgeDockGeometry.h"
#include "docks/EdgeDockManager.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Drives a real EdgeDockManager through its ports, with no window and no real waiting. A test
// moves the fixture's pointer, posts a notice or changes a flag, then advances the manual clock;
// the manager answers by calling panels that only record what was asked, and the test reads their
// fields straight afterwards. Tests that need a manager build their own Fixture, so no dock, timer
// or setting carries over. In these coordinates y grows upwards, which puts a display's bar at the
// high values.
Q_DECLARE_METATYPE(PanelPoint)

namespace {

// A call changes the fields at once, with no animation to wait for. They are public because tests
// also set them, as with key, which no method here changes.
class RecordingDockPanel final : public EdgeDockPanelPort {
public:
    explicit RecordingDockPanel(EdgeDockKind kind)
        : m_kind(kind)
    {
    }
    bool isVisible() const override { return visible; }
    bool isKey() const override { return key; }
    PanelRect frame() const override { return m_frame; }
    bool ignoresMouseEvents() const override { return ignores; }
    void setIgnoresMouseEvents(bool on) override { ignores = on; }
    void slideIn(const PanelScreen &screen, int) override
    {
        visible = true;
        ++slideIns;
        m_frame = EdgeDockGeometry::revealedFrame(m_kind, screen);
    }
    void slideOut(bool animated) override
    {
        // Animated and immediate departures are counted apart, so a test can tell a slide-out from
        // a dock hidden at once.
        animated ? ++animatedOuts : ++immediateOuts;
        visible = false;
    }
    void setFrameNow(const PanelRect &frame) override { m_frame = frame; }
    void orderOutNow() override
    {
        // Counted together with an unanimated slideOut(): the tests accept either call for a dock
        // that must go at once.
        ++immediateOuts;
        visible = false;
    }
    void setExcludedFromCapture(bool on) override { excluded = on; }

    bool visible = false;
    bool key = false;
    // Starts click-through, so a test that finds false knows the manager changed it.
    bool ignores = true;
    bool excluded = false;
    int slideIns = 0;
    int animatedOuts = 0;
    int immediateOuts = 0;

private:
    EdgeDockKind m_kind;
    PanelRect m_frame;
};

// Two displays side by side: A (0..1440, 900 high, a 30-point bar on top), B to its right
// (1440..3360) only 600 high, so A's right edge is outer above y = 600.
std::vector<PanelScreen> twoDisplays()
{
    // The first rectangle of each pair is the whole display, the second what its bar leaves free:
    // 870 of A's 900, all of B's 600.
    return { PanelScreen { { 0, 0, 1440, 900 }, { 0, 0, 1440, 870 } },
        PanelScreen { { 1440, 0, 1920, 600 }, { 1440, 0, 1920, 600 } } };
}

// The ports capture this, so a Fixture must stay where it was built. The manager is declared last
// and so destroyed first, while the settings, bus and clock it was given still exist.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    EventBus bus;
    ManualClock clock;
    PanelPoint pointer;
    bool signedIn = true;
    bool modal = false;
    bool covered = false;
    std::map<EdgeDockKind, RecordingDockPanel *> panels;
    std::unique_ptr<EdgeDockManager> manager;

    Fixture()
    {
        settings = std::make_unique<Settings>(dir.filePath(u"settings.json"_s));
        EdgeDockManager::Ports ports;
        ports.makePanel = [this](EdgeDockKind kind) {
            auto panel = std::make_unique<RecordingDockPanel>(kind);
            // Ownership goes to the caller; this bare pointer is valid only as long as the manager
            // keeps the panel.
            panels[kind] = panel.get();
            return panel;
        };
        ports.pointer = [this] { return pointer; };
        ports.isSignedIn = [this] { return signedIn; };
        ports.hasModalWindow = [this] { return modal; };
        ports.coveredByWindow = [this](PanelPoint) { return covered; };
        // An index into the list given to setScreens(): display A while both are present.
        ports.targetScreen = [] { return std::optional<int>(0); };
        ports.settings = settings.get();
        ports.bus = &bus;
        ports.clock = &clock;
        manager = std::make_unique<EdgeDockManager>(std::move(ports));
        manager->setScreens(twoDisplays());
        manager->start();
    }
    void move(PanelPoint p)
    {
        // Set before the notice, so the pointer port gives the same point now and when a timer
        // fires later.
        pointer = p;
        manager->pointerMoved(p);
    }
    // The count() check keeps operator[] from adding a null entry for a panel not made yet.
    RecordingDockPanel *panel(EdgeDockKind kind) { return panels.count(kind) ? panels[kind] : nullptr; }
    bool shown(EdgeDockKind kind) { return panel(kind) && panel(kind)->visible; }
};

} // namespace

class EdgeDockManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void geometry()
    {
        const PanelScreen low { { 0, 0, 800, 200 }, { 0, 0, 800, 180 } };
        // The usable height is 180, yet the frame is 240 high: the minimum wins even on a display
        // lower than that.
        QCOMPARE(EdgeDockGeometry::revealedFrame(EdgeDockKind::todos, low), (PanelRect { 800 - 414, 0, 414, 240 }));
        const PanelScreen barred { { 0, 0, 1440, 900 }, { 0, 0, 1440, 870 } };
        QCOMPARE(EdgeDockGeometry::revealedFrame(EdgeDockKind::schedule, barred), (PanelRect { 0, 0, 374, 870 }));
        // The column keeps 10 points off the outer, top and bottom edges: x is 1440 - 10 - 340 =
        // 1090 and the height 870 - 20 = 850.
        QCOMPARE(EdgeDockGeometry::columnRect(EdgeDockKind::todos, { 1026, 0, 414, 870 }),
            (PanelRect { 1440 - 10 - 340, 10, 340, 850 }));
        // 10 - 20 would be negative; the height stops at 0.
        QCOMPARE(EdgeDockGeometry::columnRect(EdgeDockKind::schedule, { 0, 0, 374, 10 }).height, 0.0);
    }

    void outerEdge_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<PanelPoint>("point");
        QTest::addColumn<bool>("outer");
        // B ends at y = 600, so at 700 nothing lies to the right of A.
        QTest::newRow("right edge above the neighbour") << int(EdgeDockKind::todos) << PanelPoint { 1439, 700 } << true;
        QTest::newRow("right edge beside the neighbour") << int(EdgeDockKind::todos) << PanelPoint { 1439, 300 } << false;
        // 3 points off is already too far, while the left-edge row at x = 2 still counts.
        QTest::newRow("3 points from the edge") << int(EdgeDockKind::todos) << PanelPoint { 1437, 700 } << false;
        QTest::newRow("the menu bar strip") << int(EdgeDockKind::todos) << PanelPoint { 1439, 880 } << false;
        QTest::newRow("the lowest row of B") << int(EdgeDockKind::todos) << PanelPoint { 3359, 0 } << true;
        QTest::newRow("left edge of A") << int(EdgeDockKind::schedule) << PanelPoint { 0, 100 } << true;
        QTest::newRow("left edge of B is shared") << int(EdgeDockKind::schedule) << PanelPoint { 1441, 100 } << false;
        // x = 3360 is B's far edge itself; it must count as inside B, or screenContaining() would
        // find no display.
        QTest::newRow("B's last column") << int(EdgeDockKind::todos) << PanelPoint { 3360, 599.5 } << true;
        // 870 is the top of A's usable part and still counts; half a point higher is in the bar.
        QTest::newRow("A's left edge at its bar") << int(EdgeDockKind::schedule) << PanelPoint { 2, 870 } << true;
        QTest::newRow("A's left edge in its bar") << int(EdgeDockKind::schedule) << PanelPoint { 2, 870.5 } << false;
    }
    void outerEdge()
    {
        QFETCH(int, kind);
        QFETCH(PanelPoint, point);
        QFETCH(bool, outer);
        const auto screens = twoDisplays();
        const auto screen = EdgeDockGeometry::screenContaining(screens, point);
        QVERIFY(screen);
        QCOMPARE(EdgeDockGeometry::isOuterEdge(EdgeDockKind(kind), screens[size_t(*screen)], point, screens), outer);
        // The manager's pointer path agrees: a dwell there reveals the dock exactly at an outer edge.
        Fixture f;
        f.move(point);
        f.clock.advance(EdgeDockManager::dwellDelay);
        QCOMPARE(f.shown(EdgeDockKind(kind)), outer);
        QVERIFY(!f.shown(EdgeDockKind(kind) == EdgeDockKind::todos ? EdgeDockKind::schedule : EdgeDockKind::todos));
    }

    void dwellReveals()
    {
        Fixture f;
        f.move({ 1439, 700 });
        f.clock.advance(200ms);
        // Moving along the edge keeps the one timer.
        f.move({ 1439, 720 });
        // 200 + 50 ms is the whole dwell. A timer restarted by the second move would have run only
        // 50 ms at the next check, with the dock still hidden.
        QCOMPARE(f.manager->timersStarted(), 1);
        f.clock.advance(50ms);
        QVERIFY(f.shown(EdgeDockKind::todos));
        QVERIFY(!f.shown(EdgeDockKind::schedule));
        // Leaving the zone early reveals nothing.
        f.move({ 0, 100 });
        f.clock.advance(100ms);
        f.move({ 300, 100 });
        // The timer itself must go on leaving, not just find the pointer absent when it fires.
        QVERIFY(!f.manager->hasDwellTimer(EdgeDockKind::schedule));
        f.clock.advance(500ms);
        QVERIFY(!f.shown(EdgeDockKind::schedule));
    }

    void conditionsBlockThePointer_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("signed out") << false << false << false << false;
        QTest::newRow("modal window") << true << true << false << false;
        QTest::newRow("covered") << true << false << true << false;
        QTest::newRow("switched off") << true << false << false << true;
    }
    void conditionsBlockThePointer()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, modal);
        QFETCH(bool, covered);
        QFETCH(bool, switchedOff);
        Fixture f;
        f.signedIn = signedIn;
        f.modal = modal;
        f.covered = covered;
        // No settings notice is posted here, unlike in settingsDisplaysAndSignOut(); the stored
        // value alone has to block the dock.
        if (switchedOff)
            f.settings->setValue(SettingsKeys::edgeDockTodosEnabled, false);
        f.move({ 1439, 700 });
        f.clock.advance(300ms);
        QVERIFY(!f.shown(EdgeDockKind::todos));
        // A request still opens it, unless it is switched off.
        f.bus.post(EventNames::edgeDockRevealRequested, u"todos"_s);
        // The signed-out, modal and covered rows expect the dock here: those conditions hold back
        // only the pointer, the switch holds back both ways in.
        QCOMPARE(f.shown(EdgeDockKind::todos), !switchedOff);
        if (!switchedOff) {
            // The keyboard stays with the composer that asked.
            QVERIFY(!f.panel(EdgeDockKind::todos)->key);
            QVERIFY(!f.panel(EdgeDockKind::todos)->ignores);
        }
    }

    void concealAfterLeaving()
    {
        Fixture f;
        f.move({ 1439, 700 });
        f.clock.advance(250ms);
        QVERIFY(f.shown(EdgeDockKind::todos));
        // Into the column: it takes clicks.
        f.move({ 1300, 500 });
        QVERIFY(!f.panel(EdgeDockKind::todos)->ignores);
        // Within 16 points of the column: stays.
        f.move({ 1440 - 350 - 15, 500 });
        // x = 1075 is 15 points left of the column, which starts at 1090: near enough to stay
        // open, but outside it, so clicks pass through again.
        f.clock.advance(1000ms);
        QVERIFY(f.shown(EdgeDockKind::todos));
        QVERIFY(f.panel(EdgeDockKind::todos)->ignores);
        // Away: 0.35 s later it slides out, unless the pointer comes back first.
        f.move({ 600, 500 });
        f.clock.advance(300ms);
        // Coming back after 300 ms must cancel the timer; left running, it would fire 50 ms into
        // the next wait.
        f.move({ 1300, 500 });
        f.clock.advance(300ms);
        QVERIFY(f.shown(EdgeDockKind::todos));
        f.move({ 600, 500 });
        // The new departure gets the full delay: open at 349 ms, gone at 350.
        f.clock.advance(349ms);
        QVERIFY(f.shown(EdgeDockKind::todos));
        f.clock.advance(1ms);
        QVERIFY(!f.shown(EdgeDockKind::todos));
        QCOMPARE(f.panel(EdgeDockKind::todos)->animatedOuts, 1);
    }

    void aRequestedDockStaysUntilThePointerHasBeenIn()
    {
        Fixture f;
        f.bus.post(EventNames::edgeDockRevealRequested, u"schedule"_s);
        // Names no dock, so it opens nothing and leaves the shown one alone.
        f.bus.post(EventNames::edgeDockRevealRequested, u"calendar"_s);
        QVERIFY(f.shown(EdgeDockKind::schedule));
        QVERIFY(!f.shown(EdgeDockKind::todos));
        QVERIFY(f.manager->isHeldOpen(EdgeDockKind::schedule));
        // The pointer wanders elsewhere: the dock waits for the user.
        f.move({ 900, 400 });
        // Far beyond the 350 ms conceal delay, so a timer started by the move would have fired by
        // now.
        f.clock.advance(2000ms);
        QVERIFY(f.shown(EdgeDockKind::schedule));
        // In and out again: then it goes as a dock revealed at the edge does.
        f.move({ 100, 400 });
        // The hold ends on entering the dock, not on leaving it.
        QVERIFY(!f.manager->isHeldOpen(EdgeDockKind::schedule));
        f.move({ 900, 400 });
        f.clock.advance(350ms);
        QVERIFY(!f.shown(EdgeDockKind::schedule));
    }

    void aKeyDockStaysUntilItResigns()
    {
        Fixture f;
        f.move({ 1439, 700 });
        f.clock.advance(250ms);
        QVERIFY(f.shown(EdgeDockKind::todos));
        // A field in it is edited: the pointer may leave meanwhile.
        f.panel(EdgeDockKind::todos)->key = true;
        f.move({ 600, 500 });
        f.clock.advance(2000ms);
        QVERIFY(f.shown(EdgeDockKind::todos));
        f.panel(EdgeDockKind::todos)->key = false;
        // The recording panel reports nothing itself, so the test does, after clearing key so that
        // isKey() agrees. The pointer is already away and does not move again: this call has to
        // start the delay.
        f.manager->panelResignedKey(EdgeDockKind::todos);
        f.clock.advance(350ms);
        QVERIFY(!f.shown(EdgeDockKind::todos));
    }

    void settingsDisplaysAndSignOut()
    {
        Fixture f;
        f.bus.post(EventNames::edgeDockRevealRequested, u"todos"_s);
        f.bus.post(EventNames::edgeDockRevealRequested, u"schedule"_s);
        // Absent keys change nothing; a switched-off dock slides out.
        f.bus.post(EventNames::edgeDockSettingsChanged);
        QVERIFY(f.shown(EdgeDockKind::todos) && f.shown(EdgeDockKind::schedule));
        f.settings->setValue(SettingsKeys::edgeDockTodosEnabled, false);
        f.bus.post(EventNames::edgeDockSettingsChanged);
        QVERIFY(!f.shown(EdgeDockKind::todos));
        QCOMPARE(f.panel(EdgeDockKind::todos)->animatedOuts, 1);
        // The privacy setting reaches every panel made so far.
        f.settings->setValue(SettingsKeys::hideFromScreenShare, true);
        f.manager->applyScreenSharePrivacy();
        // The to-do dock is hidden by now, but its panel still exists and gets the setting too.
        QVERIFY(f.panel(EdgeDockKind::todos)->excluded && f.panel(EdgeDockKind::schedule)->excluded);
        // Display A goes away: the schedule dock on it leaves at once.
        f.manager->setScreens({ twoDisplays()[1] });
        QVERIFY(!f.shown(EdgeDockKind::schedule));
        QCOMPARE(f.panel(EdgeDockKind::schedule)->immediateOuts, 1);
        // Sign-out hides at once; later the dock reveals again.
        f.manager->setScreens(twoDisplays());
        f.settings->setValue(SettingsKeys::edgeDockTodosEnabled, true);
        f.bus.post(EventNames::edgeDockRevealRequested, u"todos"_s);
        f.manager->stop();
        QVERIFY(!f.shown(EdgeDockKind::todos));
        // The to-do dock was already hidden when display A went away, so that change added nothing
        // and the one count comes from stop().
        QCOMPARE(f.panel(EdgeDockKind::todos)->immediateOuts, 1);
        // No start() follows stop(): with isSignedIn still true, resting at the edge is enough.
        f.move({ 1439, 700 });
        f.clock.advance(250ms);
        QVERIFY(f.shown(EdgeDockKind::todos));
    }
};

QTEST_GUILESS_MAIN(EdgeDockManagerTest)
#include "edgedockmanagertest.moc"
