// The composition root without a display: the start-up rules, the observers, opening and closing
// the panel, its geometry and sign-out, with a real account against a local backend.
// test-timeout: 300
#include "app/AppDelegate.h"

#include "account/AuthManager.h"
#include "account/ui/SignInWindowController.h"
#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "conversation/SpotlightViewModel.h"
#include "models/AccountTokenProvider.h"
#include "models/ChatStreamingClient.h"
#include "platform/screens/PanelGeometry.h"
#include "platform/screens/PanelScreens.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class AppDelegateTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    AccountTestFixture m_account;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<AppDelegate> m_delegate;
    /// The saved conversations: a real database file, no cloud account.
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;

    AppDelegate &make()
    {
        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = m_account.auth.get();
        services.conversations = &m_conversations->store;
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_delegate = std::make_unique<AppDelegate>(*m_engine, services);
        return *m_delegate;
    }
    AppDelegate &start(bool signedIn)
    {
        if (signedIn)
            m_account.signIn(3600);
        AppDelegate &delegate = make();
        delegate.applicationDidFinishLaunching();
        return delegate;
    }
    /// Lets the deferred handlers run.
    static void settle() { QTest::qWait(20); }

    /// Waits until the panel's own view has stopped reporting its content height (it reports
    /// when the panel opens), so a report a test posts is the last one.
    static void untilHeightReportsStop()
    {
        QElapsedTimer sinceLast;
        sinceLast.start();
        const QMetaObject::Connection watch = QObject::connect(
            &EventBus::shared(), &EventBus::posted, &EventBus::shared(), [&sinceLast](const QString &name) {
                if (name == EventNames::contentHeightChanged)
                    sinceLast.restart();
            });
        QElapsedTimer overall;
        overall.start();
        // The view's reports come a debounce and an application delay apart (about 0.3 s), longer on
        // a loaded machine.
        while (sinceLast.elapsed() < 700 && overall.elapsed() < 10000)
            QTest::qWait(25);
        QObject::disconnect(watch);
    }
    static QRect qtFrame(const PanelRect &frame) { return PanelScreens::rectToQt(frame).toRect(); }
    /// The ids of the saved conversations, once the ends started so far have saved theirs.
    QStringList savedConversations()
    {
        QCoro::waitFor(m_delegate->viewModel()->waitForEndOfConversation());
        return ConversationTestSupport::ids(QCoro::waitFor(m_conversations->store.recentSessions(10)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void init()
    {
        Settings::shared().clear();
        QVERIFY(m_account.start());
        m_conversations = std::make_unique<ConversationTestSupport::StoreOnFile>(systemClock());
    }

    void cleanup()
    {
        m_delegate.reset();
        m_engine.reset();
        m_account.stop();
        m_conversations.reset();
    }

    void startupFillsTheClientTableAndInstallsTheRest()
    {
        AppDelegate &delegate = start(true);
        const ChatClients &clients = ChatClients::shared();
        QVERIFY(clients.anthropic && clients.perplexity && clients.relay && clients.openAI && clients.gemini
            && clients.deepSeek);
        QVERIFY(AccountTokenProvider::shared().isAuthenticated());
        QVERIFY(delegate.panel());
        QVERIFY(!delegate.panel()->isVisible());
        QCOMPARE(delegate.observerCount(), 15);
        QVERIFY(delegate.hasPasteMonitor());
        QCOMPARE(delegate.lastHeight(), 146.0);
        QVERIFY(!delegate.isChatMode());
        // The view hosted in the panel is bound to the delegate's view model.
        QVERIFY(delegate.panelView());
        QCOMPARE(delegate.panelView()->property("viewModel").value<QObject *>(), delegate.viewModel());
        QVERIFY(delegate.panelView()->findChild<QQuickItem *>(u"searchField"_s));
        // Libraries opened at first use, not by the start: dictation's FFmpeg (and the codecs it
        // pulls in) by its first clip, Tesseract by the first recognition, the speech runtime when
        // dictation or the settings' section first asks for it, the on-device model's runtime by its
        // first load; the PDF library never (our PDF reader program runs it in a process of its own).
        QFile maps(u"/proc/self/maps"_s);
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char *library : { "/libavcodec.", "/libavformat.", "/libswresample.", "/libtesseract.",
                 "/libsherpa-onnx-c-api.", "/libonnxruntime.", "/libllama.", "/libggml", "/libpoppler" })
            QVERIFY2(!mapped.contains(library), library);
    }

    void opacityAtLaunch_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("expectedOpacity");
        QTest::newRow("first launch: absent, repaired") << QVariant() << 1.0;
        QTest::newRow("stored 0.6 applied") << QVariant(0.6) << 0.6;
        QTest::newRow("zero repaired") << QVariant(0.0) << 1.0;
        QTest::newRow("negative repaired") << QVariant(-0.5) << 1.0;
        QTest::newRow("text repaired") << QVariant(u"dim"_s) << 1.0;
    }
    void opacityAtLaunch()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, expectedOpacity);
        Settings::shared().setStoredValue(SettingsKeys::windowOpacity.name, stored);
        AppDelegate &delegate = start(true);
        QCOMPARE(delegate.panel()->opacity(), expectedOpacity);
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::windowOpacity.name).toDouble(), expectedOpacity);
    }

    void transparencyChangeIsAppliedOnALaterTurn()
    {
        AppDelegate &delegate = start(true);
        Settings::shared().setValue(SettingsKeys::windowOpacity, 0.7);
        EventBus::shared().post(EventNames::transparencyChanged);
        QCOMPARE(delegate.panel()->opacity(), 1.0);
        settle();
        QCOMPARE(delegate.panel()->opacity(), 0.7);
    }

    void signedOutStartShowsSignIn()
    {
        AppDelegate &delegate = start(false);
        QVERIFY(delegate.signInWindow());
        QVERIFY(delegate.signInWindow()->window());
        QVERIFY(delegate.signInWindow()->window()->isVisible());
        // The hot key's path while signed out: the sign-in window again, the panel stays hidden.
        delegate.togglePanel(false);
        QVERIFY(!delegate.panel()->isVisible());
    }

    void signedInStartShowsNoWindow()
    {
        AppDelegate &delegate = make();
        m_account.signIn(3600);
        QSignalSpy firstRun(&delegate, &AppDelegate::firstRunChecked);
        delegate.applicationDidFinishLaunching();
        QCOMPARE(firstRun.count(), 1);
        QVERIFY(!delegate.signInWindow());
    }

    void notificationsBeforeStartupAreNotHandled()
    {
        AppDelegate &delegate = make();
        m_account.signIn(3600);
        EventBus::shared().post(EventNames::resumePanelRequested);
        delegate.applicationDidFinishLaunching();
        settle();
        QVERIFY(!delegate.panel()->isVisible());
    }

    void twoResumeRequestsInOneTurnOpenOnce()
    {
        AppDelegate &delegate = start(true);
        QSignalSpy opened(&delegate, &AppDelegate::panelOpened);
        EventBus::shared().post(EventNames::resumePanelRequested);
        EventBus::shared().post(EventNames::resumePanelRequested);
        QVERIFY(!delegate.panel()->isVisible()); // nothing inside the posts
        QTRY_VERIFY(delegate.panel()->isVisible());
        settle();
        QCOMPARE(opened.count(), 1);
        QVERIFY(!delegate.panel()->isDismissing());
    }

    void hotKeyTwiceHidesAndAThirdPressDuringTheHideKeepsItHidden()
    {
        AppDelegate &delegate = start(true);
        QSignalSpy fresh(&EventBus::shared(), &EventBus::posted);
        delegate.togglePanel(false);
        SpotlightPanel *panel = delegate.panel();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->width(), 696);
        QCOMPARE(panel->height(), 146);
        bool posted = false;
        for (const auto &args : fresh)
            posted |= args.at(0).toString() == EventNames::newConversationRequested;
        QVERIFY(posted);

        delegate.togglePanel(false);
        QVERIFY(panel->isDismissing());
        delegate.togglePanel(false); // within the hide delay
        QTRY_VERIFY(!panel->isVisible());
        QTest::qWait(50);
        QVERIFY(!panel->isVisible());
    }

    void openingFreshEndsTheConversationAndResumeKeepsIt()
    {
        AppDelegate &delegate = start(true);
        SpotlightViewModel &viewModel = *delegate.viewModel();
        const QList<AnthropicClient::Message> history { { u"user"_s, u"Hello"_s }, { u"assistant"_s, u"Hi there"_s } };
        viewModel.restoreMessages(history);
        const QString id = viewModel.conversationSessionID();

        delegate.togglePanel(true); // content, not in chat mode: compact, conversation kept
        QVERIFY(delegate.panel()->isVisible());
        QVERIFY(!delegate.isChatMode());
        QCOMPARE(viewModel.turns().size(), 2);
        QVERIFY(savedConversations().isEmpty());
        delegate.panel()->hide();

        const int releases = delegate.memoryReleaseRuns();
        delegate.togglePanel(false);
        QVERIFY(viewModel.turns().isEmpty());
        QCOMPARE(viewModel.apiMessageCount(), 0);
        QCOMPARE(savedConversations(), QStringList { id });
        // What the ended conversation's screens held is handed back a moment later.
        QTRY_VERIFY(delegate.memoryReleaseRuns() > releases);

        // Resuming with nothing on screen (the conversation ended, or the program started again)
        // brings back the newest stored one, as the tray's "Resume Last Conversation" does.
        delegate.panel()->hide();
        delegate.togglePanel(true);
        QTRY_VERIFY(delegate.panel()->isVisible());
        QCOMPARE(viewModel.turns().size(), 2);
        QCOMPARE(viewModel.conversationSessionID(), id);
    }

    // Each show, fresh or resumed, goes back to the per-open choices: the model and the reasoning
    // automatic again, web search as stored.
    void everyShowAppliesThePerOpenChoices_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::newRow("fresh") << false;
        QTest::newRow("resumed") << true;
    }

    void everyShowAppliesThePerOpenChoices()
    {
        QFETCH(bool, resume);
        AppDelegate &delegate = start(true);
        SpotlightViewModel &viewModel = *delegate.viewModel();
        Settings::shared().setValue(SettingsKeys::webSearchAlwaysOn, false);
        viewModel.setAutoModelEnabled(false);
        viewModel.setReasoningChoice(ReasoningChoice::high);
        // Resumed: the conversation on screen (with none, the newest stored one is read first).
        if (resume)
            viewModel.restoreMessages({ { u"user"_s, u"Hello"_s }, { u"assistant"_s, u"Hi there"_s } });

        delegate.togglePanel(resume);
        QVERIFY(delegate.panel()->isVisible());
        QVERIFY(viewModel.autoModelEnabled());
        QCOMPARE(viewModel.reasoningChoice(), ReasoningChoice::automatic);
        QVERIFY(!viewModel.webSearchEnabled());
        // The globe turned on is stored; the next show reads it back.
        viewModel.setWebSearchEnabled(true);
        viewModel.setAutoModelEnabled(false);
        delegate.panel()->hide();
        delegate.togglePanel(resume);
        QVERIFY(viewModel.webSearchEnabled());
        QVERIFY(viewModel.autoModelEnabled());
    }

    void presentWhileVisibleHidesThenReopensWithThePrompt()
    {
        AppDelegate &delegate = start(true);
        delegate.togglePanel(false);
        QSignalSpy opened(&delegate, &AppDelegate::panelOpened);
        SpotlightViewModel &viewModel = *delegate.viewModel();
        viewModel.setSelectedModel(AIModel::claudeSonnet);
        delegate.presentPanel(u"Plan the follow-up"_s, u"Follow-up plan"_s);
        QVERIFY(delegate.panel()->isDismissing());
        QTRY_COMPARE(opened.count(), 1);
        QVERIFY(delegate.panel()->isVisible());
        // The prompt was submitted one turn after the opening.
        QTRY_VERIFY(!viewModel.turns().isEmpty());
        QCOMPARE(viewModel.turns().first().content, u"Follow-up plan"_s);
        // Forced chat mode reaches the shell through the bus: the panel takes the chat frame.
        QTRY_VERIFY(delegate.isChatMode());
        QCOMPARE(delegate.lastHeight(), 676.0);
        viewModel.stopCurrentTurn();
    }

    void contentHeight_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<QVariant>("animated");
        QTest::addColumn<double>("expectedLastHeight");
        QTest::addColumn<bool>("expectAnimation");
        QTest::newRow("half a point: nothing") << 146.5 << QVariant() << 146.0 << false;
        QTest::newRow("154 points: animated") << 300.0 << QVariant() << 300.0 << true;
        QTest::newRow("100 points: at once") << 246.0 << QVariant() << 246.0 << false;
        QTest::newRow("animated false: at once") << 300.0 << QVariant(false) << 300.0 << false;
        QTest::newRow("animated not a Boolean: animated") << 300.0 << QVariant(u"no"_s) << 300.0 << true;
    }
    void contentHeight()
    {
        QFETCH(double, height);
        QFETCH(QVariant, animated);
        QFETCH(double, expectedLastHeight);
        QFETCH(bool, expectAnimation);
        AppDelegate &delegate = start(true);
        delegate.togglePanel(false);
        untilHeightReportsStop();
        QTRY_COMPARE(delegate.panel()->height(), 146); // the bar alone
        SpotlightPanel *panel = delegate.panel();
        const int before = panel->height();
        QVariantMap info;
        if (animated.isValid())
            info.insert(u"animated"_s, animated);
        EventBus::shared().post(EventNames::contentHeightChanged, height, info);
        QCOMPARE(delegate.lastHeight(), 146.0);
        // Applied on a later loop turn (how many turns depends on the load on the machine).
        QTRY_COMPARE(delegate.lastHeight(), expectedLastHeight);
        if (expectedLastHeight == 146.0) {
            QCOMPARE(panel->height(), before);
            return;
        }
        QCOMPARE(panel->height() != int(height), expectAnimation);
        QTRY_COMPARE(panel->height(), int(height));
    }

    void contentHeightIsIgnoredInChatModeAndNotANumber()
    {
        AppDelegate &delegate = start(true);
        EventBus::shared().post(EventNames::contentHeightChanged, u"300"_s);
        settle();
        QCOMPARE(delegate.lastHeight(), 146.0);
        delegate.enterChatMode();
        QCOMPARE(delegate.lastHeight(), 676.0);
        EventBus::shared().post(EventNames::contentHeightChanged, 200.0);
        settle();
        QCOMPARE(delegate.lastHeight(), 676.0);
    }

    void chatModeWhileHidden()
    {
        AppDelegate &delegate = start(true);
        const std::vector<PanelScreen> screens = PanelScreens::all();
        QVERIFY(!screens.empty());
        EventBus::shared().post(EventNames::chatModeActivated);
        settle();
        QVERIFY(delegate.isChatMode());
        const PanelRect visible = screens.front().visibleFrame;
        const QRect chat = qtFrame({ visible.minX() + 20, visible.maxY() - 696, 476, 676 });
        QTRY_COMPARE(delegate.panel()->geometry(), chat);

        EventBus::shared().post(EventNames::chatModeDeactivated);
        settle();
        QVERIFY(!delegate.isChatMode());
        QCOMPARE(delegate.lastHeight(), 146.0);
        QCOMPARE(delegate.panel()->geometry(), chat); // hidden: the next opening sets the frame
    }

    void savedPositions()
    {
        AppDelegate &delegate = start(true);
        delegate.togglePanel(false);
        SpotlightPanel *panel = delegate.panel();
        const PanelRect compact = PanelScreens::rectFromQt(QRectF(panel->geometry()));
        EventBus::shared().post(EventNames::spotlightPanelMoved);
        settle();
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::savedSpotlightAnchor).toString(),
            PanelPlacementLogic::pointString(PanelPlacementLogic::anchorOf(compact)));
        QVERIFY(!Settings::shared().contains(SettingsKeys::savedChatPanelFrame));

        // A chat frame narrower than 300 points is not remembered; the earlier one stays.
        Settings::shared().setStoredValue(SettingsKeys::savedChatPanelFrame, u"{{10, 10}, {400, 500}}"_s);
        delegate.enterChatMode();
        QTest::qWait(450); // the frame animation has ended
        panel->setGeometry(qtFrame({ 50, 50, 280, 500 }));
        EventBus::shared().post(EventNames::panelWillHide);
        settle();
        QCOMPARE(
            Settings::shared().storedValue(SettingsKeys::savedChatPanelFrame).toString(), u"{{10, 10}, {400, 500}}"_s);
        panel->setGeometry(qtFrame({ 50, 60, 420, 520 }));
        EventBus::shared().post(EventNames::spotlightPanelMoved);
        settle();
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::savedChatPanelFrame).toString(),
            PanelPlacementLogic::rectString({ 50, 60, 420, 520 }));
    }

    // Leaving chat mode as the panel hides: the compact panel's place stays where it was, not the
    // chat frame's top (the hide's save can run while the frame is on its way back).
    void leavingChatModeKeepsTheCompactPlace()
    {
        AppDelegate &delegate = start(true);
        delegate.togglePanel(false);
        SpotlightPanel *panel = delegate.panel();
        EventBus::shared().post(EventNames::spotlightPanelMoved);
        settle();
        const QString compactAnchor = Settings::shared().storedValue(SettingsKeys::savedSpotlightAnchor).toString();
        QVERIFY(!compactAnchor.isEmpty());
        delegate.enterChatMode();
        QTest::qWait(450); // the frame animation has ended
        panel->setGeometry(qtFrame({ 20, 384, 476, 676 }));
        EventBus::shared().post(EventNames::chatModeDeactivated);
        EventBus::shared().post(EventNames::panelWillHide);
        settle();
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::savedSpotlightAnchor).toString(), compactAnchor);
    }

    // A new compact height reported while the frame is on its way back from chat mode lands the
    // compact panel where it was going, not at the chat frame's corner.
    void aResizeDuringTheWayBackKeepsTheCompactPlace()
    {
        AppDelegate &delegate = start(true);
        delegate.togglePanel(false);
        SpotlightPanel *panel = delegate.panel();
        const QPoint compactCentre = panel->geometry().center();
        delegate.enterChatMode();
        QTest::qWait(450); // the frame animation has ended
        panel->setGeometry(qtFrame({ 20, 384, 476, 676 }));
        delegate.exitChatMode();
        QTest::qWait(30);
        EventBus::shared().post(EventNames::contentHeightChanged, 190.0);
        settle();
        QTRY_VERIFY2(panel->height() < 300 && std::abs(panel->geometry().center().x() - compactCentre.x()) <= 1,
            qPrintable(u"%1,%2 %3x%4"_s.arg(panel->x()).arg(panel->y()).arg(panel->width()).arg(panel->height())));
        QTest::qWait(400);
        QCOMPARE(panel->geometry().center().x(), compactCentre.x());
    }

    void savedChatFrameIsNormalised()
    {
        AppDelegate &delegate = start(true);
        const std::vector<PanelScreen> screens = PanelScreens::all();
        const PanelScreen &screen = screens.front();
        Settings::shared().setStoredValue(SettingsKeys::savedChatPanelFrame, u"{{100, 200}, {200, 300}}"_s);
        auto frame = delegate.savedChatPanelFrame(&screen);
        QVERIFY(frame);
        QCOMPARE(*frame, (PanelRect { 100, 100, 300, 400 })); // same top edge
        Settings::shared().setStoredValue(SettingsKeys::savedChatPanelFrame, u"garbage"_s);
        QVERIFY(!delegate.savedChatPanelFrame(&screen));
        Settings::shared().setStoredValue(SettingsKeys::savedSpotlightAnchor, u"garbage"_s);
        QVERIFY(!delegate.savedSpotlightAnchor(&screen, 696, 146));
    }

    void signOutAndRevokedAccessEndTheConversation_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::newRow("sign-out requested") << EventNames::signOutRequested;
        QTest::newRow("access revoked") << EventNames::accessRevoked;
    }
    void signOutAndRevokedAccessEndTheConversation()
    {
        QFETCH(QString, notification);
        AppDelegate &delegate = start(true);
        delegate.togglePanel(false);
        settle(); // the panel's own start of a new conversation is over before this one begins
        delegate.panel()->setPinned(true);
        delegate.viewModel()->restoreMessages({ { u"user"_s, u"My salary is 90k"_s }, { u"assistant"_s, u"Noted"_s } });
        if (notification == EventNames::accessRevoked)
            m_account.auth->signOut();
        EventBus::shared().post(notification);
        settle();
        QVERIFY(!delegate.panel()->isVisible()); // at once, not after the hide delay
        QVERIFY(!delegate.panel()->isPinned());
        QVERIFY(delegate.viewModel()->turns().isEmpty());
        QCOMPARE(delegate.viewModel()->apiMessageCount(), 0);
        // Dropped, not saved: the next account never finds it.
        QVERIFY(savedConversations().isEmpty());
        QVERIFY(!m_account.auth->isAuthenticated());
        QVERIFY(delegate.signInWindow() && delegate.signInWindow()->window()->isVisible());
    }

    void withoutAnAccountBackendSigningOutStartsOverAsAFirstRun()
    {
        AuthManager::Services authServices;
        authServices.publishableKey.clear(); // a build with no backend: nobody can sign in
        AuthManager auth(authServices);
        // The delegate goes before the account manager it was given.
        const auto end = qScopeGuard([this] {
            m_delegate.reset();
            m_engine.reset();
        });
        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = &auth;
        services.conversations = &m_conversations->store;
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_delegate = std::make_unique<AppDelegate>(*m_engine, services);
        Settings::shared().setValue(SettingsKeys::hasCompletedOnboarding, true);
        m_delegate->applicationDidFinishLaunching();
        QVERIFY(!m_delegate->signInWindow());
        // What deleting all local data leaves: no onboarding done, then the sign-out it posts.
        Settings::shared().remove(SettingsKeys::hasCompletedOnboarding.name);
        EventBus::shared().post(EventNames::signOutRequested);
        settle();
        // No sign-in window that could not work: the first run's window instead.
        QVERIFY(!m_delegate->signInWindow());
        QVERIFY(m_delegate->onboardingWindow());
    }

    void pushToTalk_data()
    {
        QTest::addColumn<bool>("panelOpen");
        QTest::addColumn<bool>("askMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("panel open: records") << true << false << u"start(false) stop"_s;
        QTest::newRow("panel hidden, ask mode off: nothing") << false << false << QString();
        QTest::newRow("panel hidden, ask mode on: opens and asks") << false << true << u"start(true) stop"_s;
    }
    void pushToTalk()
    {
        QFETCH(bool, panelOpen);
        QFETCH(bool, askMode);
        QFETCH(QString, expected);
        Settings::shared().setValue(SettingsKeys::dictationAskModeEnabled, askMode);
        AppDelegate &delegate = start(true);
        QStringList calls;
        delegate.startRecording = [&calls](bool ask) { calls << (ask ? u"start(true)"_s : u"start(false)"_s); };
        delegate.stopRecording = [&calls] { calls << u"stop"_s; };
        if (panelOpen)
            delegate.togglePanel(false);
        constexpr quint32 rightControlKey = 62; // the default hold key
        constexpr quint64 controlFlag = 0x40000;
        delegate.handleDictationKey(rightControlKey, controlFlag);
        delegate.handleDictationKey(rightControlKey, controlFlag); // a repeated press starts nothing more
        QVERIFY(calls.isEmpty()); // the recorder is called on a later turn
        settle();
        QCOMPARE(delegate.panel()->isVisible(), panelOpen || askMode);
        delegate.handleDictationKey(rightControlKey, 0);
        settle();
        QCOMPARE(calls.join(u' '), expected);
    }

    void pasteShortcutInThePanelField_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("fieldText");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("attached: the field stays empty") << ctrl << true << 1 << QString();
        QTest::newRow("not attached: the field pastes") << ctrl << false << 1 << u"pasted words"_s;
        QTest::newRow("with Shift: same as without") << (ctrl | int(Qt::ShiftModifier)) << true << 1 << QString();
        QTest::newRow("with Alt: passes untouched") << (ctrl | int(Qt::AltModifier)) << true << 0 << QString();
    }
    void pasteShortcutInThePanelField()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, attach);
        QFETCH(int, asked);
        QFETCH(QString, fieldText);
        AppDelegate &delegate = start(true);
        int calls = 0;
        delegate.pasteHandler = [&calls, attach] {
            ++calls;
            return attach;
        };
        QGuiApplication::clipboard()->setText(u"pasted words"_s);
        delegate.togglePanel(false);
        SpotlightPanel *panel = delegate.panel();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        auto *field = delegate.panelView()->findChild<QQuickItem *>(u"searchField"_s);
        QVERIFY(field);
        field->forceActiveFocus();
        QTest::keyClick(panel, Qt::Key_V, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(calls, asked);
        if (modifiers & Qt::AltModifier)
            return; // what the field does with Control+Alt+V is its own business
        QCOMPARE(field->property("text").toString(), fieldText);
    }
};

QTEST_MAIN(AppDelegateTest)
#include "appdelegatetest.moc"
