// test-env: display
// test-timeout: 180
// The whole shell on a display: start-up, the primary hot key pressed through XTest, a request
// typed into the panel and answered by the real Anthropic client streaming from a local server.
#include "app/AppDelegate.h"
#include "app/HotkeyManager.h"
#include "app/ShellTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/PrivateKeyring.h"
#include "platform/keys/X11KeyGrabber.h"
#include "support/AccountTestFixture.h"
#include "support/FakeHttpServer.h"
#include "support/QuickItems.h"

#include <QJsonDocument>
#include <QPainter>
#include <QTimer>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>

using namespace Qt::StringLiterals;
using QuickTesting::itemsNamed;
using namespace std::chrono_literals;

class AppShellEndToEndTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    AccountTestFixture m_account;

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
    }
    void cleanupTestCase() { m_account.stop(); }

    void hotKeyRequestAndStreamedAnswer()
    {
        FakeHttpServer anthropic;
        QVERIFY(anthropic.start());
        Endpoints::ScopedOverride endpoint(&Endpoints::anthropic, anthropic.baseUrl());
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-test-key"), KeychainStore::anthropicAPIKeyItem));
        anthropic.on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(
                ShellTesting::anthropicTextReply({ u"Paris is "_s, u"the capital "_s, u"of France."_s }), 30ms));
        m_account.signIn(3600);

        X11KeyGrabber grabber;
        QVERIFY(grabber.isAvailable());
        HotkeyManager hotkeys(&grabber, Settings::shared());
        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = m_account.auth.get();
        services.hotkeys = &hotkeys;
        services.modifierWatcher = true;
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        delegate.applicationDidFinishLaunching();
        QVERIFY(hotkeys.slotHoldsKey(HotkeyManager::Slot::primary));
        SpotlightViewModel &viewModel = *delegate.viewModel();
        viewModel.setSelectedModel(AIModel::claudeSonnet);
        viewModel.setWebSearchEnabled(false);

        ShellTesting::Keyboard keyboard;
        QVERIFY(keyboard.ok());
        SpotlightPanel *panel = delegate.panel();
        keyboard.pressPrimaryHotkey([panel] { (void)QTest::qWaitFor([panel] { return panel->isVisible(); }, 5000); });
        QVERIFY(panel->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(panel, 5000));
        auto *field = delegate.panelView()->findChild<QQuickItem *>(u"searchField"_s);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());

        // What the answer area showed while the answer streamed.
        QStringList shown;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] {
            for (const char *name : { "answerProse", "streamingText" }) {
                for (QQuickItem *item : itemsNamed(delegate.panelView(), QString::fromLatin1(name))) {
                    const QString text = item->property("text").toString();
                    if (!text.isEmpty() && (shown.isEmpty() || shown.constLast() != text)) {
                        shown << text;
                        // A look at the panel mid-answer, for a person reviewing the run.
                        if (const QByteArray keep = qgetenv("QUORVEL_SHELL_SCREENSHOT"); !keep.isEmpty()) {
                            const QImage grab = panel->grabWindow();
                            QImage shot(grab.size(), QImage::Format_RGB32);
                            shot.fill(QColor(28, 28, 32)); // the panel is see-through: show it on dark
                            QPainter(&shot).drawImage(0, 0, grab);
                            shot.save(QString::fromLocal8Bit(keep));
                        }
                    }
                }
            }
        });
        sampler.start(5);

        keyboard.type(u"what is the capital of france"_s);
        QTRY_COMPARE(viewModel.query(), u"what is the capital of france"_s);
        keyboard.tap(XK_Return);

        QTRY_VERIFY_WITH_TIMEOUT(!viewModel.isStreaming() && viewModel.turns().size() == 2, 30000);
        QCOMPARE(viewModel.turns().at(0).content, u"what is the capital of france"_s);
        QVERIFY2(viewModel.turns().at(1).content.startsWith(u"Paris is the capital of France."_s),
            qPrintable(viewModel.turns().at(1).content));
        QVERIFY2(std::any_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.contains(u"Paris"_s); }),
            qPrintable(shown.join(u" | "_s)));
        QCOMPARE(anthropic.requests().size(), 1);
        QCOMPARE(anthropic.lastRequest().header("x-api-key"), QByteArray("sk-ant-test-key"));
        QVERIFY(panel->isVisible());

        // The same hot key hides the panel again.
        keyboard.pressPrimaryHotkey(
            [panel] { (void)QTest::qWaitFor([panel] { return panel->isDismissing(); }, 5000); });
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 5000);
        KeychainStore::deleteAll();
    }
};

QTEST_MAIN(AppShellEndToEndTest)
#include "appshellendtoendtest.moc"
