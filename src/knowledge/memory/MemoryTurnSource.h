// What memory adds to every turn: the recall query, the second brain's block, the memory block
// and vault recall with the notes the memory block draws on.
#pragma once

#include "conversation/TurnPorts.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>

class CloudKitManager;

/// @brief The second brain's part of a turn.
struct BrainTurnBlock {
    std::optional<QString> block;
    /// Memories the brain block already covers; they leave the memory block.
    QSet<QString> coveredKeys;
    std::optional<QString> tasteInstructions;
};

/// @brief The subsystems the memory step reaches through; each unset port answers "nothing".
struct MemoryTurnPorts {
    /// The brain block for the recall query and the end of the previous user message.
    std::function<QCoro::Task<BrainTurnBlock>(QString query, std::optional<QString> context, std::stop_token stop)>
        brainBlock;
    /// The second brain is on and the request asks about the user's own work or history.
    std::function<bool(const QString &query)> isBrainRecall;
    /// A vault is connected.
    std::function<bool()> vaultIsConnected;
    /// The terms vault recall searches for; null: the memory query's significant terms.
    std::function<QStringList(const QString &text)> vaultQueryTerms;
    /// Vault recall for the request: the vault fields of the answer (block, citations,
    /// corrections, withheld and skipped counts). `memoryNotePaths` are the notes the memory block
    /// draws on.
    std::function<QCoro::Task<MemoryTurnRead>(
        MemoryRecallRequest request, QString query, QSet<QString> memoryNotePaths, std::stop_token stop)>
        vaultRecall;
};

/// @brief The turn's memory source over the memory store. Main thread.
class MemoryTurnSource : public TurnMemorySource {
public:
    explicit MemoryTurnSource(CloudKitManager &store, MemoryTurnPorts ports = {});

    QCoro::Task<MemoryTurnRead> read(MemoryRecallRequest request, std::stop_token stop) override;
    [[nodiscard]] QStringList queryTerms(const QString &text) const override;
    [[nodiscard]] QStringList significantTerms(const QStringList &terms, bool isCompose) const override;
    [[nodiscard]] QStringList vaultQueryTerms(const QString &text) const override;
    [[nodiscard]] bool vaultIsConnected() const override;
    [[nodiscard]] bool isMemoryRequest(const QString &query) const override;
    [[nodiscard]] bool isBrainRecall(const QString &query) const override;
    [[nodiscard]] QString stripInjectedContext(const QString &content) const override;

    void setPorts(MemoryTurnPorts ports) { m_ports = std::move(ports); }

private:
    QPointer<CloudKitManager> m_store;
    MemoryTurnPorts m_ports;
};
