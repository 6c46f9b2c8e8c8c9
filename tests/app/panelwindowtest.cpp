// test-env: display
// test-timeout: 180
// The panel's window on a display, opened as the hot key opens it: its height follows the
// history and clipboard screens, closing them gives the composer the keyboard back, and without
// a compositor only the card is drawn (a test-owned _NET_WM_CM_S0 stands in for a compositor).
#include "app/AppDelegate.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/PrivateKeyring.h"
#include "platform/x11/X11WindowShape.h"
#include "support/AccountTestFixture.h"
#include "support/QuickItems.h"

#include <QCoroTask>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QRegion>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <xcb/xcb.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace PanelWindowTesting {

/// Another X client that claims the compositing manager's selection while it lives.
class FakeCompositor {
public:
    FakeCompositor()
        : m_connection(xcb_connect(nullptr, &m_screen))
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screen; ++i)
            xcb_screen_next(&screens);
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_screen);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        m_selection = atom ? atom->atom : XCB_NONE;
        std::free(atom);
        xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~FakeCompositor() { xcb_disconnect(m_connection); } // the selection goes with the window
    FakeCompositor(const FakeCompositor &) = delete;
    FakeCompositor &operator=(const FakeCompositor &) = delete;

    [[nodiscard]] bool owns()
    {
        xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
        const bool mine = reply && reply->owner == m_window;
        std::free(reply);
        return mine;
    }

private:
    int m_screen = 0;
    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = XCB_NONE;
};

QRegion regionOf(const QList<QRect> &rects)
{
    QRegion region;
    for (const QRect &rect : rects)
        region += rect;
    return region;
}

} // namespace PanelWindowTesting

class PanelWindowTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    AccountTestFixture m_account;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<AppDelegate> m_delegate;

    SpotlightPanel *panel() const { return m_delegate->panel(); }
    /// Opens the panel as the primary hot key does and waits until it is on screen with its
    /// field focused.
    void openPanel()
    {
        if (!m_delegate->isPanelVisible())
            m_delegate->togglePanel(false);
        QVERIFY(QTest::qWaitForWindowExposed(panel(), 5000));
        QTRY_VERIFY(composerField() && composerField()->hasActiveFocus());
        // Opening fresh ends the last conversation on the next turn, which closes any open screen.
        QCoreApplication::sendPostedEvents();
        QCoro::waitFor(m_delegate->viewModel()->waitForEndOfConversation());
    }
    /// The composer's field (the history and clipboard screens have search fields of the same name).
    QQuickItem *composerField() const
    {
        for (QQuickItem *field : QuickTesting::itemsNamed(m_delegate->panelView(), u"searchField"_s)) {
            bool inScreen = false;
            for (QQuickItem *up = field; up && !inScreen; up = up->parentItem())
                inScreen = up->objectName() == u"clipboardSection"_s || up->objectName() == u"historySection"_s;
            if (!inScreen)
                return field;
        }
        return nullptr;
    }

    /// Types `text` (letters and "/") into the window as key presses.
    static void typeInto(QWindow *window, const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }
    /// The search field of the open screen named `section` ("clipboardSection", "historySection").
    QQuickItem *screenField(const QString &section) const
    {
        for (QQuickItem *field : QuickTesting::itemsNamed(m_delegate->panelView(), u"searchField"_s)) {
            for (QQuickItem *up = field; up; up = up->parentItem()) {
                if (up->objectName() == section)
                    return field;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        // A user past the first run: no onboarding window takes the focus from the panel.
        Settings::shared().setValue(SettingsKeys::hasCompletedOnboarding, true);
        Settings::shared().setValue(SettingsKeys::hasSeenPermissionSetup, true);
        QVERIFY(m_account.start());
        m_account.signIn(3600);
        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = m_account.auth.get();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_delegate = std::make_unique<AppDelegate>(*m_engine, services);
        m_delegate->applicationDidFinishLaunching();
        QVERIFY(m_delegate->panel());
    }
    void cleanupTestCase()
    {
        m_delegate.reset();
        m_engine.reset();
        m_account.stop();
    }
    void cleanup()
    {
        SpotlightViewModel *model = m_delegate->viewModel();
        model->setShowingHistory(false);
        model->setProperty("showingClipboard", false);
        if (m_delegate->isPanelVisible())
            panel()->hide();
    }

    void screensGrowTheWindow_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::newRow("history") << u"showingHistory"_s;
        QTest::newRow("clipboard history") << u"showingClipboard"_s;
    }
    void screensGrowTheWindow()
    {
        QFETCH(QString, flag);
        openPanel();
        const int compact = panel()->height();
        QCOMPARE(compact, 146);
        // Both screens are 360 high under the bar and its hairline.
        QVERIFY(m_delegate->viewModel()->setProperty(flag.toLatin1().constData(), true));
        QTRY_COMPARE(panel()->height(), compact + 1 + 360);
        QVERIFY(m_delegate->viewModel()->setProperty(flag.toLatin1().constData(), false));
        QTRY_COMPARE(panel()->height(), compact);
    }

    void closingAScreenFocusesTheComposer_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("takesKeyboard");
        QTest::newRow("history") << u"showingHistory"_s << false;
        QTest::newRow("clipboard history") << u"showingClipboard"_s << true;
    }
    void closingAScreenFocusesTheComposer()
    {
        QFETCH(QString, flag);
        QFETCH(bool, takesKeyboard);
        openPanel();
        const int compact = panel()->height();
        QVERIFY(m_delegate->viewModel()->setProperty(flag.toLatin1().constData(), true));
        QTRY_COMPARE(panel()->height(), compact + 1 + 360);
        QQuickItem *close = nullptr;
        QTRY_VERIFY((close = QuickTesting::itemsNamed(m_delegate->panelView(), u"closeButton"_s,
                         QuickTesting::Visibility::VisibleOnly)
                              .value(0)));
        // The clipboard screen's own search field has the keyboard while it is open.
        if (takesKeyboard)
            QTRY_VERIFY(!composerField()->hasActiveFocus());
        QTRY_VERIFY(close->width() > 0 && close->height() > 0);
        const QPointF centre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2));
        QTest::mouseClick(panel(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(!m_delegate->viewModel()->property(flag.toLatin1().constData()).toBool());
        QTRY_VERIFY(composerField()->hasActiveFocus());
    }

    // "/clipboard" picked with Return opens the screen with the keyboard in its own search field, so
    // what is typed next searches the copies and Escape closes the screen, not the panel.
    void theClipboardCommandHandsTheScreenTheKeyboard()
    {
        openPanel();
        typeInto(panel(), "/clipboard");
        QTRY_COMPARE(m_delegate->viewModel()->query(), u"/clipboard"_s);
        QTest::keyClick(panel(), Qt::Key_Return);
        QTRY_VERIFY(m_delegate->viewModel()->property("showingClipboard").toBool());
        QQuickItem *search = nullptr;
        QTRY_VERIFY((search = screenField(u"clipboardSection"_s)) && search->hasActiveFocus());
        typeInto(panel(), "abc");
        QTRY_COMPARE(search->property("text").toString(), u"abc"_s);
        QCOMPARE(m_delegate->viewModel()->query(), QString());
        QTest::keyClick(panel(), Qt::Key_Escape);
        QTRY_VERIFY(!m_delegate->viewModel()->property("showingClipboard").toBool());
        QTRY_VERIFY(composerField()->hasActiveFocus());
        QVERIFY(m_delegate->isPanelVisible());
    }

    void onlyTheCardIsDrawnWithoutACompositor()
    {
        using PanelWindowTesting::regionOf;
        openPanel();
        const double ratio = panel()->devicePixelRatio();
        const QRect card = panel()->cardArea();
        const QRect cardPixels(QPoint(qRound(card.x() * ratio), qRound(card.y() * ratio)),
            QSize(qRound(card.width() * ratio), qRound(card.height() * ratio)));
        const auto drawnArea = [this] { return regionOf(X11WindowShape::bounding(panel())); };
        QVERIFY(!X11CompositorWatcher::shared().isActive());
        QVERIFY(X11WindowShape::isBoundingShaped(panel()));
        QTRY_COMPARE(drawnArea().boundingRect(), cardPixels);
        QVERIFY(drawnArea().contains(cardPixels.center()));
        QVERIFY(!drawnArea().contains(QPoint(2, 2))); // the margin
        QVERIFY(!drawnArea().contains(cardPixels.topLeft())); // the rounded corner

        {
            // A compositor draws the margin see-through: the whole window is drawn again.
            PanelWindowTesting::FakeCompositor compositor;
            QVERIFY(compositor.owns());
            QTRY_VERIFY(X11CompositorWatcher::shared().isActive());
            QTRY_VERIFY(!X11WindowShape::isBoundingShaped(panel()));
            QCOMPARE(drawnArea().boundingRect(), QRect(QPoint(0, 0), panel()->size() * ratio));
        }
        // It goes: only the card again, and the card follows the window's size.
        QTRY_VERIFY(!X11CompositorWatcher::shared().isActive());
        QTRY_VERIFY(X11WindowShape::isBoundingShaped(panel()));
        QCOMPARE(drawnArea().boundingRect(), cardPixels);
        QVERIFY(m_delegate->viewModel()->setProperty("showingHistory", true));
        QTRY_VERIFY(panel()->cardArea().height() > card.height() + 300);
        QTRY_COMPARE(drawnArea().boundingRect().height(), qRound(panel()->cardArea().height() * ratio));
    }
};

QTEST_MAIN(PanelWindowTest)
#include "panelwindowtest.moc"
