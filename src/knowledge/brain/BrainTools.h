// The search_brain tool: its executor and its registration.
#pragma once

#include "conversation/tools/ToolExecutor.h"

#include <QtCore/QPointer>

class BrainStore;
class ToolDispatcher;
class TurnToolServices;

/// @brief Runs search_brain against the second brain. Main thread.
class BrainSearchExecutor : public ToolExecutor {
public:
    explicit BrainSearchExecutor(BrainStore &store);

    [[nodiscard]] QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

private:
    QPointer<BrainStore> m_store;
};

namespace BrainTools {
/// Registers the search_brain executor (dispatch order 7); its definition rides in the memory catalog.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);
} // namespace BrainTools
