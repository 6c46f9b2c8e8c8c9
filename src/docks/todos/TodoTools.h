// The models' to-do tools (add_todo, list_todos, complete_todo): the executor that runs them against
// the to-do store, and the "todos" catalog with its guidance paragraph and "<todos>" block.
#pragma once

#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"

#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <functional>
#include <optional>

class Settings;
class TodoStore;
class ToolCallScope;
class ToolDispatcher;

namespace TodoTools {

/// What the tools reach outside the to-do folder; each unset part reads the application's own.
struct Ports {
    /// The list; none: TodoStore::shared() at each call.
    TodoStore *store = nullptr;
    /// Holds the to-do dock's switch; none: Settings::shared().
    Settings *settings = nullptr;
    /// The user's time zone and locale; unset: the system's.
    std::function<QTimeZone()> timeZone;
    std::function<QLocale()> locale;
    /// The number of tool catalogs the running turn attached; unset or none: not known.
    std::function<std::optional<int>(ToolCallScope &)> attachedCatalogs;
    /// Records a commitment captured across `sources` catalogs; unset records nothing.
    std::function<void(int sources, bool corrected)> workflowCompleted;
};

/// @brief The "todos" catalog (priority 3 when the request @-mentions the list, else 2), offered
/// while the to-do dock is switched on and the turn asks for the list; its guidance paragraph once
/// attached, and the open list as a "<todos>" block when the list was asked about but the tools
/// are not sent.
class TodoToolService final : public TurnToolService {
public:
    explicit TodoToolService(Ports ports);

    std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames) override;
    QCoro::Task<std::optional<QString>> unavailableNote(ToolTurnFacts facts, bool built) override;

private:
    Ports m_ports;
};

/// @brief Runs the three tools on the main thread without suspending: the store, the ledger and
/// the conversation's marks change together. Every refusal is an error result and writes nothing.
class TodoToolExecutor final : public ToolExecutor {
public:
    explicit TodoToolExecutor(Ports ports);

    QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;
    /// The same run, synchronously.
    DispatchedTool run(const ToolCallRequest &call, ToolCallScope &scope);

private:
    Ports m_ports;
};

/// The ledger title of an added note: one line, cut to 90 characters with "…".
[[nodiscard]] QString ledgerTitle(const QString &text);

/// Registers the executor under ToolOrder::todos and the catalog service.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services, Ports ports = {});

} // namespace TodoTools
