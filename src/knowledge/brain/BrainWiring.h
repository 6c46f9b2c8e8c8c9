// How the second brain joins the app: its part of every turn's memory read, the hand-off of each
// finished conversation's accepted facts, and its load in the start-up task.
#pragma once

#include "knowledge/memory/MemoryExtractionJob.h"
#include "knowledge/memory/MemoryTurnSource.h"

class BrainStore;

/// @brief Hands each conversation's accepted records to the second brain.
class BrainHandoffs : public MemoryHandoffs {
public:
    explicit BrainHandoffs(BrainStore &store);
    QCoro::Task<void> ingestConversation(
        QList<MemoryRecordLogic::Record> records, QString conversationID, QString title) override;

private:
    BrainStore &m_store;
};

namespace BrainWiring {

/// The brain block and the recall-question test of the turn's memory read, over `store`.
void installTurnPorts(MemoryTurnPorts &ports, BrainStore &store);
/// Start-up: the memories first, then the second brain and the answer style; installs the hand-off.
QCoro::Task<void> startUp();

} // namespace BrainWiring
