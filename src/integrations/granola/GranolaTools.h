// The six Granola meeting tools of the models: the catalog and prompt section of a turn, and the
// executor that runs a call on the meeting server (reads only, no review card).
#pragma once

#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"
#include "integrations/granola/GranolaWorkspace.h"

#include <QCoroTask>

class ToolDispatcher;

namespace GranolaTools {

/// The rules the models get with the Granola catalog.
[[nodiscard]] QString promptSection();

/// @brief The "granola" catalog (priority 3 when @-mentioned, else 2) while Granola is connected
/// and the turn asks for it; with it the prompt section.
class GranolaToolService final : public TurnToolService {
public:
    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames) override;
};

class GranolaToolExecutor final : public ToolExecutor {
public:
    QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;
};

/// Registers the executor under ToolOrder::granola and the catalog service.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);

} // namespace GranolaTools
