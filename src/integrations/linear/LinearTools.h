// The seven Linear tools of the models: their catalog and prompt section for a turn, and the
// executor that reads through the Linear client and hands writes to the review card.
#pragma once

#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"

class ToolDispatcher;

namespace LinearTools {

/// @brief The "linear" catalog (priority 3 with the mention, else 2) and its prompt section.
///
/// Offered when tools are allowed, Linear is connected and the turn asks for Linear.
class LinearToolService final : public TurnToolService {
public:
    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames) override;
};

/// @brief Runs the reading tools at once and the writing tools through the review card. Every
/// call marks the conversation as having used the Linear tools; search and read file what they
/// found as context items.
class LinearToolExecutor final : public ToolExecutor {
public:
    QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;
};

/// Registers the executor under ToolOrder::linear and the catalog service.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);

} // namespace LinearTools
