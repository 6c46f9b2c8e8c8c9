// The organizer through the application's own wiring, signed in, with the user's own Anthropic key
// against a local server: a turn with the vault connected offers the organizer's catalogs, the
// areas the message asks for among them; a tool's request to show the inbox opens Settings at the
// vault card.
// test-timeout: 120
// test-lock: memory-files
#include "app/AppDelegate.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/SpotlightViewModel.h"
#include "organizer/OrganizerInboxRequests.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"
#include "support/FakeHttpServer.h"
#include "vault/ObsidianVault.h"

#include <QDir>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray reply = "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"m\"}}\n\n"
                         "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
                         "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n"
                         "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
                         "\"delta\":{\"type\":\"text_delta\",\"text\":\"Noted.\"}}\n\n"
                         "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":"
                         "\"end_turn\"}}\n\n"
                         "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";

} // namespace

class AppOrganizerToolsTest : public QObject {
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

    void aTurnOffersTheOrganizerCatalogs()
    {
        AccountTestFixture account;
        QVERIFY(account.start());
        account.signIn(3600);
        FakeHttpServer server;
        QVERIFY(server.start());
        const Endpoints::ScopedOverride endpoint(&Endpoints::anthropic, server.baseUrl());
        QList<QStringList> offered;
        server.on("POST", u"/v1/messages"_s).reply([&](const RecordedRequest &request) {
            QStringList names;
            for (const QJsonValue &tool : request.json().object().value(u"tools"_s).toArray())
                names.append(tool.toObject().value(u"name"_s).toString());
            offered.append(names);
            return FakeHttpResponse::sse({ reply });
        });
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        ConversationTestSupport::StoreOnFile conversations(systemClock());

        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = account.auth.get();
        services.conversations = &conversations.store;
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        delegate.applicationDidFinishLaunching();
        const QString vault = m_dir.filePath(u"Vault"_s);
        QVERIFY(QDir().mkpath(vault));
        ObsidianVault::shared().connectTo(vault);
        SpotlightViewModel &model = *delegate.viewModel();
        model.setSelectedModel(AIModel::claudeSonnet);
        model.setWebSearchEnabled(false);

        model.setQuery(u"Can you review inbox items and show me everything about Acme?"_s);
        model.send();
        QTRY_VERIFY_WITH_TIMEOUT(!offered.isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isStreaming(), 20000);
        const QStringList names = offered.first();
        for (const QString &tool : { u"organize_note"_s, u"list_workspaces"_s, u"review_inbox"_s, u"move_notes"_s,
                 u"block_source"_s, u"explain_note"_s, u"related_notes"_s })
            QVERIFY2(names.contains(tool), qPrintable(tool + u" missing from "_s + names.join(u", "_s)));
        QVERIFY(!names.contains(u"delete_folder"_s));

        // A tool asks for the inbox: Settings opens at the vault card and the request waits for its card.
        QSignalSpy posted(&EventBus::shared(), &EventBus::posted);
        (void)OrganizerInboxRequests::shared().takePending();
        EventBus::shared().post(EventNames::showOrganizerInbox);
        QTRY_VERIFY(std::any_of(posted.cbegin(), posted.cend(), [](const QList<QVariant> &args) {
            return args.at(0).toString() == EventNames::settingsCardRequested && args.at(1).toString() == u"vault"_s;
        }));
        QVERIFY(std::any_of(posted.cbegin(), posted.cend(),
            [](const QList<QVariant> &args) { return args.at(0).toString() == EventNames::openSettingsRequested; }));

        ObsidianVault::shared().disconnect();
        QCoro::waitFor(model.waitForEndOfConversation());
        account.stop();
    }
};

QTEST_MAIN(AppOrganizerToolsTest)
#include "apporganizertoolstest.moc"
