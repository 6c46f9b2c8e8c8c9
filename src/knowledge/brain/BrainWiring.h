// How the second brain joins the app: its part of every turn's memory read, the hand-off of each
// finished conversation's accepted facts, and its load in the start-up task.
#pragma once

#include "knowledge/memory/MemoryExtractionJob.h"
#include "knowledge/memory/MemoryTurnSource.h"

#include <functional>

class BrainStore;

/// @brief Hands each conversation's accepted records to the second brain, and its items to the
/// organizer port.
class BrainHandoffs : public MemoryHandoffs {
public:
    /// The organizer's filing of the items; unset: nothing is filed.
    using Organize = std::function<QCoro::Task<void>(QList<MemoryExtractedItem>, QString)>;

    explicit BrainHandoffs(BrainStore &store);
    QCoro::Task<void> ingestConversation(
        QList<MemoryRecordLogic::Record> records, QString conversationID, QString title) override;
    QCoro::Task<void> organize(QList<MemoryExtractedItem> items, QString defaultCategory) override;

    /// Sets the organizer port of the installed hand-off.
    static void setOrganizer(Organize organize);

private:
    BrainStore &m_store;
};

namespace BrainWiring {

/// The brain block and the recall-question test of the turn's memory read, over `store`.
void installTurnPorts(MemoryTurnPorts &ports, BrainStore &store);
/// Start-up: the memories first, then the second brain and the answer style; installs the hand-off.
QCoro::Task<void> startUp();

} // namespace BrainWiring
