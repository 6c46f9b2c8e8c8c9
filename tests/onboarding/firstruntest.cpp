// The shell's first-run rules with a real account against a local backend: which window follows a
// sign-in, how the onboarding ends, the one-time permission window and its continuation, and the
// alerts that answer the two screen-permission events.
// test-timeout: 240
#include "app/AppDelegate.h"

#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/SpotlightViewModel.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionSetupView.h"
#include "onboarding/ui/FirstRunWindow.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Runs the launch path of AppDelegate in process and judges it from outside: by the windows the
// delegate hands out, the flags in Settings and the actions logged in m_opened. A test first
// stores its flags and permissions, then calls start(), because the delegate decides on launch
// which window to show. A second start() within a test plays a relaunch: settings, session,
// conversations and permissions stay, while the engine and the delegate are new.
class FirstRunTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    AccountTestFixture m_account;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Built with a reference to *m_engine, so it has to go first. Being declared after the engine
    // gives that order on destruction, and start() and cleanup() keep it by hand.
    std::unique_ptr<AppDelegate> m_delegate;
    // The delegate gets a raw pointer to the store in here, so cleanup() empties this one only
    // after the delegate is gone.
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;
    // Filled in the order accessibility, capture, microphone: { true, true, false } means that
    // just the microphone is missing.
    PermissionSnapshot m_permissions;
    // Log of what the delegate asked the desktop to do, in call order. Nothing is really opened or
    // enabled.
    QStringList m_opened;

    // Launches, or relaunches, the delegate. The returned reference is valid until the next
    // start(), which destroys the object behind it; after a relaunch use the new result or
    // m_delegate.
    AppDelegate &start(bool signedIn = true)
    {
        m_delegate.reset();
        m_engine.reset();
        // A relaunch keeps the session of the first launch, so this signs in just once per test.
        // With signedIn false the account is left as it is.
        if (signedIn && !m_account.auth->isAuthenticated())
            m_account.signIn(3600);
        AppDelegate::Services services;
        // The services are plain pointers to objects owned elsewhere. Each of them must outlive
        // the delegate built below.
        services.settings = &Settings::shared();
        services.auth = m_account.auth.get();
        services.conversations = &m_conversations->store;
        // Reads the member at call time, so a test can change m_permissions after the launch and
        // the next read sees it.
        services.permissions.read = [this] { return m_permissions; };
        services.permissions.enableAccessibility = [this] {
            m_opened << u"enable"_s;
            return true;
        };
        // Tells only the sound page apart. A request for any other page is logged as
        // "accessibility", so the log can't distinguish those from one another.
        services.permissions.openPane = [this](DesktopSettingsLinks::Pane pane) {
            m_opened << (pane == DesktopSettingsLinks::Pane::sound ? u"sound"_s : u"accessibility"_s);
        };
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_delegate = std::make_unique<AppDelegate>(*m_engine, services);
        m_delegate->applicationDidFinishLaunching();
        return *m_delegate;
    }
    // Spins the event loop for a moment. Used where there is no condition to poll for, above all
    // before checking that something did not happen.
    static void settle() { QTest::qWait(20); }
    static bool flag(const SettingsKey<bool> &key) { return Settings::shared().value(key); }

    // Reaches the view through the QML window's "model" property. Null when the window is gone or
    // the model is of another type, so tests that need the view while it is open verify it or
    // fetch it right after the launch.
    OnboardingView *onboarding() const
    {
        FirstRunWindow *window = m_delegate->onboardingWindow();
        return window ? qobject_cast<OnboardingView *>(window->window()->property("model").value<QObject *>()) : nullptr;
    }
    PermissionSetupView *permissions() const
    {
        FirstRunWindow *window = m_delegate->permissionWindow();
        return window ? qobject_cast<PermissionSetupView *>(window->window()->property("model").value<QObject *>())
                      : nullptr;
    }
    // Gives an empty string when no alert is up, which lets a data row state "no alert expected"
    // as QString().
    QString alertMessage() const
    {
        FirstRunWindow *alert = m_delegate->permissionAlert();
        return alert ? alert->window()->property("message").toString() : QString();
    }
    // Answers as the alert's QML would, by invoking its "answered" member by name. The call is
    // direct within one thread, so the alert must already be gone on return. A failed QVERIFY here
    // leaves just this helper; the calling test runs on.
    void answerAlert(bool accepted)
    {
        FirstRunWindow *alert = m_delegate->permissionAlert();
        QVERIFY(alert);
        QMetaObject::invokeMethod(alert->window(), "answered", Q_ARG(bool, accepted));
        QVERIFY(!m_delegate->permissionAlert());
    }
    // Marks the onboarding alone as done. hasSeenPermissionSetup is untouched, so a following
    // start() may still offer the permission window.
    static void onboarded()
    {
        Settings::shared().setValue(SettingsKeys::hasCompletedOnboarding, true);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The keyring has to run and be chosen for this process before init() starts the first
        // account. start() reports a failure as text, and an empty text means success.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void init()
    {
        // Settings are shared by the whole process, so without this the flags stored by one test
        // or data row would decide which window the next one gets.
        Settings::shared().clear();
        QVERIFY(m_account.start());
        m_conversations = std::make_unique<ConversationTestSupport::StoreOnFile>(systemClock());
        m_permissions = {};
        m_opened.clear();
    }

    void cleanup()
    {
        // Goes from the user to the used: the delegate holds pointers into the account and the
        // store, so both have to survive it.
        m_delegate.reset();
        m_engine.reset();
        m_account.stop();
        m_conversations.reset();
    }

    void aNewUserGetsOnlyTheOnboardingAndItsPromptReachesThePanel()
    {
        AppDelegate &delegate = start();
        QVERIFY(delegate.onboardingWindow());
        QVERIFY(delegate.onboardingWindow()->window()->isVisible());
        QVERIFY(!delegate.permissionWindow());
        // Asking again raises the same window.
        FirstRunWindow *first = delegate.onboardingWindow();
        delegate.showOnboardingWindow();
        QCOMPARE(delegate.onboardingWindow(), first);

        OnboardingView *view = onboarding();
        QVERIFY(view);
        // Step 3 is the last one. There advance() no longer moves on but hands over the prompt and
        // ends the onboarding.
        view->goToStep(3);
        view->advance();
        QVERIFY(flag(SettingsKeys::hasCompletedOnboarding));
        QVERIFY(flag(SettingsKeys::hasSeenPermissionSetup));
        QVERIFY(!flag(SettingsKeys::screenContextEnabled)); // screen access is missing
        QVERIFY(!delegate.onboardingWindow());
        QVERIFY(delegate.isPanelVisible());
        // In the field, waiting to be sent.
        QTRY_COMPARE(delegate.viewModel()->query(), OnboardingLogic::screenPrompt);
        QVERIFY(!delegate.permissionWindow());

        // Restarting with permissions still missing shows neither window.
        start();
        // The relaunch destroyed the object that "delegate" refers to, hence m_delegate from here
        // on. Both flags were stored above, so neither window has a reason to come back although
        // the permissions are still missing.
        QVERIFY(!m_delegate->onboardingWindow());
        QVERIFY(!m_delegate->permissionWindow());
    }

    void closingTheOnboardingMarksItDoneWithoutThePanel()
    {
        // Accessibility and capture are enough for screen context to be switched on below; the
        // missing microphone doesn't count. The test before, with nothing granted, ends with the
        // flag off.
        m_permissions = { true, true, false };
        AppDelegate &delegate = start();
        QVERIFY(delegate.onboardingWindow());
        delegate.onboardingWindow()->window()->close();
        QVERIFY(!delegate.onboardingWindow());
        QVERIFY(flag(SettingsKeys::hasCompletedOnboarding));
        QVERIFY(flag(SettingsKeys::hasSeenPermissionSetup));
        QVERIFY(flag(SettingsKeys::screenContextEnabled));
        // The panel must stay away for good, so one that opens a little late gets the chance to
        // show up and fail the check.
        settle();
        QVERIFY(!delegate.isPanelVisible());
    }

    void aPromptWhileThePanelShowsOpensItFresh()
    {
        AppDelegate &delegate = start();
        OnboardingView *view = onboarding();
        delegate.togglePanel(false);
        QVERIFY(delegate.isPanelVisible());
        // Text the user left in the field. The prompt has to replace it, not be added to it.
        delegate.viewModel()->setQuery(u"half typed"_s);
        // Created after the toggle, so that opening isn't counted. The one signal expected below
        // can come only from the prompt reopening a panel that was already visible.
        QSignalSpy opened(&delegate, &AppDelegate::panelOpened);
        view->runPrompt(u"Explain this in plain English"_s);
        QTRY_COMPARE(opened.count(), 1);
        QVERIFY(delegate.isPanelVisible());
        QTRY_COMPARE(delegate.viewModel()->query(), u"Explain this in plain English"_s);
    }

    void skipOnboardingEndsAtOnceWithAnEmptyPanel()
    {
        AppDelegate &delegate = start();
        // Skips from a middle step, to show that the end doesn't depend on having reached the last
        // one.
        onboarding()->goToStep(1);
        onboarding()->skipOnboarding();
        QVERIFY(!delegate.onboardingWindow());
        QVERIFY(delegate.isPanelVisible());
        QVERIFY(flag(SettingsKeys::hasCompletedOnboarding));
    }

    void signingInContinuesWithTheFirstRunRule()
    {
        AppDelegate &delegate = start(false);
        QVERIFY(!delegate.onboardingWindow());
        // Signs in after the launch has finished, so the window can't come from the launch itself:
        // the delegate has to react to the account's change.
        m_account.signIn(3600);
        QTRY_VERIFY(delegate.onboardingWindow());
    }

    // "shown" is true when the window wasn't seen before and at least one of the three permissions
    // is missing.
    void thePermissionWindowIsOfferedOnce_data()
    {
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("shown");
        QTest::newRow("microphone missing") << false << true << true << false << true;
        QTest::newRow("nothing granted") << false << false << false << false << true;
        QTest::newRow("all granted") << false << true << true << true << false;
        QTest::newRow("already seen") << true << false << false << false << false;
    }
    void thePermissionWindowIsOfferedOnce()
    {
        QFETCH(bool, seen);
        QFETCH(bool, accessibility);
        QFETCH(bool, capture);
        QFETCH(bool, microphone);
        QFETCH(bool, shown);
        // Without this the launch would open the onboarding instead, and the permission window
        // would never be considered.
        onboarded();
        Settings::shared().setValue(SettingsKeys::hasSeenPermissionSetup, seen);
        m_permissions = { accessibility, capture, microphone };
        AppDelegate &delegate = start();
        QVERIFY(!delegate.onboardingWindow());
        // The pointer is turned into a bool so that rows with and without a window share one
        // comparison.
        QCOMPARE(delegate.permissionWindow() != nullptr, shown);
        // Recorded before it shows; never when all three are granted.
        QCOMPARE(flag(SettingsKeys::hasSeenPermissionSetup), seen || shown);
        if (shown) {
            // For "microphone missing" this is 1 + 1 + 0 = 2.
            QCOMPARE(permissions()->grantedCount(), int(accessibility) + int(capture) + int(microphone));
            start();
            QVERIFY(!m_delegate->permissionWindow());
        }
    }

    // "runs" is how often the waiting continuation is called and "screenContext" the flag
    // afterwards. Closing still runs the continuation but, unlike continuing, leaves screen
    // context off; the toggle does neither.
    void theContinuationRunsOnceAndNeverAfterTheToggle_data()
    {
        QTest::addColumn<QString>("exit");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("screenContext");
        QTest::newRow("continue for now") << u"continue"_s << 1 << true;
        QTest::newRow("close button") << u"close"_s << 1 << false;
        QTest::newRow("panel toggle") << u"toggle"_s << 0 << false;
    }
    void theContinuationRunsOnceAndNeverAfterTheToggle()
    {
        QFETCH(QString, exit);
        QFETCH(int, runs);
        onboarded();
        m_permissions = { true, true, false };
        AppDelegate &delegate = start();
        QVERIFY(delegate.permissionWindow()); // the first-run path, without a continuation
        delegate.permissionWindow()->window()->close();
        // The launch has just recorded the window as seen. Taking that back makes the direct
        // requests below start from a window not yet offered.
        Settings::shared().setValue(SettingsKeys::hasSeenPermissionSetup, false);
        // Two counters, so a call of the replaced continuation can't be mistaken for one of its
        // successor.
        int ran = 0;
        int dropped = 0;
        QVERIFY(delegate.showPermissionSetupWindow([&dropped] { ++dropped; }));
        // A second request replaces the waiting continuation without running it.
        Settings::shared().setValue(SettingsKeys::hasSeenPermissionSetup, false);
        QVERIFY(delegate.showPermissionSetupWindow([&ran] { ++ran; }));
        if (exit == u"continue")
            permissions()->continueForNow();
        else if (exit == u"close")
            delegate.permissionWindow()->window()->close();
        else
            delegate.togglePanel(false);
        QVERIFY(!delegate.permissionWindow());
        // Gives a deferred or repeated call time to arrive; "ran" must still be exactly 1 for the
        // first two rows and 0 for the toggle.
        settle();
        QCOMPARE(ran, runs);
        QCOMPARE(dropped, 0);
        QTEST(flag(SettingsKeys::screenContextEnabled), "screenContext");
        // The continuation here only counts and opens nothing, so a visible panel can come just
        // from togglePanel().
        QCOMPARE(delegate.isPanelVisible(), exit == u"toggle");
    }

    // Each row is a state at the moment of the request, and "message" names the alert it leads to,
    // empty for none. Missing accessibility is asked for with vision off as well; capture matters
    // only while vision is on.
    void enableRequestAlerts_data()
    {
        QTest::addColumn<bool>("onboardingDone");
        QTest::addColumn<bool>("screenContext");
        QTest::addColumn<bool>("vision");
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<QString>("message");
        const QString access = u"Read complete pages and documents"_s;
        const QString vision = u"Enable screenshot vision"_s;
        QTest::newRow("before onboarding") << false << true << true << false << false << QString();
        QTest::newRow("screen context off") << true << false << true << false << false << QString();
        QTest::newRow("no accessibility") << true << true << false << false << true << access;
        QTest::newRow("accessibility, vision off") << true << true << false << true << false << QString();
        QTest::newRow("vision without capture") << true << true << true << true << false << vision;
        QTest::newRow("vision with capture") << true << true << true << true << true << QString();
    }
    void enableRequestAlerts()
    {
        QFETCH(bool, onboardingDone);
        QFETCH(bool, screenContext);
        QFETCH(bool, vision);
        QFETCH(bool, accessibility);
        QFETCH(bool, capture);
        QFETCH(QString, message);
        Settings::shared().setValue(SettingsKeys::hasCompletedOnboarding, onboardingDone);
        Settings::shared().setValue(SettingsKeys::hasSeenPermissionSetup, true);
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, screenContext);
        Settings::shared().setValue(SettingsKeys::screenshotVisionEnabled, vision);
        m_permissions = { accessibility, capture, true };
        start();
        // Hides the window where another test would close it, since closing marks the onboarding
        // as done and would spoil the "before onboarding" row.
        if (m_delegate->onboardingWindow())
            m_delegate->onboardingWindow()->window()->hide();
        // Stored a second time so that the event meets the row's value, whatever the launch has
        // written since.
        Settings::shared().setValue(SettingsKeys::hasCompletedOnboarding, onboardingDone);
        EventBus::shared().post(EventNames::screenContextEnableRequested);
        settle();
        QCOMPARE(alertMessage(), message);
        if (message.isEmpty())
            return;
        answerAlert(false);
        // Declining switches the feature the alert was about off.
        if (message == u"Enable screenshot vision")
            QVERIFY(!flag(SettingsKeys::screenshotVisionEnabled));
        else
            QVERIFY(!flag(SettingsKeys::screenContextEnabled));
        // Declining one alert must not touch the other feature: screen context stays on after the
        // vision alert and goes off after the access one.
        QVERIFY(flag(SettingsKeys::screenContextEnabled) == (message == u"Enable screenshot vision"));
    }

    // init() leaves every permission missing, and accepting doesn't change m_permissions. The
    // second request therefore meets the same state as the first and must ask again.
    void theAccessibilityAlertComesOnEveryRequestAndOpensItsPage()
    {
        onboarded();
        Settings::shared().setValue(SettingsKeys::hasSeenPermissionSetup, true);
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        start();
        for (int i = 0; i < 2; ++i) {
            EventBus::shared().post(EventNames::screenContextEnableRequested);
            settle();
            QCOMPARE(alertMessage(), u"Read complete pages and documents"_s);
            answerAlert(true);
        }
        // Two rounds with two entries each: accepting first tries to enable accessibility, then
        // opens the page.
        QCOMPARE(m_opened, (QStringList { u"enable"_s, u"accessibility"_s, u"enable"_s, u"accessibility"_s }));
        QVERIFY(flag(SettingsKeys::screenContextEnabled));
    }

    void theDeniedAlertComesOncePerLaunch_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("OK") << true;
        QTest::newRow("closed") << false;
    }
    void theDeniedAlertComesOncePerLaunch()
    {
        QFETCH(bool, accepted);
        onboarded();
        Settings::shared().setValue(SettingsKeys::hasSeenPermissionSetup, true);
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        // Capture is the one thing missing, so no other permission can explain the alert.
        m_permissions = { true, false, true };
        start();
        EventBus::shared().post(EventNames::screenCapturePermissionDenied);
        // The second event is posted with no event loop turn in between and must not lead to a
        // second alert.
        EventBus::shared().post(EventNames::screenCapturePermissionDenied);
        settle();
        QCOMPARE(alertMessage(), u"Screen Context needs screen capture"_s);
        QCOMPARE(m_delegate->permissionAlert()->window()->property("buttons").toStringList(), QStringList { u"OK"_s });
        if (accepted)
            answerAlert(true);
        else
            m_delegate->permissionAlert()->window()->close();
        QVERIFY(!m_delegate->permissionAlert());
        // OK keeps screen context on with nothing to open; closing declines.
        QCOMPARE(flag(SettingsKeys::screenContextEnabled), accepted);
        QVERIFY(m_opened.isEmpty());
        // The "closed" row has just switched the feature off. Turning it back on leaves the
        // once-per-launch rule as the reason why the next event stays unanswered.
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        EventBus::shared().post(EventNames::screenCapturePermissionDenied);
        settle();
        QVERIFY(!m_delegate->permissionAlert());
        // A new launch may ask again.
        start();
        // The relaunch kept all settings and still gets its alert, so the rule lives in the
        // running delegate and isn't stored.
        EventBus::shared().post(EventNames::screenCapturePermissionDenied);
        settle();
        QVERIFY(m_delegate->permissionAlert());
    }
};

// The tests show real windows, so they need a GUI application and not just an event loop.
QTEST_MAIN(FirstRunTest)
#include "firstruntest.moc"
