// The memory tools of a turn: their catalog and the executor that searches memories at once and
// carries out remember, update and forget only after the user confirms on the card.
#pragma once

#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

class CloudKitManager;
class ToolDispatcher;

/// @brief The "memory" catalog: always built; priority 3 on a turn about memory, else 1.
class MemoryToolService : public TurnToolService {
public:
    [[nodiscard]] std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    /// The memory directive, on a memory turn whose "memory" catalog is attached. `isBrainRecall`
    /// tells a question about the user's own work or history (the second brain's).
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames) override;

    std::function<bool(const QString &query)> isBrainRecall;
};

/// @brief Runs remember, update_memory, forget_memory and search_memory. Main thread.
class MemoryToolExecutor : public ToolExecutor {
public:
    /// Confirmations a model response may ask for.
    static constexpr int changesPerTurn = 3;

    explicit MemoryToolExecutor(CloudKitManager &store);

    [[nodiscard]] QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

    /// One memory tool call, in the order of checks of the memory tools.
    QCoro::Task<DispatchedTool> runMemoryTool(ToolCallRequest call, ToolCallScope &scope);
    /// A search_memory call with its decoded input.
    QCoro::Task<DispatchedTool> runSearchMemory(QString id, QString name, QJsonObject input, ToolCallScope &scope);

private:
    QPointer<CloudKitManager> m_store;
};

namespace MemoryTools {
/// Registers the memory executor (dispatch order 6) and the memory catalog.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);
} // namespace MemoryTools
