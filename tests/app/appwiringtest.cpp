// The application's own wiring, signed in, against a local account server and a real GNOME Keyring
// on a private bus: every port a screen or flow calls is joined by the composition root, except the
// ones below, each waiting for a feature that has not landed. A feature that lands takes its line
// off the list.
// test-timeout: 120
#include "app/AppDelegate.h"
#include "integrations/github/GitHubOAuth.h"

#include "app/BetaTelemetry.h"
#include "app/HotkeyManager.h"
#include "app/UpdaterManager.h"
#include "app/PanelRowWiring.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ConversationTestSupport.h"
#include "integrations/linear/LinearWorkspace.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"
#include "vault/ObsidianVault.h"

#include <QDir>

#include <QHash>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

/// The ports the wiring leaves on their least forms, with what each waits for.
const QHash<QString, QString> &waiting()
{
    static const QHash<QString, QString> ports {
    };
    return ports;
}

} // namespace

class AppWiringTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void noPortIsLeftToTheTests()
    {
        AccountTestFixture account;
        QVERIFY(account.start());
        account.signIn(3600);
        ConversationTestSupport::StoreOnFile conversations(systemClock());
        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = account.auth.get();
        services.conversations = &conversations.store;
        // The inputs the application itself passes: an updater, the beta record and the hot keys.
        ManualClock clock;
        BetaTelemetry telemetry(Settings::shared(), clock, m_dir.filePath(u"wiring-events.jsonl"_s), m_dir.filePath(u"wiring-exports"_s));
        UpdaterManager updater(QUrl(), u"1.0"_s);
        HotkeyManager hotkeys(nullptr, Settings::shared());
        services.telemetry = &telemetry;
        services.updater = &updater;
        services.hotkeys = &hotkeys;
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        delegate.applicationDidFinishLaunching();
        QVERIFY(delegate.panelView());

        const QStringList unset = delegate.unsetPorts();
        for (const QString &port : unset) {
            QVERIFY2(waiting().contains(port),
                qPrintable(port + u" is left unset by the application: join it in src/app/, or name what it waits for"_s));
        }
        for (auto it = waiting().cbegin(); it != waiting().cend(); ++it) {
            QVERIFY2(unset.contains(it.key()),
                qPrintable(it.key() + u" is joined now: take it off the list ("_s + it.value() + u")"_s));
        }
        account.stop();
    }

    // The chips name the GitHub account, the Linear workspace and the vault the user connected, and a corrected chip
    // is kept in the beta record by its kind.
    void contextChipsReadTheAccountsAndRecordCorrections()
    {
        ManualClock clock;
        BetaTelemetry telemetry(Settings::shared(), clock, m_dir.filePath(u"beta-events.jsonl"_s), m_dir.filePath(u"exports"_s));
        telemetry.setEnabled(true);
        const PanelRowPorts ports = PanelRowWiring::ports(&telemetry);
        QVERIFY(ports.contextFacts);
        QVERIFY(ports.contextCorrected);

        GitHubOAuth::keepLogin(Settings::shared(), QString());
        ObsidianVault::shared().disconnect();
        PanelRowPorts::ContextFacts facts = ports.contextFacts();
        QCOMPARE(facts.githubLogin, std::nullopt);
        QCOMPARE(facts.vaultName, std::nullopt);

        const QString vault = m_dir.filePath(u"Field Notes"_s);
        QVERIFY(QDir().mkpath(vault));
        GitHubOAuth::keepLogin(Settings::shared(), u"octo"_s);
        ObsidianVault::shared().connectTo(vault);
        facts = ports.contextFacts();
        QCOMPARE(facts.githubLogin, std::optional(u"octo"_s));
        QCOMPARE(facts.vaultName, std::optional(u"Field Notes"_s));
        QCOMPARE(facts.linearWorkspace, std::nullopt);
        LinearWorkspace::shared().update({ u"user-1"_s, u"Ada"_s, u"Acme"_s, u"acme"_s });
        QCOMPARE(ports.contextFacts().linearWorkspace, std::optional(u"Acme"_s));
        LinearWorkspace::shared().disconnect();
        QCOMPARE(ports.contextFacts().linearWorkspace, std::nullopt);
        ObsidianVault::shared().disconnect();
        GitHubOAuth::keepLogin(Settings::shared(), QString());

        const qsizetype before = telemetry.records().size();
        ports.contextCorrected(u"github"_s);
        ports.contextCorrected(u"not-a-chip"_s);
        ports.contextCorrected(u"notes"_s);
        QCOMPARE(telemetry.records().size(), before + 2);
        QCOMPARE(telemetry.records().at(before).name, u"context_corrected"_s);
        QCOMPARE(telemetry.records().at(before).properties.value(u"kind"_s), u"github"_s);
        QCOMPARE(telemetry.records().at(before + 1).properties.value(u"kind"_s), u"notes"_s);
    }
};

QTEST_MAIN(AppWiringTest)
#include "appwiringtest.moc"
