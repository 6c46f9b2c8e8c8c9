// test-lock: memory-files
// The memory tools on the real store and the real confirmation card: the order of checks, the
// per-turn limit, the credential guard, private workspaces, the search capture and the confirm task.
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryTools.h"

#include "conversation/ledger/ActionLedger.h"
#include "base/AppPaths.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>
#include <QCoroTimer>

using namespace Qt::StringLiterals;
using MemoryLifecycleLogic::Change;
using MemoryLifecycleLogic::ChangeKind;

namespace {

/// The conversation as a tool call sees it, with the real cards.
class Conversation final : public QObject, public ToolCallScope {
public:
    explicit Conversation(CloudKitManager &store)
        : ledgerClock()
        , ledgerStore(nullptr, ledgerClock)
    {
        ReviewFlows::Writes writes;
        writes.applyMemoryChange = [&store](Change change) -> QCoro::Task<void> {
            co_await store.applyChange(std::move(change));
        };
        cards.setWrites(std::move(writes));
    }

    QStringList labels;
    ReviewFlows::TurnGuards guards;
    ReviewFlows cards;
    ConversationToolUse marks;
    ManualClock ledgerClock;
    ActionLedger ledgerStore;
    QStringList documents;

    void showProgress(const QString &label) override { labels.append(label); }
    ReviewFlows::TurnGuards &turnGuards() override { return guards; }
    ReviewFlows &reviewCards() override { return cards; }
    QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft) override { co_return EmailReviewOutcome {}; }
    ActionLedger &ledger() override { return ledgerStore; }
    void addVaultToolCitations(const QList<VaultCitation> &) override { }
    const QStringList &conversationDocumentIDs() const override { return documents; }
    std::optional<QUuid> requestID() const override { return QUuid(); }
    ConversationToolUse marksSoFar() const override { return marks; }
    QObject *scopeOwner() override { return this; }
};

/// Answers the card as soon as it shows.
void answerCards(Conversation &conversation, std::function<void(ReviewFlows &)> answer)
{
    QObject::connect(&conversation.cards, &ReviewFlows::memoryChangeFlowChanged, &conversation, [&conversation, answer] {
        if (conversation.cards.memoryChange().state())
            QTimer::singleShot(0, &conversation, [&conversation, answer] { answer(conversation.cards); });
    });
}

ToolCallRequest call(const QString &name, const QString &input)
{
    return { u"call-1"_s, name, input };
}

} // namespace

class MemoryToolsTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    CloudAccount m_account;
    std::unique_ptr<CloudKitManager> m_store;
    std::unique_ptr<ToolDispatcher> m_dispatcher;

    DispatchedTool run(Conversation &conversation, const QString &name, const QString &input)
    {
        return QCoro::waitFor(m_dispatcher->dispatch(call(name, input), conversation));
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
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        CloudDatabase::setShared(nullptr);
        m_store = std::make_unique<CloudKitManager>(m_account);
        QCoro::waitFor(m_store->saveMemory(u"works_at_acme"_s, u"Works at Acme"_s, u"user"_s, {}, std::nullopt));
        QCoro::waitFor(m_store->saveMemory(u"likes_tea"_s, u"Likes green tea"_s, u"user"_s, {}, std::nullopt));
        m_dispatcher = std::make_unique<ToolDispatcher>();
        QVERIFY(m_dispatcher->add(ToolOrder::memory, std::make_unique<MemoryToolExecutor>(*m_store)));
    }

    void cleanup()
    {
        m_dispatcher.reset();
        m_store.reset();
    }

    void refusalsBeforeTheCard_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("mailRead");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        QTest::newRow("missing fact") << u"remember"_s << u"{\"fact\":\"   \"}"_s << false << u"`fact` is required."_s
                                      << true;
        QTest::newRow("missing new fact") << u"update_memory"_s << u"{\"memory\":\"likes_tea\"}"_s << false
                                          << u"`memory` and `new_fact` are required."_s << true;
        QTest::newRow("missing memory") << u"forget_memory"_s << u"{}"_s << false << u"`memory` is required."_s << true;
        QTest::newRow("already known") << u"remember"_s << u"{\"fact\":\"The user works at Acme.\"}"_s << false
                                       << u"Already remembered: \"Works at Acme\". Nothing was changed."_s << false;
        QTest::newRow("update to the same text")
            << u"update_memory"_s << u"{\"memory\":\"likes_tea\",\"new_fact\":\"likes green tea\"}"_s << false
            << u"Already remembered: \"Likes green tea\". Nothing was changed."_s << false;
        QTest::newRow("no match") << u"forget_memory"_s << u"{\"memory\":\"my favourite volcano\"}"_s << false
                                  << u"No stored memory matches that. Nothing was changed."_s << true;
        QTest::newRow("credential") << u"remember"_s
                                    << u"{\"fact\":\"My key is sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789AB\"}"_s
                                    << false
                                    << u"That looks like it contains a password or key. Memories are sent with every "
                                       "conversation, so credentials don't belong there — nothing was saved."_s
                                    << true;
        QTest::newRow("mail was read") << u"remember"_s << u"{\"fact\":\"Is vegetarian now\"}"_s << true
                                       << u"This conversation read the user's email, so nothing from it can be saved "
                                          "to memory. Tell them they can add it themselves in Settings ▸ Memory."_s
                                       << true;
    }
    void refusalsBeforeTheCard()
    {
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(bool, mailRead);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        Conversation conversation(*m_store);
        conversation.marks.mailboxContentReadThisConversation = mailRead;
        QSignalSpy cards(&conversation.cards, &ReviewFlows::memoryChangeFlowChanged);
        const DispatchedTool answer = run(conversation, name, input);
        QCOMPARE(answer.result.content, text);
        QCOMPARE(answer.result.isError, isError);
        QCOMPARE(cards.count(), 0);
        QCOMPARE(conversation.guards.memoryChanges, 0);
        QCOMPARE(m_store->currentMemories().size(), 2);
    }

    void confirmedChangesReachTheFilesAndOnlyThreeCardsPerTurn()
    {
        Conversation conversation(*m_store);
        QList<Change> shown;
        answerCards(conversation, [&shown](ReviewFlows &cards) {
            shown.append(*cards.memoryChange().state());
            cards.confirmMemoryChange();
            cards.confirmMemoryChange(); // a second click while it is applied does nothing
        });
        DispatchedTool saved = run(conversation, u"remember"_s, u"{\"fact\":\"Is vegetarian\"}"_s);
        QCOMPARE(saved.result.content, u"Saved to memory: \"Is vegetarian\"."_s);
        QCOMPARE(saved.activity, u"Saved to memory"_s);
        QCOMPARE(CloudKitManager::loadMemoriesFile().value(u"is_vegetarian"_s), u"Is vegetarian"_s);

        DispatchedTool updated = run(conversation, u"update_memory"_s,
            u"{\"memory\":\"where I work\",\"new_fact\":\"Works at Globex\"}"_s);
        QCOMPARE(updated.result.content, u"Memory updated: \"Works at Acme\" is now \"Works at Globex\"."_s);
        const CloudKitManager::Memories afterUpdate = CloudKitManager::loadMemoriesFile();
        QVERIFY(!afterUpdate.contains(u"works_at_acme"_s));
        QCOMPARE(afterUpdate.value(u"works_at_globex"_s), u"Works at Globex"_s);

        // Forgetting stays allowed after the mailbox was read.
        conversation.marks.mailboxContentReadThisConversation = true;
        DispatchedTool forgot = run(conversation, u"forget_memory"_s, u"{\"memory\":\"likes_tea\"}"_s);
        QCOMPARE(forgot.result.content, u"Forgotten: \"Likes green tea\"."_s);
        QCOMPARE(forgot.activity, u"Forgot a memory"_s);
        QCOMPARE(conversation.labels,
            (QStringList { u"Saving to memory…"_s, u"Updating memory…"_s, u"Forgetting…"_s }));
        QCOMPARE(shown.size(), 3);

        DispatchedTool fourth = run(conversation, u"forget_memory"_s, u"{\"memory\":\"is_vegetarian\"}"_s);
        QCOMPARE(fourth.result.content,
            u"You've already asked about 3 memory changes in this response. List any others in your answer and let "
            "the user ask."_s);
        QVERIFY(fourth.result.isError);
        QCOMPARE(shown.size(), 3);
    }

    void declineAndStopAnswerFalse()
    {
        Conversation conversation(*m_store);
        answerCards(conversation, [](ReviewFlows &cards) { cards.dismissMemoryChange(); });
        DispatchedTool declined = run(conversation, u"forget_memory"_s, u"{\"memory\":\"likes_tea\"}"_s);
        QCOMPARE(declined.result.content,
            u"The user declined this memory change. Nothing was changed — don't ask again unless they bring it up."_s);
        QVERIFY(!declined.result.isError);
        QVERIFY(!declined.activity);
        QVERIFY(m_store->currentMemories().contains(u"likes_tea"_s));
        QCOMPARE(conversation.guards.memoryChanges, 1);

        Conversation stopped(*m_store);
        answerCards(stopped, [](ReviewFlows &cards) { cards.releaseForStop(); });
        QCOMPARE(run(stopped, u"remember"_s, u"{\"fact\":\"Runs on Sundays\"}"_s).result.content,
            declined.result.content);
        QVERIFY(!m_store->currentMemories().contains(u"runs_on_sundays"_s));
    }

    // A confirmation answers only the request it was given: a stop and an equal change asked again
    // while the first one is applied leave the new card waiting.
    void aConfirmTaskAnswersOnlyItsOwnRequest()
    {
        Conversation conversation(*m_store);
        // The store's write takes a moment, as a cloud mirror would.
        ReviewFlows::Writes slow;
        slow.applyMemoryChange = [store = m_store.get()](Change change) -> QCoro::Task<void> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            co_await store->applyChange(std::move(change));
        };
        conversation.cards.setWrites(std::move(slow));
        const Change change { ChangeKind::remember, std::nullopt, std::nullopt, u"is_vegan"_s, u"Is vegan"_s };
        std::optional<bool> first;
        std::optional<bool> second;
        auto asking = [](ReviewFlows &cards, Change asked, std::optional<bool> &into) -> QCoro::Task<void> {
            into = co_await cards.requestMemoryChangeConfirmation(std::move(asked));
        };
        auto one = asking(conversation.cards, change, first);
        conversation.cards.confirmMemoryChange(); // the apply runs in its own task
        conversation.cards.releaseForStop();
        QTRY_COMPARE(first, std::optional<bool>(false));
        auto two = asking(conversation.cards, change, second);
        QTRY_VERIFY(m_store->currentMemories().contains(u"is_vegan"_s));
        QTest::qWait(20);
        QVERIFY(!second);
        QVERIFY(conversation.cards.memoryChange().state());
        conversation.cards.dismissMemoryChange();
        QTRY_COMPARE(second, std::optional<bool>(false));
    }

    void privateMemoriesAreNeverMatchedListedOrQuoted()
    {
        const QUuid hidden = QUuid::createUuid();
        QCoro::waitFor(m_store->updatePlacement({ hidden, std::nullopt, std::nullopt }, u"works_at_acme"_s));
        m_store->setPrivateWorkspaces([hidden] { return QSet<QUuid> { hidden }; });
        Conversation conversation(*m_store);
        std::optional<Change> shown;
        answerCards(conversation, [&shown](ReviewFlows &cards) {
            shown = cards.memoryChange().state();
            cards.dismissMemoryChange();
        });
        QCOMPARE(run(conversation, u"forget_memory"_s, u"{\"memory\":\"works_at_acme\"}"_s).result.content,
            u"No stored memory matches that. Nothing was changed."_s);
        // Not quoted as already remembered, and the new key stays unique against the hidden one.
        run(conversation, u"remember"_s, u"{\"fact\":\"Works at Acme\"}"_s);
        QVERIFY(shown);
        QCOMPARE(shown->newKey, u"works_at_acme_2"_s);
        const DispatchedTool search = run(conversation, u"search_memory"_s, u"{\"query\":\"Acme\"}"_s);
        QVERIFY(search.result.content.startsWith(u"No stored memory matches “Acme” (1 memories in total)."_s));
        QVERIFY(search.capture);
        QVERIFY(search.capture->items.isEmpty());
        QCOMPARE(search.activity, u"Searched your memory for “Acme” — nothing matched"_s);
    }

    void searchCapturesItsHits()
    {
        Conversation conversation(*m_store);
        const DispatchedTool found = run(conversation, u"search_memory"_s, u"{\"query\":\"green tea\",\"limit\":0}"_s);
        QVERIFY(found.result.content.startsWith(u"1 of 2 memories match “green tea”, strongest first:\n- [likes_tea] "_s));
        QCOMPARE(found.capture->source, TurnContext::Source::memory);
        QCOMPARE(found.capture->items.size(), 1);
        QCOMPARE(found.capture->items.first().id, u"likes_tea"_s);
        QCOMPARE(found.capture->items.first().title, u"Likes green tea"_s);
        QCOMPARE(found.activity, u"Searched your memory for “green tea”"_s);
        QCOMPARE(conversation.labels, QStringList { u"Searching memory…"_s });
        const DispatchedTool listed = run(conversation, u"search_memory"_s, u"{}"_s);
        QVERIFY(listed.result.content.startsWith(u"The 2 most recent of 2 memories, newest first:"_s));
        QCOMPARE(listed.activity, u"Listed what you remember"_s);
    }
};

QTEST_GUILESS_MAIN(MemoryToolsTest)
#include "memorytoolstest.moc"
