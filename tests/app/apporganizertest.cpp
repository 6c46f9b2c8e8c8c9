// Workspaces and projects through the application's own wiring, signed in with the user's own
// Anthropic key against a local server and a real GNOME Keyring on a private bus: "Projects…"
// shows the projects screen, the open project's instructions and files reach the next request,
// and the private "Job Search" workspace is kept out of vault recall and memory turns.
// test-timeout: 120
// test-lock: memory-files
#include "app/AppDelegate.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/SpotlightViewModel.h"
#include "knowledge/memory/CloudKitManager.h"
#include "organizer/WorkspaceStore.h"
#include "platform/PrivateKeyring.h"
#include "projects/ProjectStore.h"
#include "support/AccountTestFixture.h"
#include "support/FakeHttpServer.h"
#include "vault/VaultRecall.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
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

class AppOrganizerTest : public QObject {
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

    void projectsAndPrivateWorkspacesThroughTheApp()
    {
        AccountTestFixture account;
        QVERIFY(account.start());
        account.signIn(3600);
        FakeHttpServer server;
        QVERIFY(server.start());
        const Endpoints::ScopedOverride endpoint(&Endpoints::anthropic, server.baseUrl());
        QByteArray sentBody;
        server.on("POST", u"/v1/messages"_s).reply([&](const RecordedRequest &request) {
            sentBody = request.body;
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
        SpotlightViewModel &model = *delegate.viewModel();
        model.setSelectedModel(AIModel::claudeSonnet);
        model.setWebSearchEnabled(false);

        // "Projects…" shows the projects screen in the panel, and it stays once the new
        // conversation the opening panel starts has come.
        delegate.openProjects();
        QTRY_VERIFY(model.property("showingProjects").toBool());
        QObject *viewState = delegate.panelView()->property("viewState").value<QObject *>();
        QVERIFY(viewState);
        QTRY_COMPARE(viewState->property("bodySection").toString(), u"projects"_s);
        QTest::qWait(200);
        QVERIFY(model.property("showingProjects").toBool());
        QCOMPARE(viewState->property("bodySection").toString(), u"projects"_s);
        QTRY_VERIFY(delegate.panelView()->findChild<QObject *>(u"projectList"_s));

        // The start-up task seeds the workspaces; "Job Search" stays out of recall and memory turns.
        QTRY_VERIFY_WITH_TIMEOUT(WorkspaceStore::shared().isLoaded(), 20000);
        const RecallExclusion exclusion = VaultRecall::shared().currentRecallExclusion();
        QCOMPARE(exclusion.folders, QStringList { u"job search"_s });
        QVERIFY(!exclusion.permits(u"Job Search/Offer from Acme.md"_s));
        QVERIFY(exclusion.permits(u"Work/Standup.md"_s));
        const std::optional<Workspace> jobs = WorkspaceStore::shared().workspace(u"job search"_s);
        QVERIFY(jobs);
        CloudKitManager &memories = CloudKitManager::shared();
        QCoro::waitFor(memories.saveMemory(u"offer"_s, u"Has an offer from Acme"_s, u"chat"_s, {}, std::nullopt));
        QCoro::waitFor(memories.saveMemory(u"standup"_s, u"Standup is at nine"_s, u"chat"_s, {}, std::nullopt));
        QCoro::waitFor(memories.updatePlacement(MemoryPlacement { jobs->id, {}, {} }, u"offer"_s));
        QCoro::waitFor(memories.updatePlacement(
            MemoryPlacement { WorkspaceStore::shared().workspace(u"work"_s)->id, {}, {} }, u"standup"_s));
        QVERIFY(!memories.visibleMemories().contains(u"offer"_s));
        QVERIFY(memories.visibleMemories().contains(u"standup"_s));

        // The open project's text reaches the next conversation's request.
        ProjectStore &projects = ProjectStore::shared();
        const Project project = projects.create(u"Launch"_s);
        projects.updateInstructions(project.id, u"Always answer in French."_s);
        projects.addFile(ProjectFile { QUuid::createUuid(), u"plan.md"_s, u"Ship on the ninth."_s,
                             QDateTime::currentDateTimeUtc() },
            project.id);
        model.setProperty("showingProjects", false);
        model.setQuery(u"What should the launch plan say?"_s);
        model.send();
        QTRY_VERIFY_WITH_TIMEOUT(!sentBody.isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isStreaming(), 20000);
        QVERIFY(sentBody.contains("The user is working inside the \\\"Launch\\\" project."));
        QVERIFY(sentBody.contains("Always answer in French."));
        QVERIFY(sentBody.contains("Ship on the ninth."));
        QCOMPARE(model.conversationProjectID(), project.id);
        QCoro::waitFor(model.waitForEndOfConversation());

        projects.setActiveProjectID(std::nullopt);
        account.stop();
    }
};

QTEST_MAIN(AppOrganizerTest)
#include "apporganizertest.moc"
