// test-env: display
// test-timeout: 180
// The panel opened over another application remembers that application's focused field; the
// answer's Insert button pastes the answer there. Runs on the test session's own keyring and
// accessibility bus (no other test uses that keyring).
#include "app/AppDelegate.h"
#include "app/HotkeyManager.h"
#include "app/ShellTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/insert/FieldInserter.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/insert/AtspiFieldElement.h"
#include "platform/keys/X11KeyGrabber.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "support/AccountTestFixture.h"
#include "support/FakeHttpServer.h"
#include "support/QuickItems.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using QuickTesting::itemsNamed;
using namespace std::chrono_literals;

class AppShellInsertTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    AccountTestFixture m_account;

private Q_SLOTS:
    void initTestCase()
    {
        // This run stores a key in the session's own keyring and wipes it afterwards: only the test
        // session's throwaway keyring may be used so.
        if (!TestSessionGuard::secretsArePrivate())
            QSKIP("needs the test session's throwaway keyring: run it through scripts/with-test-session");
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        QVERIFY(m_account.start());
    }
    void cleanupTestCase()
    {
        if (TestSessionGuard::secretsArePrivate())
            KeychainStore::deleteAll();
        m_account.stop();
    }

    void answerInsertedIntoTheFieldBehindThePanel()
    {
        QProcess fixture;
        fixture.start(QStringLiteral(QUORVEL_BINARY_DIR "/tests/quorvel_insert_fixture"), {});
        QVERIFY(fixture.waitForStarted());
        const auto kill = qScopeGuard([&fixture] {
            fixture.kill();
            fixture.waitForFinished();
        });
        QByteArray output;
        const auto fixtureSaid = [&](const QByteArray &line) {
            output += fixture.readAllStandardOutput();
            return output.split('\n').contains(line);
        };
        QTRY_VERIFY_WITH_TIMEOUT(fixtureSaid("ready"), 15000);
        const auto fixtureActive = [&fixture] {
            const auto active = desktopScreenPlatform().activeApplication();
            return active && active->pid == static_cast<qint32>(fixture.processId());
        };
        QTRY_VERIFY_WITH_TIMEOUT(fixtureActive(), 15000);
        // Its field reaches the accessibility bus a moment after start.
        const auto fieldReadable = [&fixture] {
            const FieldElementPtr app = AtspiField::application(static_cast<qint32>(fixture.processId()), 500);
            return app && app->element(u"AXFocusedUIElement"_s) != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(fieldReadable(), 15000);

        FakeHttpServer anthropic;
        QVERIFY(anthropic.start());
        Endpoints::ScopedOverride endpoint(&Endpoints::anthropic, anthropic.baseUrl());
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-test-key"), KeychainStore::anthropicAPIKeyItem));
        anthropic.on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(ShellTesting::anthropicTextReply({ u"Thanks, see you at ten."_s }), 10ms));
        m_account.signIn(3600);
        // A user past the first run: no onboarding window takes the focus from the field.
        Settings::shared().setValue(SettingsKeys::hasCompletedOnboarding, true);
        Settings::shared().setValue(SettingsKeys::hasSeenPermissionSetup, true);

        X11KeyGrabber grabber;
        QVERIFY(grabber.isAvailable());
        HotkeyManager hotkeys(&grabber, Settings::shared());
        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = m_account.auth.get();
        services.hotkeys = &hotkeys;
        services.modifierWatcher = true;
        services.useDesktop();
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        delegate.applicationDidFinishLaunching();
        SpotlightViewModel &viewModel = *delegate.viewModel();
        viewModel.setSelectedModel(AIModel::claudeSonnet);
        viewModel.setWebSearchEnabled(false);

        ShellTesting::Keyboard keyboard;
        QVERIFY(keyboard.ok());
        SpotlightPanel *panel = delegate.panel();
        // Opened while the fixture's field has the keyboard: that field is remembered.
        keyboard.pressPrimaryHotkey([panel] { (void)QTest::qWaitFor([panel] { return panel->isVisible(); }, 5000); });
        QVERIFY(QTest::qWaitForWindowActive(panel, 5000));
        QTRY_VERIFY_WITH_TIMEOUT(FieldInserter::shared().target().has_value(), 10000);
        QCOMPARE(FieldInserter::shared().targetLabel(), u"Message to the team"_s);

        keyboard.type(u"reply to the team"_s);
        QTRY_COMPARE(viewModel.query(), u"reply to the team"_s);
        keyboard.tap(XK_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!viewModel.isStreaming() && viewModel.turns().size() == 2, 30000);

        QQuickItem *insert = nullptr;
        const auto findInsert = [&] {
            const QList<QQuickItem *> buttons
                = itemsNamed(delegate.panelView(), u"insertButton"_s, QuickTesting::Visibility::VisibleOnly);
            insert = buttons.isEmpty() ? nullptr : buttons.constLast();
            return insert && insert->isVisible() && insert->isEnabled();
        };
        QTRY_VERIFY_WITH_TIMEOUT(findInsert(), 10000);
        QVERIFY(QMetaObject::invokeMethod(insert, "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(fixtureSaid("value:Thanks, see you at ten."), 15000);
    }
};

QTEST_MAIN(AppShellInsertTest)
#include "appshellinserttest.moc"
