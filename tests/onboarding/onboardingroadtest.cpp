// The onboarding on the display, as a new user meets it: a start with a fresh sign-in opens it, a
// real press of the main hot key turns the welcome card green, and the last step's prompt reaches
// the panel's field.
// test-env: display
// test-timeout: 180
#include "app/AppDelegate.h"
#include "app/HotkeyManager.h"
#include "app/ShellTestSupport.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "onboarding/LiveShortcutTry.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/ui/FirstRunWindow.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/PrivateKeyring.h"
#include "platform/keys/X11KeyGrabber.h"
#include "support/AccountTestFixture.h"

#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Walks one user through the whole first run with real parts: key presses on the X display, a live
// hot key manager and a local account. The steps build on one another, so it is a single test, and
// the account is started once for the class.
class OnboardingRoadTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    AccountTestFixture m_account;

private Q_SLOTS:
    void initTestCase()
    {
        // Has to be set before the first Qt Quick window exists, as the backend is chosen then.
        // The software one draws without a GPU.
        qputenv("QT_QUICK_BACKEND", "software");
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        QVERIFY(m_account.start());
    }
    void cleanupTestCase() { m_account.stop(); }

    void aNewUserTriesTheHotKeyAndFinishesWithAPrompt()
    {
        // Grabber, manager, engine and delegate are declared in the order they depend on one
        // another. Leaving the function destroys them in reverse, so the delegate never outlives
        // what it uses.
        X11KeyGrabber grabber;
        if (!grabber.isAvailable())
            QSKIP("No X display for global hot keys.");
        HotkeyManager hotkeys(&grabber, Settings::shared());
        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = m_account.auth.get();
        services.hotkeys = &hotkeys;
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        delegate.applicationDidFinishLaunching();
        // Nobody is signed in yet, so the launch alone must not open the onboarding.
        QVERIFY(!delegate.onboardingWindow());
        // Signing in continues with the first-run rule: the onboarding opens.
        m_account.signIn(3600);
        QTRY_VERIFY(delegate.onboardingWindow());
        QQuickWindow *window = delegate.onboardingWindow()->window();
        // Continues only once the window is really on the display; the key press that follows is
        // about a card the user can see.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *view = qobject_cast<OnboardingView *>(window->property("model").value<QObject *>());
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->shortcutTry()->keycaps(), (QStringList { u"Ctrl"_s, u"Space"_s }));
        QVERIFY(!view->shortcutTry()->opened());

        ShellTesting::Keyboard keyboard;
        QVERIFY(keyboard.ok());
        SpotlightPanel *panel = delegate.panel();
        // The callback waits up to 5000 ms for the panel to show. Its result is dropped on
        // purpose, since the check after it decides.
        keyboard.pressPrimaryHotkey([panel] { (void)QTest::qWaitFor([panel] { return panel->isVisible(); }, 5000); });
        QTRY_VERIFY(view->shortcutTry()->opened());
        // The same keys close it again; the card stays green.
        keyboard.pressPrimaryHotkey([panel] { (void)QTest::qWaitFor([panel] { return !panel->isVisible(); }, 5000); });
        QTRY_VERIFY(!panel->isVisible());
        // opened() records that the try succeeded, not whether the panel is up now.
        QVERIFY(view->shortcutTry()->opened());

        // Three calls lead from step 0 to step 3. The task is toggled on step 1 and none of the
        // steps insists on an input.
        view->advance();
        view->toggleJob(u"replyWithContext"_s);
        view->advance();
        view->advance();
        QCOMPARE(view->step(), 3);
        QCOMPARE(view->primaryLabel(), u"Try in Quorvel"_s);
        // Sends a text that is neither the task's own prompt nor the general one, so finding it in
        // the field proves that this very text was passed on.
        view->runPrompt(u"What are the action items here?"_s);
        QVERIFY(!delegate.onboardingWindow());
        QTRY_VERIFY(panel->isVisible());
        QTRY_COMPARE(delegate.viewModel()->query(), u"What are the action items here?"_s);
        QVERIFY(Settings::shared().value(SettingsKeys::hasCompletedOnboarding));
    }
};

QTEST_MAIN(OnboardingRoadTest)
#include "onboardingroadtest.moc"
