// test-lock: memory-files
// The organizer's road on a real vault folder with its index, the real memory store and a sealed
// inbox: filing, queuing, a contradiction resolved, re-planning after a rule change, and the tools
// through the real dispatcher, a failed write putting its plan back.
#include "organizer/MemoryOrganizer.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/OrganizerTools.h"
#include "organizer/WorkspaceStore.h"

#include "account/AtRestEnvelope.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/AppPaths.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "knowledge/memory/CloudKitManager.h"
#include "platform/PrivateKeyring.h"
#include "vault/NoteFixtures.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// A minimal tool scope that lets the dispatcher run without a chat behind it. It records progress
// labels and citations in public members, so a test can check what a tool reported, and the test
// fills in source before the call. It is its own scopeOwner(), so it has to outlive the calls made
// with it.
class Conversation final : public QObject, public ToolCallScope {
public:
    Conversation()
        : ledgerStore(nullptr, ledgerClock)
    {
    }
    QStringList labels;
    QList<VaultCitation> citations;
    ReviewFlows::TurnGuards guards;
    ReviewFlows cards;
    // Members are initialised in declaration order, so this clock must stay above ledgerStore,
    // whose constructor takes it.
    ManualClock ledgerClock;
    ActionLedger ledgerStore;
    QStringList documents;
    ToolConversationSource source;

    void showProgress(const QString &label) override { labels.append(label); }
    ReviewFlows::TurnGuards &turnGuards() override { return guards; }
    ReviewFlows &reviewCards() override { return cards; }
    // Finishes at once with a default outcome, so no tool can hang here waiting for a user.
    QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft) override { co_return EmailReviewOutcome {}; }
    ActionLedger &ledger() override { return ledgerStore; }
    void addVaultToolCitations(const QList<VaultCitation> &added) override { citations.append(added); }
    const QStringList &conversationDocumentIDs() const override { return documents; }
    // The optional is engaged but holds a null QUuid, which is not the same as returning nullopt.
    std::optional<QUuid> requestID() const override { return QUuid(); }
    ConversationToolUse marksSoFar() const override { return {}; }
    QObject *scopeOwner() override { return this; }
    ToolConversationSource conversationSource() const override { return source; }
};

// The folder equals the name, which is why the note paths expected below start with "Work/" or
// "Personal/". Each call builds a new workspace from blank().
Workspace workspace(const QString &name, int sortIndex, bool isDefault)
{
    Workspace w = Workspace::blank(name, sortIndex);
    w.folder = name;
    w.isDefault = isDefault;
    w.organization.autoFileThreshold = 0.4;
    return w;
}

// Varies only the key, summary and category. The title is the first 30 characters of the summary:
// "Acme decided to use Postgres" has 28 and stays whole, while "Ana works at Acme as a recruiter"
// has 32 and loses its last two letters. The title becomes the note's file name, so a longer
// summary would change the expected path.
MemoryRecordLogic::Record record(const QString &key, const QString &summary, const QString &category)
{
    MemoryRecordLogic::Record r;
    r.key = key;
    r.subject = u"Acme"_s;
    r.predicate = MemoryRecordLogic::Predicate::uses;
    r.object = u"Postgres"_s;
    r.title = summary.left(30);
    r.summary = summary;
    r.category = category;
    r.evidence = { { u"conv-1"_s, 1, summary } };
    // The fixture's fixed time keeps the record the same whenever the test runs.
    r.createdAt = MemoryTime::fromDateTime(NoteFixtures::fixedNow());
    r.updatedAt = r.createdAt;
    r.extractor = u"test"_s;
    return r;
}

// Copies the record's fields into the item and attaches the record itself. The shared key lets a
// test find the placement and the queued plan by record.key, and the attached record is what the
// filed note embeds.
WorkspaceRouterLogic::ExtractedItem itemOf(const MemoryRecordLogic::Record &r)
{
    WorkspaceRouterLogic::ExtractedItem item;
    item.key = r.key;
    item.title = r.title;
    item.summary = r.summary;
    item.proposedCategory = r.category;
    item.record = r;
    return item;
}

// Runs the event loop until the coroutine finishes and hands back its result, so test code can
// stay sequential. Other events are processed meanwhile.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

// Each test gets its own vault, memory store, inbox, workspace store, organizer and dispatcher.
// init() builds the lower parts and useWorkspaces() puts the rest on top. The organizer is given
// raw pointers to the others, so the order of construction and teardown matters.
class OrganizerFlowTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    // Shared by all tests of the run and passed to each new CloudKitManager, so it is declared
    // above m_memories and destroyed after it.
    CloudAccount m_account;
    std::unique_ptr<NoteFixtures::TestVault> m_vault;
    std::unique_ptr<CloudKitManager> m_memories;
    std::unique_ptr<WorkspaceStore> m_store;
    std::unique_ptr<OrganizerInbox> m_inbox;
    std::unique_ptr<MemoryOrganizer> m_organizer;
    // The tool executor is constructed with this bus. cleanup() leaves it alone, and init()
    // replaces it only after the old dispatcher is gone.
    std::unique_ptr<EventBus> m_bus;
    std::unique_ptr<ToolDispatcher> m_dispatcher;

    // Sends raw input text through the real dispatcher, so parsing and error replies are tested
    // too. It returns once the tool has finished, when the labels and citations in the
    // conversation can be checked.
    DispatchedTool call(Conversation &conversation, const QString &name, const QString &input)
    {
        return wait(m_dispatcher->dispatch(ToolCallRequest { u"call-1"_s, name, input }, conversation));
    }

    // Writes the list to disk, loads it through a real store, then builds the organizer and
    // dispatcher on that store. A test may call it again to change the workspaces: the vault,
    // memories and inbox stay, while store, organizer and dispatcher are replaced.
    void useWorkspaces(const QList<Workspace> &list)
    {
        QFile file(m_vault->dir.filePath(u"workspaces.dat"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The encoded list is written without sealing, although the store reads through the sealed
        // file functions. The size check below proves that this form loads as well.
        file.write(WorkspaceCoding::encode(list));
        file.close();
        WorkspaceStore::Services services;
        services.file = WorkspaceStore::sealedFile(file.fileName(), [](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t); },
            [](QByteArrayView t) { return AtRestEnvelope::openUtf8(t); });
        services.cloud = []() -> CloudDatabase & { return CloudDatabase::shared(); };
        m_store = std::make_unique<WorkspaceStore>(std::move(services));
        // Loading is asynchronous, so it has to finish before workspaces() is read.
        wait(m_store->ensureLoaded());
        QCOMPARE(m_store->workspaces().size(), list.size());
        MemoryOrganizer::Services organizer;
        organizer.workspaces = m_store.get();
        organizer.memories = m_memories.get();
        organizer.inbox = m_inbox.get();
        organizer.settings = &Settings::shared();
        organizer.writer = m_vault->services;
        // The index is looked up at each use through m_vault, so the vault must live as long as
        // the organizer can still run.
        organizer.index = [this]() -> ObsidianIndex & { return *m_vault->index; };
        m_organizer = std::make_unique<MemoryOrganizer>(organizer);
        m_dispatcher = std::make_unique<ToolDispatcher>();
        QVERIFY(m_dispatcher->add(ToolOrder::organizer, std::make_unique<OrganizerToolExecutor>(*m_organizer, *m_bus)));
    }

private Q_SLOTS:
    // Runs once, before any init(). The private keyring has to be in use before the first file is
    // sealed or opened.
    void initTestCase()
    {
        // start() returns an empty string on success and otherwise the reason, which becomes the
        // failure message.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        // From here QStandardPaths gives test locations. This has to come before init(), which
        // deletes memory files from the application's data directory.
        QStandardPaths::setTestModeEnabled(true);
    }

    // Builds from the bottom up: the vault first because the inbox and workspace files live in its
    // folder, and useWorkspaces() last because it takes pointers to the memories and the inbox.
    void init()
    {
        m_vault = std::make_unique<NoteFixtures::TestVault>();
        Settings::shared().setValue(SettingsKeys::workspaceOrganizerEnabled, true);
        QDir data(AppPaths::dataDirectory());
        // Memory files lie outside the vault's temporary folder and would survive from one test to
        // the next, so they are removed before the new store is made.
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        CloudDatabase::setShared(nullptr);
        m_memories = std::make_unique<CloudKitManager>(m_account);
        m_inbox = std::make_unique<OrganizerInbox>(OrganizerInbox::applicationServices(m_vault->dir.filePath(u"inbox.dat"_s)));
        m_bus = std::make_unique<EventBus>();
        Workspace work = workspace(u"Work"_s, 1, false);
        // This rule sends anything mentioning "acme" to Work. An item that no rule matches, such
        // as the garden idea in later tests, lands in Personal, the default.
        work.rules = { RoutingRule { QUuid::createUuid(), RoutingRule::Field::text, RoutingRule::Match::contains,
            u"acme"_s, 2.0, false } };
        useWorkspaces({ workspace(u"Personal"_s, 0, true), work });
    }

    // Goes from users to what they use: the dispatcher's tools call the organizer, the organizer
    // points at the store, inbox and memories, and the vault owns the folder that holds their
    // files. Another order would leave a live object with a dangling pointer.
    void cleanup()
    {
        m_dispatcher.reset();
        m_organizer.reset();
        m_store.reset();
        m_inbox.reset();
        m_memories.reset();
        m_vault.reset();
    }

    // Two items go through one batch and take the two possible roads: the decision is written as a
    // note, the person waits in the inbox.
    void batchFilesAndQueues()
    {
        const MemoryRecordLogic::Record decided = record(u"acme_uses_postgres"_s, u"Acme decided to use Postgres"_s, u"decision"_s);
        const MemoryRecordLogic::Record person = record(u"ana_at_acme"_s, u"Ana works at Acme as a recruiter"_s, u"person"_s);
        // Both memories are saved before the batch, because the checks below read the placement of
        // each from the memory store by its key.
        wait(m_memories->saveMemory(decided.key, decided.summary, u"extracted"_s, {}, decided));
        wait(m_memories->saveMemory(person.key, person.summary, u"extracted"_s, {}, person));
        // Plans come back in the order of the items, so at(0) is the decision.
        const QList<OrganizationPlan> plans
            = wait(m_organizer->organizeAll({ itemOf(decided), itemOf(person) }, MemoryCategory::reference));
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans.at(0).workspaceName, u"Work"_s);
        QVERIFY(!plans.at(0).disposition.isReview());
        // value() gives a default placement for an unknown key, so this optional is engaged either
        // way. It is notePath that shows a note was written.
        const std::optional<MemoryPlacement> placed = m_memories->currentPlacements().value(decided.key);
        QVERIFY(placed->notePath);
        // The path is the workspace folder, the folder for the decision category, and the title.
        QCOMPARE(*placed->notePath, u"Work/Decisions/Acme decided to use Postgres.md"_s);
        const QString note = QString::fromUtf8(m_vault->read(*placed->notePath));
        QVERIFY(note.contains(u"quorvel-key: acme_uses_postgres\n"_s));
        QVERIFY(note.contains(MemoryRecordLogic::organizedRecordBlock(decided)));
        // The note's log line carries the day, the workspace and the rule that decided it, spelled
        // out from the rule's field, match and text.
        QVERIFY(note.contains(u"- 2025-03-07 — Filed into Work — your rule: Text contains \"acme\"\n"_s));

        // A person always waits in this workspace; its memory is placed without a note.
        QCOMPARE(m_inbox->pendingCount(), 1);
        QCOMPARE(m_inbox->pendingItems().first().plan.item.key, person.key);
        QVERIFY(!m_memories->currentPlacements().value(person.key).notePath);

        // Filing the same plan again finds its record already written and writes nothing.
        OrganizationPlan again = plans.at(0);
        again.existingNotePath = *placed->notePath;
        QCOMPARE(wait(m_organizer->file(again, std::nullopt)), placed->notePath);
        // Counting the files catches a second copy under another name, which the returned path
        // alone would not show.
        QCOMPARE(QDir(m_vault->root + u"/Work/Decisions"_s).entryList(QDir::Files).size(), 1);
    }

    // Routing looks for stored memories near an item. The test asks before and after saves and
    // deletions, so an answer kept from an earlier batch would be noticed.
    void memoryNeighboursFollowTheStore()
    {
        // Only the title is filled in, so it is the only text a memory can be matched on.
        const auto neighbourKeys = [this](const QString &text) {
            WorkspaceRouterLogic::ExtractedItem item;
            item.title = text;
            QStringList keys;
            for (const WorkspaceRouterLogic::MemoryNeighbour &n : wait(m_organizer->routingContext({ item })).memoryNeighbours)
                keys.append(n.key);
            return keys;
        };
        wait(m_memories->saveMemory(u"tomato_plan"_s, u"Plant tomatoes in May"_s, u"user"_s, {}, std::nullopt));
        // The fourth argument links this memory to tomato_plan. "raised garden beds" shares no
        // word with "Plant tomatoes in May", so tomato_plan can be found only through this link.
        wait(m_memories->saveMemory(
            u"garden_beds"_s, u"Raised garden beds in the yard"_s, u"user"_s, { u"tomato_plan"_s }, std::nullopt));
        QVERIFY(neighbourKeys(u"raised garden beds"_s).contains(u"tomato_plan"_s));
        // Nothing stored matches yet. The same question is asked again after the next two saves
        // and must then have an answer.
        QVERIFY(neighbourKeys(u"compost worms"_s).isEmpty());

        // Memories saved after a batch are matched by the next one.
        wait(m_memories->saveMemory(u"worm_farm"_s, u"A worm farm in the shed"_s, u"user"_s, {}, std::nullopt));
        wait(m_memories->saveMemory(
            u"compost_bin"_s, u"Compost worms near the bin"_s, u"user"_s, { u"worm_farm"_s }, std::nullopt));
        QVERIFY(neighbourKeys(u"compost worms"_s).contains(u"worm_farm"_s));
        // And a deleted one is gone from them.
        wait(m_memories->deleteMemory(u"tomato_plan"_s));
        // garden_beds still matches and was saved with a link to tomato_plan, so this shows that a
        // link does not bring back a deleted memory.
        QVERIFY(!neighbourKeys(u"raised garden beds"_s).contains(u"tomato_plan"_s));
    }

    // A note says Paris and a new item says Berlin. The plan has to be held for review, and each
    // resolution is then tried on the same plan.
    void contradictionUpdated()
    {
        QVERIFY(m_vault->write(u"Work/People/Ana.md"_s, "# Ana\n\nAna lives in Paris\n"));
        // The note was written straight to the folder, so the index must crawl it before the plan
        // can find it.
        QVERIFY(m_vault->crawl());
        WorkspaceRouterLogic::ExtractedItem item;
        item.title = u"Ana"_s;
        item.summary = u"Ana lives in Berlin"_s;
        // The tag is the only place where this item mentions "acme", the word the Work rule looks
        // for.
        item.tags = { u"acme"_s };
        auto context = wait(m_organizer->routingContext({ item }));
        const std::optional<OrganizationPlan> plan
            = wait(m_organizer->plan(item, MemoryCategory::person, std::nullopt, std::nullopt, std::nullopt, context));
        QVERIFY(plan && plan->conflict);
        // The basis quotes the words both sentences share, lower-cased and without "in", and then
        // the old and the new value.
        QCOMPARE(plan->conflict->basis, u"\"ana lives\" — was paris, now berlin"_s);
        QCOMPARE(*plan->disposition.review, WorkspaceRouterLogic::ReviewReason::conflicts(u"Ana"_s));
        // Keep comes first on purpose: it returns no path, and the exact text compared at the end
        // proves that it wrote nothing either.
        QVERIFY(!wait(m_organizer->file(*plan, OrganizedNoteLogic::ConflictResolution::keep)));
        QCOMPARE(wait(m_organizer->file(*plan, OrganizedNoteLogic::ConflictResolution::update)),
            std::optional<QString>(u"Work/People/Ana.md"_s));
        // Update leaves the old sentence in place and appends a dated section with the new one and
        // the sentence it supersedes.
        QCOMPARE(m_vault->read(u"Work/People/Ana.md"_s),
            QByteArray("# Ana\n\nAna lives in Paris\n\n## Updated — 2025-03-07\n\nAna lives in Berlin\n\nSupersedes: Ana lives in Paris\n"));
    }

    // A plan is queued for Personal, a rule is added to Work, and the re-plan has to move the plan
    // there without making a new inbox entry.
    void replanAfterARuleChange()
    {
        WorkspaceRouterLogic::ExtractedItem item;
        item.title = u"Garden idea"_s;
        item.summary = u"What if the garden had raised beds"_s;
        auto context = wait(m_organizer->routingContext({ item }));
        std::optional<OrganizationPlan> plan
            = wait(m_organizer->plan(item, MemoryCategory::idea, std::nullopt, std::nullopt, std::nullopt, context));
        QVERIFY(plan);
        QCOMPARE(plan->workspaceName, u"Personal"_s);
        m_inbox->enqueue(*plan);
        // Remembered because a re-plan must keep the entry's id, whereas enqueuing a newer plan
        // for the same thing gives a new one.
        const QUuid id = m_inbox->state().pending.first().id;
        // This is a copy, so the added rule has no effect until upsert() stores it.
        Workspace work = *m_store->workspace(u"Work"_s);
        work.rules.append(RoutingRule { QUuid::createUuid(), RoutingRule::Field::text, RoutingRule::Match::contains,
            u"garden"_s, 3.0, false });
        m_store->upsert(work);
        // Must come before the call that logs. It also makes the test fail if the message never
        // arrives, so it checks the count of 1.
        QTest::ignoreMessage(QtInfoMsg, "Re-planned 1 queued item(s) after a workspace change.");
        wait(m_organizer->replanInbox());
        QCOMPARE(m_inbox->state().pending.first().id, id);
        QCOMPARE(m_inbox->state().pending.first().plan.workspaceName, u"Work"_s);
        wait(m_organizer->replanInbox()); // nothing changes: nothing logged
    }

    void deletingAWorkspaceReplansOnlyThePlansNamingIt()
    {
        // Copied before useWorkspaces() replaces the store it came from. The copy keeps its rule
        // and id, so work.id still names Work in the new store.
        Workspace work = *m_store->workspace(u"Work"_s);
        Workspace side = workspace(u"Side"_s, 2, false);
        useWorkspaces({ workspace(u"Personal"_s, 0, true), work, side });
        // Plans an item in a fresh context and puts it at the end of the inbox, so the positions
        // below follow the order of the calls.
        const auto queue = [this](const QString &title, const QString &summary) {
            WorkspaceRouterLogic::ExtractedItem item;
            item.title = title;
            item.summary = summary;
            auto context = wait(m_organizer->routingContext({ item }));
            const std::optional<OrganizationPlan> plan
                = wait(m_organizer->plan(item, MemoryCategory::idea, std::nullopt, std::nullopt, std::nullopt, context));
            QVERIFY(plan);
            m_inbox->enqueue(*plan);
        };
        queue(u"Acme roadmap"_s, u"Acme plans a new roadmap"_s);
        queue(u"Garden idea"_s, u"What if the garden had raised beds"_s);
        QCOMPARE(m_inbox->state().pending.at(0).plan.workspaceName, u"Work"_s);
        QCOMPARE(m_inbox->state().pending.at(1).plan.workspaceName, u"Personal"_s);
        // A rule that a full re-plan would follow: the garden idea would move to Side.
        side.rules.append(RoutingRule { QUuid::createUuid(), RoutingRule::Field::text, RoutingRule::Match::contains,
            u"garden"_s, 3.0, false });
        m_store->upsert(side);
        QVERIFY(m_store->remove(work.id));
        QTest::ignoreMessage(QtInfoMsg, "Re-planned 1 queued item(s) after a workspace change.");
        // The id limits the re-plan to plans that name the deleted workspace. The Acme plan gets a
        // new home, and the garden idea stays in Personal despite Side's new rule.
        wait(m_organizer->replanInbox(work.id));
        QVERIFY(m_inbox->state().pending.at(0).plan.workspaceID != work.id);
        QCOMPARE(m_inbox->state().pending.at(1).plan.workspaceName, u"Personal"_s);
    }

    // One conversation runs through the tools in order, and later steps rely on earlier ones: the
    // note that is filed is then explained and moved.
    void toolsThroughTheDispatcher()
    {
        Conversation conversation;
        conversation.source.app = u"Mail"_s;
        // "[1]" parses as JSON but is not an object. It is refused before the tool starts, so no
        // progress label appears.
        QCOMPARE(call(conversation, u"organize_note"_s, u"[1]"_s).result.content,
            u"The tool input was not valid JSON. Retry with a well-formed input object."_s);
        QVERIFY(conversation.labels.isEmpty());

        // Blank content counts as empty. This time the tool itself refuses, after its progress
        // label was shown.
        DispatchedTool missing = call(conversation, u"organize_note"_s, u"{\"content\":\"  \"}"_s);
        QCOMPARE(missing.result.content, u"A non-empty \"content\" is required."_s);
        QVERIFY(missing.result.isError);
        QCOMPARE(conversation.labels, QStringList { u"Filing a note…"_s });

        DispatchedTool unknown = call(conversation, u"organize_note"_s, u"{\"content\":\"x\",\"workspace\":\"Jobs\"}"_s);
        QCOMPARE(unknown.result.content,
            u"There's no workspace called \"Jobs\". The user has: Personal, Work. Ask which one they meant."_s);

        // No workspace is given, so the "acme" rule picks Work. The category may be given as the
        // folder name "Decisions".
        DispatchedTool filed = call(conversation, u"organize_note"_s,
            u"{\"content\":\"Acme chose Postgres for billing\",\"title\":\"Billing database\",\"category\":\"Decisions\"}"_s);
        QVERIFY2(!filed.result.isError, qPrintable(filed.result.content));
        QVERIFY(filed.result.content.startsWith(u"Written to Work/Decisions/Billing database.md.\nTitle: Billing database\n"_s));
        QCOMPARE(filed.activity, std::optional<QString>(u"Filed \"Billing database\" into Work"_s));
        // The source app comes from the conversation, not from the tool's input.
        QVERIFY(m_vault->read(u"Work/Decisions/Billing database.md"_s).contains("source-app: Mail"));

        DispatchedTool listed = call(conversation, u"list_workspaces"_s, u"{}"_s);
        QCOMPARE(listed.result.content, u"- Personal → Personal (default)\n- Work → Work (1 rule)"_s);

        // Indexing started by the write has to settle, and the crawl then makes the new note
        // findable by its bare name in the link below.
        QCoro::waitFor(m_vault->indexer->settled());
        QVERIFY(m_vault->crawl());
        DispatchedTool explained = call(conversation, u"explain_note"_s, u"{\"path\":\"[[Billing database]]\"}"_s);
        QVERIFY2(explained.result.content.contains(u"Filed into: Work ▸ decision"_s), qPrintable(explained.result.content));
        QCOMPARE(conversation.citations.size(), 1);
        QCOMPARE(call(conversation, u"explain_note"_s, u"{\"path\":\"Nowhere.md\"}"_s).result.content,
            u"There's no note at \"Nowhere.md\" in the vault."_s);

        // "pers" is enough to name Personal. One path exists and one does not: the good one moves,
        // the other is listed with a reason, and the call is still no error. The moved note keeps
        // its file name but not its Decisions folder.
        DispatchedTool moved = call(conversation, u"move_notes"_s,
            u"{\"workspace\":\"pers\",\"paths\":[\"Work/Decisions/Billing database.md\",\"Gone.md\"]}"_s);
        QVERIFY(!moved.result.isError);
        QVERIFY(moved.result.content.startsWith(
            u"Moved 1 note into Personal:\n- Work/Decisions/Billing database.md → Personal/Billing database.md\nCouldn't move:\n- Gone.md ("_s));

        call(conversation, u"block_source"_s, u"{\"app\":\"Signal\"}"_s);
        // The store may change after the tool has answered, so this polls with the event loop
        // running instead of checking once.
        QTRY_VERIFY(m_store->workspace(u"Work"_s)->privacy.blockedApps.contains(u"Signal"_s));
    }

    // Approving everything must lose nothing: a plan whose write fails goes back as it was, and
    // one with a detected secret is not filed at all.
    void inboxToolsKeepWhatFails()
    {
        Conversation conversation;
        // A file where the folder would go: the write fails.
        QVERIFY(m_vault->write(u"Personal"_s, "not a folder"));
        WorkspaceRouterLogic::ExtractedItem item;
        item.title = u"Loose thought"_s;
        item.summary = u"Maybe plant tulips"_s;
        auto context = wait(m_organizer->routingContext({ item }));
        const std::optional<OrganizationPlan> plan
            = wait(m_organizer->plan(item, MemoryCategory::idea, std::nullopt, std::nullopt, std::nullopt, context));
        QVERIFY(plan);
        m_inbox->enqueue(*plan);
        // The same plan with a secret and another title. The item has no key, so without the new
        // title it would replace the first entry.
        OrganizationPlan secret = *plan;
        secret.title = u"Token"_s;
        secret.detectedSecrets = { u"API key or secret"_s };
        m_inbox->enqueue(secret);
        // A copy, found by title because the order of entries is not the point here. It is
        // compared with the entry after the failed write.
        const InboxItem before = *std::find_if(m_inbox->state().pending.cbegin(), m_inbox->state().pending.cend(),
            [](const InboxItem &i) { return i.plan.title == u"Loose thought"_s; });

        QSignalSpy shown(m_bus.get(), &EventBus::posted);
        DispatchedTool listed = call(conversation, u"review_inbox"_s, u"{}"_s);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), EventNames::showOrganizerInbox);
        // Token was queued last but is listed first.
        QVERIFY(listed.result.content.startsWith(u"2 items waiting:\n- Token → Personal ▸ Personal/Ideas ("_s));
        QVERIFY(listed.result.content.contains(u"[needs a look]"_s));
        QCOMPARE(listed.activity, std::optional<QString>(u"Opened your inbox (2 waiting)"_s));

        // The failed write is expected to log this, and the test fails if it does not.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^Organized write FAILED \\("_s));
        DispatchedTool approved = call(conversation, u"review_inbox"_s, u"{\"action\":\"approve_all\"}"_s);
        // The one item that still needs a look is Token. The plan that failed is not counted as
        // filed, yet both are still pending.
        QCOMPARE(approved.result.content,
            u"Filed 0 items. 1 still needs the user to look — they hold a credential or contradict an existing note."_s);
        QCOMPARE(m_inbox->pendingCount(), 2);
        const auto after = std::find_if(m_inbox->state().pending.cbegin(), m_inbox->state().pending.cend(),
            [](const InboxItem &i) { return i.plan.title == u"Loose thought"_s; });
        QCOMPARE(*after, before);
    }
};

// Supplies the application object and event loop that wait() and QTRY_VERIFY depend on.
QTEST_MAIN(OrganizerFlowTest)
#include "organizerflowtest.moc"
