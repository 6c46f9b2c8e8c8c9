// test-timeout: 180
// test-lock: memory-files
// One road from an ended conversation to a note on disk: the memory job on the cloud route (the
// real client against a local server, keys in a private keyring) hands its accepted memory to the
// installed hand-off, whose organizer port files it into a real vault folder.
#include "knowledge/brain/BrainStore.h"
#include "knowledge/brain/BrainWiring.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryExtractionJob.h"
#include "organizer/MemoryOrganizer.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceStore.h"

#include "support/ClientServerFixture.h"

#include "account/AtRestEnvelope.h"
#include "account/KeychainStore.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "vault/NoteFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using ClientTesting::ClientServerFixture;

namespace {

/// The installed hand-off without the second brain's part.
class OrganizerOnlyHandoffs final : public BrainHandoffs {
public:
    using BrainHandoffs::BrainHandoffs;
    // Finishes at once without touching the store, so an ended conversation adds nothing to the
    // brain and the organizer's route is tested alone. The other hand-offs are inherited
    // unchanged.
    QCoro::Task<void> ingestConversation(QList<MemoryRecordLogic::Record>, QString, QString) override { co_return; }
};

// Wraps the text as choices[0].message.content, the shape of a chat completion. The content stays
// a string, so a JSON proposal is encoded twice and the client has to parse it again.
QByteArray completion(const QString &content)
{
    const QJsonObject message { { u"role"_s, u"assistant"_s }, { u"content"_s, content } };
    return QJsonDocument(QJsonObject { { u"choices"_s, QJsonArray { QJsonObject { { u"message"_s, message } } } } })
        .toJson(QJsonDocument::Compact);
}

} // namespace

class OrganizerRoadTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::openAI };
    CloudAccount m_account;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QStandardPaths::setTestModeEnabled(true);
    }

    void anEndedConversationBecomesANote()
    {
        NoteFixtures::TestVault vault;
        Settings::shared().setValue(SettingsKeys::workspaceOrganizerEnabled, true);
        QVERIFY(m_net.startServer());
        // Goes into the private keyring started in initTestCase, so the client finds a key without
        // using the user's own keyring.
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        QDir data(AppPaths::dataDirectory());
        // Removes memory files left by an earlier run. It has to happen before the manager is
        // constructed, because the test later expects exactly one placement.
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        CloudDatabase::setShared(nullptr);
        CloudKitManager memories(m_account);

        Workspace work = Workspace::blank(u"Work"_s, 0);
        work.folder = u"Work"_s;
        work.isDefault = true;
        // With no category marked for review and a threshold of 0.1, the item can be filed
        // directly; a held plan would wait in the inbox and leave no note to find.
        work.organization.alwaysReviewCategories.clear();
        work.organization.autoFileThreshold = 0.1;
        const QString workspacesPath = vault.dir.filePath(u"workspaces.dat"_s);
        QFile file(workspacesPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(WorkspaceCoding::encode({ work }));
        file.close();
        WorkspaceStore::Services storeServices;
        storeServices.file = WorkspaceStore::sealedFile(workspacesPath,
            [](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t); }, [](QByteArrayView t) { return AtRestEnvelope::openUtf8(t); });
        storeServices.cloud = []() -> CloudDatabase & { return CloudDatabase::shared(); };
        // Nothing awaits ensureLoaded here, so the workspace list has to be loaded in the course
        // of the run itself.
        WorkspaceStore store(std::move(storeServices));
        OrganizerInbox inbox(OrganizerInbox::applicationServices(vault.dir.filePath(u"inbox.dat"_s)));
        MemoryOrganizer::Services services;
        services.workspaces = &store;
        services.memories = &memories;
        services.inbox = &inbox;
        services.settings = &Settings::shared();
        services.writer = vault.services;
        services.index = [&vault]() -> ObsidianIndex & { return *vault.index; };
        MemoryOrganizer organizer(services);

        BrainStore brain(vault.dir.filePath(u"brain.dat"_s), memories);
        OrganizerOnlyHandoffs handoffs(brain);
        // The hand-off is installed as a raw pointer to a local, and the organizer callback below
        // captures a local by reference. Both must be uninstalled before this function returns.
        MemoryHandoffs::setShared(&handoffs);
        BrainHandoffs::setOrganizer([&organizer](QList<MemoryExtractedItem> items, QString category) -> QCoro::Task<void> {
            // An unknown category name falls back to reference. The lambda is a coroutine that
            // reaches organizer through its closure, so the installed callback must stay alive
            // until this await has finished.
            auto organizing = organizer.organizeAll(std::move(items),
                MemoryCategories::parse(category).value_or(MemoryCategory::reference));
            (void)co_await organizing;
        });
        // Declared after the objects it guards, so it runs before they are destroyed. It also runs
        // when a failed check returns early, which leaves no dangling pointer behind for later
        // code.
        const auto restore = qScopeGuard([] {
            BrainHandoffs::setOrganizer({});
            MemoryHandoffs::setShared(nullptr);
        });

        const QString proposal
            = u"[{\"id\":\"r1\",\"subject\":\"User\",\"predicate\":\"works_at\",\"object\":\"Globex\",\"title\":\"Works at Globex\","
              u"\"summary\":\"User works at Globex.\",\"category\":\"company\",\"aliases\":[],\"evidence\":{\"message\":0,"
              u"\"quote\":\"I work at Globex now\"},\"relationships\":[]}]"_s;
        // The handler holds its own copy of the proposal and answers each matching request with
        // the same text.
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply([proposal](const RecordedRequest &) {
            return FakeHttpResponse::json(completion(proposal));
        });
        // "conv-7" and "Editor" are looked for again in the finished note, as the conversation of
        // the evidence and as source-app.
        const EndedConversationMemoryInput input { { AnthropicClient::Message::plain(u"user"_s, u"Hi! I work at Globex now."_s),
                                                       AnthropicClient::Message::plain(u"assistant"_s, u"Congratulations!"_s) },
            0, false, u"conv-7"_s, u"Editor"_s, std::nullopt, {} };
        // This is the only wait, so the hand-off and the write to disk have to be complete when
        // the job returns.
        QCoro::waitFor(MemoryExtractionJob::run(input, memories));

        QStringList notes;
        // Searches below Work at every depth, because the note may be placed in a subfolder.
        QDirIterator it(vault.root + u"/Work"_s, { u"*.md"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            notes.append(QDir(vault.root).relativeFilePath(it.next()));
        // Also protects the calls to first() below, since a failed comparison leaves the function.
        QCOMPARE(notes.size(), 1);
        const QString text = QString::fromUtf8(vault.read(notes.first()));
        QVERIFY2(text.contains(u"source-app: Editor\n"_s), qPrintable(text));
        // The proposal counts messages from 0 and the note counts them from 1, so index 0 appears
        // as "message 1".
        QVERIFY(text.contains(u"## Evidence\n- I work at Globex now\n  - Conversation `conv-7`, message 1"_s));
        const CloudKitManager::Placements placements = memories.currentPlacements();
        QCOMPARE(placements.size(), 1);
        // The placement stores the path relative to the vault root, the same form the search above
        // produced.
        QCOMPARE(placements.first().notePath, std::optional(notes.first()));
        m_net.stopServer();
    }
};

QTEST_MAIN(OrganizerRoadTest)
#include "organizerroadtest.moc"
