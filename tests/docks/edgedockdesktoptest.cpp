// The edge docks through the application's own wiring on a display, signed in: XTest relative
// motion (the docks read raw motion, which warping the pointer never makes) rests the pointer at
// the outer right and left edges and takes it away again; a request opens a dock and leaves the
// keyboard where it was; sign-out stops both at once, and after the next sign-in the edge reveals again.
// test-env: display
// test-timeout: 180
#include "app/AppDelegate.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ConversationTestSupport.h"
#include "docks/EdgeDockGeometry.h"
#include "docks/EdgeDockManager.h"
#include "docks/ui/EdgeDockPanel.h"
#include "platform/PrivateKeyring.h"
#include "platform/x11/X11WindowShape.h"
#include "support/AccountTestFixture.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace Qt::StringLiterals;

namespace {

/// Pointer motion through XTest on a connection of its own.
class RelativePointer {
public:
    RelativePointer()
        : m_c(xcb_connect(nullptr, nullptr))
    {
    }
    ~RelativePointer() { xcb_disconnect(m_c); }
    [[nodiscard]] bool ok() const { return !xcb_connection_has_error(m_c); }
    /// Moves by (dx, dy) as a mouse would (the server clamps at the screen's edges).
    void moveBy(int dx, int dy)
    {
        // Small steps, as a hand's, each with its raw motion event.
        const int steps = 8;
        for (int i = 0; i < steps; ++i)
            xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, qint16(dx / steps),
                qint16(dy / steps), 0);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        QTest::qWait(30);
    }
    /// Puts the pointer at a point without raw motion (a warp).
    void warp(QPoint at)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        xcb_warp_pointer(m_c, XCB_NONE, root, 0, 0, 0, 0, qint16(at.x()), qint16(at.y()));
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    xcb_connection_t *m_c;
};

bool shown(EdgeDockManager &manager, EdgeDockKind kind)
{
    EdgeDockPanelPort *panel = manager.panel(kind);
    return panel && panel->isVisible();
}

} // namespace

class EdgeDockDesktopTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs the X display of the test session");
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void edgeDwellRequestAndSignOut()
    {
        AccountTestFixture account;
        QVERIFY(account.start());
        const auto stop = qScopeGuard([&] { account.stop(); });
        account.signIn(3600);
        ConversationTestSupport::StoreOnFile conversations(systemClock());
        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = account.auth.get();
        services.conversations = &conversations.store;
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        delegate.applicationDidFinishLaunching();
        EdgeDockManager *manager = EdgeDockManager::shared();
        QVERIFY2(manager, "the docks did not start on this display");
        RelativePointer pointer;
        QVERIFY(pointer.ok());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        pointer.warp(screen.center());
        QTest::qWait(200);

        // Rest at the right edge: the to-do dock slides in.
        pointer.moveBy(4000, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown(*manager, EdgeDockKind::todos), 3000);
        QVERIFY(!shown(*manager, EdgeDockKind::schedule));
        // Into its column: it takes clicks there.
        pointer.moveBy(-120, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!manager->panel(EdgeDockKind::todos)->ignoresMouseEvents(), 2000);
        // Away: it slides out.
        pointer.moveBy(-700, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(*manager, EdgeDockKind::todos), 3000);

        // A touch of the left edge shorter than the dwell reveals nothing.
        pointer.moveBy(-4000, 0);
        pointer.moveBy(400, 0);
        QTest::qWait(700);
        QVERIFY(!shown(*manager, EdgeDockKind::schedule));
        // Resting there does.
        pointer.moveBy(-4000, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown(*manager, EdgeDockKind::schedule), 3000);
        pointer.moveBy(900, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(*manager, EdgeDockKind::schedule), 3000);

        // A request opens the dock wherever the pointer is, the keyboard left where it was, and the
        // dock stays however far the pointer goes until the pointer has been in it.
        EventBus::shared().post(EventNames::edgeDockRevealRequested, u"todos"_s);
        QTRY_VERIFY_WITH_TIMEOUT(shown(*manager, EdgeDockKind::todos), 3000);
        auto *todos = dynamic_cast<EdgeDockPanel *>(manager->panel(EdgeDockKind::todos));
        QVERIFY(todos);
        QVERIFY(!todos->ignoresMouseEvents());
        QTest::qWait(300);
        QVERIFY(!todos->isKey());
        // Without a compositor only its card is drawn, not the transparent rest of its window.
        {
            const double ratio = todos->devicePixelRatio();
            const PanelRect column = EdgeDockGeometry::columnRect(
                EdgeDockKind::todos, { 0, 0, double(todos->width()), double(todos->height()) });
            const QRect card(qRound(column.x * ratio), qRound(column.y * ratio), qRound(column.width * ratio),
                qRound(column.height * ratio));
            QVERIFY(!X11CompositorWatcher::shared().isActive());
            QTRY_VERIFY(X11WindowShape::isBoundingShaped(todos));
            QRect drawn;
            for (const QRect &r : X11WindowShape::bounding(todos))
                drawn = drawn.united(r);
            QCOMPARE(drawn, card);
        }
        pointer.moveBy(-500, 0);
        QTest::qWait(700);
        QVERIFY(shown(*manager, EdgeDockKind::todos));
        // Both open, then sign-out: both go at once.
        pointer.moveBy(-4000, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown(*manager, EdgeDockKind::schedule), 3000);
        account.auth->signOut();
        EventBus::shared().post(EventNames::accessRevoked);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(*manager, EdgeDockKind::todos) && !shown(*manager, EdgeDockKind::schedule), 3000);
        // Signed out, the edge reveals nothing; signed in again, it does.
        pointer.moveBy(600, 0);
        pointer.moveBy(-4000, 0);
        QTest::qWait(700);
        QVERIFY(!shown(*manager, EdgeDockKind::schedule));
        account.signIn(3600);
        pointer.moveBy(600, 0);
        pointer.moveBy(-4000, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shown(*manager, EdgeDockKind::schedule), 3000);

        // Switched off in the settings: the shown dock slides out and the edge stays quiet.
        Settings::shared().setValue(SettingsKeys::edgeDockScheduleEnabled, false);
        EventBus::shared().post(EventNames::edgeDockSettingsChanged);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(*manager, EdgeDockKind::schedule), 3000);
        pointer.moveBy(600, 0);
        pointer.moveBy(-4000, 0);
        QTest::qWait(700);
        QVERIFY(!shown(*manager, EdgeDockKind::schedule));
        Settings::shared().setValue(SettingsKeys::edgeDockScheduleEnabled, true);
    }
};

QTEST_MAIN(EdgeDockDesktopTest)
#include "edgedockdesktoptest.moc"
