/*
 * Connects the second brain to the memory system through ports and hand-offs. startUp installs the
 * shared hand-off and then loads the stores one after another; installTurnPorts supplies the
 * callbacks that read a block for a turn and recognise recall questions. The organizer is a single
 * process-wide port, which may be set at a later time or not at all.
 */
#include "knowledge/brain/BrainWiring.h"

#include "organizer/WorkspaceStore.h"
#include "projects/ProjectStore.h"

#include "knowledge/brain/BrainStore.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/taste/IntelligenceTaste.h"

#include <QtCore/QPointer>

BrainHandoffs::BrainHandoffs(BrainStore &store)
    : m_store(store)
{
}

QCoro::Task<void> BrainHandoffs::ingestConversation(
    QList<MemoryRecordLogic::Record> records, QString conversationID, QString title)
{
    co_await m_store.ingestConversation(std::move(records), std::move(conversationID), std::move(title));
}

namespace {

// Created on first use, so setOrganizer can run at any point of start-up without depending on the
// order of static initialisation.
BrainHandoffs::Organize &organizerPort()
{
    static BrainHandoffs::Organize port;
    return port;
}

} // namespace

void BrainHandoffs::setOrganizer(Organize organize)
{
    organizerPort() = std::move(organize);
}

QCoro::Task<void> BrainHandoffs::organize(QList<MemoryExtractedItem> items, QString defaultCategory)
{
    // Works on a copy, so replacing the port while the task is suspended does not destroy the
    // function that is still running.
    const Organize port = organizerPort();
    if (port) {
        auto organizing = port(std::move(items), std::move(defaultCategory));
        co_await organizing;
    }
}

namespace BrainWiring {

void installTurnPorts(MemoryTurnPorts &ports, BrainStore &store)
{
    // The callback may outlive the store; it then returns an empty block.
    QPointer<BrainStore> brain(&store);
    ports.brainBlock = [brain](QString query, std::optional<QString> context,
                           std::stop_token) -> QCoro::Task<BrainTurnBlock> {
        BrainTurnBlock answer;
        if (!brain)
            co_return answer;
        // The captured pointer is read before the suspension and not after it. Captures live in
        // the closure, not in the coroutine frame, so code after co_await should use locals.
        auto reading = brain->turnBlock(std::move(query), std::move(context));
        const std::optional<BrainLogic::TurnContext> block = co_await reading;
        if (block) {
            answer.block = block->block;
            answer.coveredKeys = block->coveredFactKeys;
        }
        co_return answer;
    };
    // The setting is read for each query, so switching the brain off takes effect without
    // installing the ports again.
    ports.isBrainRecall
        = [](const QString &query) { return BrainStore::isEnabled() && BrainLogic::isRecallQuestion(query); };
}

QCoro::Task<void> startUp()
{
    // Static because setShared receives a pointer to it, which must stay valid after this
    // coroutine ends. It is installed before the first suspension.
    static BrainHandoffs handoffs(BrainStore::shared());
    MemoryHandoffs::setShared(&handoffs);
    co_await CloudKitManager::shared().refreshAccount();
    // Projects and workspaces merge their records once the account state is known.
    co_await ProjectStore::shared().syncFromCloud();
    co_await WorkspaceStore::shared().ensureLoaded();
    co_await BrainStore::shared().load();
    co_await IntelligenceTaste::shared().load();
}

} // namespace BrainWiring
