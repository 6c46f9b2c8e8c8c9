// The organizer's part of a turn: the executor of seven organizer tools (create_vault and
// delete_folder run in the vault's shape executor), and the four catalogs the turn may offer.
#pragma once

#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolExecutor.h"
#include "organizer/WorkspaceToolLogic.h"

#include <functional>

class EventBus;
class MemoryOrganizer;
class ObsidianVault;
class ToolDispatcher;

/// @brief Runs organize_note, list_workspaces, move_notes, review_inbox, block_source,
/// related_notes and explain_note. Main thread.
class OrganizerToolExecutor : public ToolExecutor {
public:
    OrganizerToolExecutor(MemoryOrganizer &organizer, EventBus &bus);

    [[nodiscard]] QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

private:
    QCoro::Task<DispatchedTool> organizeNote(ToolCallRequest call, QJsonObject input, ToolConversationSource source);
    DispatchedTool listWorkspaces(const ToolCallRequest &call) const;
    DispatchedTool moveNotes(const ToolCallRequest &call, const QJsonObject &input) const;
    QCoro::Task<DispatchedTool> reviewInbox(ToolCallRequest call, QJsonObject input);
    DispatchedTool blockSource(const ToolCallRequest &call, const QJsonObject &input) const;
    QCoro::Task<DispatchedTool> relatedNotes(ToolCallRequest call, QJsonObject input, ToolScopeRef scope);
    QCoro::Task<DispatchedTool> explainNote(ToolCallRequest call, QJsonObject input, ToolScopeRef scope);
    /// Titles of the notes the privacy exclusion keeps from remote models.
    [[nodiscard]] bool excludes(const QString &path) const;

    MemoryOrganizer &m_organizer;
    EventBus &m_bus;
};

/// @brief One of the four organizer catalogs, offered while the vault is connected.
class OrganizerCatalogService : public TurnToolService {
public:
    OrganizerCatalogService(WorkspaceToolArea area, std::function<bool()> vaultConnected,
        std::function<QStringList()> workspaceNames);
    [[nodiscard]] std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;

private:
    WorkspaceToolArea m_area;
    std::function<bool()> m_vaultConnected;
    std::function<QStringList()> m_workspaceNames;
};

namespace OrganizerTools {
/// The catalogs of a turn: filing always, the other areas when the message asks for them.
[[nodiscard]] QList<ClientToolBudget::Catalog> catalogs(
    const QString &message, bool mentionsVault, const QStringList &workspaceNames);
/// Registers the executor and the four catalog services on the application's organizer.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);
} // namespace OrganizerTools
