// test-env: bare-display
// The main panel window on a real X display: the show sequence, the delayed hide and its
// generation rule, hides by outside click and by losing the keyboard, and its EWMH hints.
#include "panel/ui/SpotlightPanel.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/x11/PanelWindowHints.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// Presses and releases the left button at a point of the root window, as another client would.
void clickOnDisplay(QPoint at)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    QVERIFY(c && !xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    // A round trip: the server has handled the input when it answers.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

/// Whether another client can grab the keyboard now (nobody holds it); the grab is let go at once.
/// A window of another program (an X connection of its own) that takes the keyboard while it lives.
class OtherProgramWindow {
public:
    OtherProgramWindow()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 10, 10, 200, 200, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }
    ~OtherProgramWindow()
    {
        if (m_window)
            xcb_destroy_window(m_c, m_window);
        xcb_disconnect(m_c);
    }
    OtherProgramWindow(const OtherProgramWindow &) = delete;
    OtherProgramWindow &operator=(const OtherProgramWindow &) = delete;

    /// Takes the X input focus, once the window is viewable.
    bool takeKeyboard()
    {
        return QTest::qWaitFor([this] {
            xcb_get_window_attributes_reply_t *attributes
                = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, m_window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (viewable) {
                xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, m_window, XCB_CURRENT_TIME);
                xcb_flush(m_c);
            }
            return viewable;
        });
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_window = 0;
};

bool keyboardIsFree()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return free;
}

} // namespace

class SpotlightPanelTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ManualClock m_clock;
    std::unique_ptr<SpotlightPanel> m_panel;
    QStringList m_posted;
    QMetaObject::Connection m_recorder;

    void waitUntilShown() { QVERIFY(QTest::qWaitForWindowExposed(m_panel.get())); }

Q_SIGNALS:
    /// The panel window received a mouse press.
    void panelPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_panel.get() && event->type() == QEvent::MouseButtonPress)
            Q_EMIT panelPressed();
        return QObject::eventFilter(watched, event);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
        Settings::shared().setValue(SettingsKeys::searchBarSize, u"huge"_s);
        QVERIFY(!SpotlightPanel::current());
    }

    void init()
    {
        m_panel = std::make_unique<SpotlightPanel>(m_clock);
        m_posted.clear();
        m_recorder = connect(
            &EventBus::shared(), &EventBus::posted, this, [this](const QString &name, const QVariant &object) {
                if (object.value<QObject *>() == m_panel.get())
                    m_posted.append(name.mid(QStringLiteral("pravel.").size()));
            });
    }

    void cleanup()
    {
        disconnect(m_recorder);
        m_panel.reset();
    }

    void isCreatedHiddenAtTheBarWidth()
    {
        QCOMPARE(SpotlightPanel::current(), m_panel.get());
        QVERIFY(!m_panel->isVisible());
        QCOMPARE(m_panel->size(), QSize(956, 146));
        QVERIFY(m_panel->flags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(m_panel->flags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void showsOnceWithBothNotifications()
    {
        m_panel->show();
        QCOMPARE(m_posted, (QStringList { u"panelWillShow"_s, u"panelDidShow"_s }));
        QVERIFY(m_panel->isVisible());
        QVERIFY(m_panel->hasOutsideClickMonitor());
        waitUntilShown();

        m_panel->show();
        QCOMPARE(m_posted.size(), 2);
        QCOMPARE(m_panel->dismissGeneration(), 0);
    }

    void marksItselfStickyAboveAndOutOfTheTaskbar()
    {
        m_panel->show();
        waitUntilShown();
        const QStringList state = PanelWindowHints::netWmState(m_panel.get());
        for (const char *atom :
            { "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE" })
            QVERIFY2(state.contains(QLatin1String(atom)), atom);
        QCOMPARE(PanelWindowHints::desktop(m_panel.get()), std::optional<quint32>(0xFFFFFFFF));
    }

    void hidesAfterTheDelay()
    {
        m_panel->show();
        int completions = 0;
        m_panel->dismiss([&] { ++completions; });
        QVERIFY(m_panel->isDismissing());
        m_clock.advance(139ms);
        QVERIFY(m_panel->isVisible());
        QVERIFY(m_panel->hasOutsideClickMonitor());
        QCOMPARE(completions, 0);
        m_clock.advance(1ms);
        QVERIFY(!m_panel->isVisible());
        QVERIFY(!m_panel->isDismissing());
        QVERIFY(!m_panel->hasOutsideClickMonitor());
        QCOMPARE(completions, 1);
        QCOMPARE(
            m_posted, (QStringList { u"panelWillShow"_s, u"panelDidShow"_s, u"panelWillHide"_s, u"panelDidHide"_s }));
    }

    void showDuringAPendingHideCancelsIt()
    {
        m_panel->show();
        m_posted.clear();
        int completions = 0;
        m_panel->dismiss([&] { ++completions; });
        m_clock.advance(50ms);
        m_panel->show();
        QCOMPARE(m_posted, (QStringList { u"panelWillHide"_s, u"panelDismissCancelled"_s }));
        QVERIFY(!m_panel->isDismissing());
        QVERIFY(m_panel->hasOutsideClickMonitor());
        m_clock.advance(1s);
        QVERIFY(m_panel->isVisible());
        QCOMPARE(completions, 0);
        QCOMPARE(m_posted.size(), 2);
        QCOMPARE(m_panel->dismissGeneration(), 2);
    }

    void onlyTheLatestHideOrdersOut()
    {
        m_panel->show();
        m_posted.clear();
        int first = 0;
        int second = 0;
        m_panel->dismiss([&] { ++first; });
        m_clock.advance(50ms);
        m_panel->show();
        m_clock.advance(50ms);
        m_panel->dismiss([&] { ++second; });
        m_clock.advance(90ms); // 140 ms after the first hide: stale
        QVERIFY(m_panel->isVisible());
        m_clock.advance(50ms); // 140 ms after the second
        QVERIFY(!m_panel->isVisible());
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        QCOMPARE(m_posted.count(u"panelDidHide"_s), 1);
    }

    void aSecondDismissCompletesAtOnce()
    {
        m_panel->show();
        int first = 0;
        int second = 0;
        m_panel->dismiss([&] { ++first; });
        m_clock.advance(100ms);
        m_panel->dismiss([&] { ++second; });
        QCOMPARE(second, 1);
        QCOMPARE(first, 0);
        m_clock.advance(40ms); // the pending hide keeps its own timing
        QVERIFY(!m_panel->isVisible());
        QCOMPARE(first, 1);
        QCOMPARE(m_posted.count(u"panelWillHide"_s), 1);
    }

    void dismissingAHiddenPanelCompletesAtOnce()
    {
        int completions = 0;
        m_panel->dismiss([&] { ++completions; });
        QCOMPARE(completions, 1);
        QVERIFY(m_posted.isEmpty());
        QCOMPARE(m_clock.pendingSleepers(), 0);
    }

    void orderingOutDirectlyLeavesNoMonitor()
    {
        m_panel->show();
        static_cast<QWindow *>(m_panel.get())->hide();
        QVERIFY(!m_panel->hasOutsideClickMonitor());
        QCOMPARE(m_posted.size(), 2);
        QVERIFY(!m_panel->isDismissing());
        // A hide already pending still completes when someone else orders the panel out.
        m_panel->show();
        waitUntilShown();
        m_panel->dismiss();
        static_cast<QWindow *>(m_panel.get())->hide();
        m_clock.advance(140ms);
        QCOMPARE(m_posted.count(u"panelDidHide"_s), 1);
    }

    void aClickElsewhereHidesUnlessPinned()
    {
        m_panel->setGeometry(400, 400, 956, 146);
        m_panel->show();
        waitUntilShown();
        QVERIFY(m_panel->hasOutsideClickMonitor());

        m_panel->setPinned(true);
        clickOnDisplay({ 5, 5 });
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!m_panel->isDismissing());
        QVERIFY(m_panel->hasOutsideClickMonitor());

        m_panel->setPinned(false);
        clickOnDisplay({ 600, 450 }); // on the panel itself
        clickOnDisplay({ 5, 5 });
        QTRY_VERIFY(m_panel->isDismissing());
        m_clock.advance(140ms);
        QVERIFY(!m_panel->isVisible());
    }

    // The window is 956 × 146 at (400, 400); the card is that less 48 on every edge.
    void aPressInTheMarginIsOutside_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("hides");
        QTest::newRow("top-left margin") << QPoint(420, 420) << true;
        QTest::newRow("bottom margin") << QPoint(800, 540) << true;
        QTest::newRow("right margin") << QPoint(1340, 470) << true;
        QTest::newRow("on the card") << QPoint(800, 470) << false;
        // Its top edge where the rounded corner begins (without a compositor the corner itself is
        // not drawn, so it takes nothing).
        QTest::newRow("the card's top edge by its corner") << QPoint(474, 448) << false;
    }
    void aPressInTheMarginIsOutside()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, hides);
        m_panel->setGeometry(400, 400, 956, 146);
        m_panel->show();
        waitUntilShown();
        QCOMPARE(m_panel->cardArea(), QRect(48, 48, 860, 50));
        QVERIFY(m_panel->hasOutsideClickMonitor());

        // The margin lets the press through to what lies below (here the root window).
        QSignalSpy presses(this, &SpotlightPanelTest::panelPressed);
        m_panel->installEventFilter(this);
        clickOnDisplay(at);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (hides)
            QTRY_VERIFY(m_panel->isDismissing());
        else
            QTRY_COMPARE(presses.count(), 1); // the card takes it
        QCOMPARE(m_panel->isDismissing(), hides);
        QCOMPARE(presses.count(), hides ? 0 : 1);
        m_panel->removeEventFilter(this);
    }

    void followsDragsAndResizesOnTheScreen()
    {
        // The display is 1920 × 1080 with nothing reserved; the inner rectangle is the bar.
        m_panel->setGeometry(400, 400, 956, 146);
        m_panel->followPointer({ 520, 490 }, { 500, 500 }, { 400, 400 });
        QCOMPARE(m_panel->position(), QPoint(420, 390));
        m_panel->followPointer({ -2000, 500 }, { 500, 500 }, { 400, 400 });
        QCOMPARE(m_panel->position(), QPoint(-48, 400));
        m_panel->followPointer({ 500, 5000 }, { 500, 500 }, { 400, 400 });
        QCOMPARE(m_panel->position(), QPoint(400, 1080 - 98)); // the bar's bottom on the screen's

        m_panel->setGeometry(400, 400, 956, 146);
        m_panel->resizeFollowing({ 600, 600 }, { 500, 500 }, QRectF(400, 400, 956, 146), false);
        QCOMPARE(m_panel->geometry(), QRect(400, 400, 1056, 246));
        m_panel->resizeFollowing({ -1000, 0 }, { 500, 500 }, QRectF(400, 400, 956, 146), true);
        QCOMPARE(m_panel->geometry(), QRect(400, 400, 300, 400));

        m_panel->setGeometry(400, 400, 600, 500);
        m_panel->applyCompactHeight(300);
        QCOMPARE(m_panel->geometry(), QRect(222, 400, 956, 300)); // centre 700 and top edge kept

        QSignalSpy moved(&EventBus::shared(), &EventBus::posted);
        SpotlightPanel::postMoved();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toString(), u"pravel.spotlightPanelMoved"_s);
        QVERIFY(!moved.at(0).at(1).isValid());
    }

    void losingTheKeyboardHidesUnlessAllowed()
    {
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
        QWindow other;
        other.setGeometry(10, 10, 200, 200);

        m_panel->setAllowsResignKeyWithoutDismiss(true);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!m_panel->isDismissing());

        // Another of the program's windows taking the keyboard leaves the panel on screen.
        m_panel->setAllowsResignKeyWithoutDismiss(false);
        m_panel->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::qWait(100);
        QVERIFY(!m_panel->isDismissing());

        // Another program taking it puts the panel away.
        m_panel->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
        OtherProgramWindow elsewhere;
        QVERIFY(elsewhere.takeKeyboard());
        QTRY_VERIFY(m_panel->isDismissing());
    }

    void aFocusLossReportedWhileThePanelHasTheKeyboardIsStale()
    {
        // Qt reports the loss of the last hide late; by then the panel was shown again and has the keyboard.
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
        QTRY_VERIFY(PanelWindowHints::hasKeyboard(m_panel.get()));
        QFocusEvent lateLoss(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(m_panel.get(), &lateLoss);
        QTest::qWait(50);
        QVERIFY(!m_panel->isDismissing());
        QVERIFY(m_panel->isVisible());
    }

    void theShowHoldsTheKeyboardOnlyUntilThePanelHasIt()
    {
        QVERIFY(keyboardIsFree());
        m_panel->show();
        // Held from the show; let go once the panel has the X focus, well inside the bound.
        QVERIFY(!keyboardIsFree() || PanelWindowHints::hasKeyboard(m_panel.get()));
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
        QTRY_VERIFY_WITH_TIMEOUT(keyboardIsFree(), 1000);

        // A hide lets go at once, also before the panel got the keyboard.
        m_panel->hide();
        m_panel->show();
        QVERIFY(!keyboardIsFree() || PanelWindowHints::hasKeyboard(m_panel.get()));
        m_panel->hide();
        QVERIFY(keyboardIsFree());
    }
};

QTEST_MAIN(SpotlightPanelTest)
#include "spotlightpaneltest.moc"
