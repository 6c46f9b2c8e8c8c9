// The vault's part of a turn: the tool executor of search_vault, read_note and save_note, the
// catalog and prompt block it offers, and the turn's vault recall.
#pragma once

#include "conversation/ReviewFlowDrafts.h"
#include "conversation/TurnPorts.h"
#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"
#include "vault/VaultRecall.h"

#include <functional>

class ToolDispatcher;

/// @brief Where a proposed note without a folder is filed, with the rationale shown on the card.
struct VaultNotePlacement {
    NoteDestination destination;
    QStringList tags;
    std::optional<QString> rationale;
};
/// Chooses the place of a note from its text and tags, `fallback` when nothing resembles it. By
/// default the note is filed beside similar notes of the vault.
using VaultNoteFiler = std::function<QCoro::Task<VaultNotePlacement>(QString text, QStringList tags,
    NoteDestination fallback)>;

/// @brief Runs the three vault tools. Main thread.
class VaultToolExecutor : public ToolExecutor {
public:
    VaultToolExecutor(ObsidianVault &vault, VaultRecall &recall, VaultNoteFiler filer = {});

    [[nodiscard]] QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

    static const QString notConnectedText;

private:
    QCoro::Task<DispatchedTool> searchVault(ToolCallRequest call, ToolCallScope &scope);
    QCoro::Task<DispatchedTool> readNote(ToolCallRequest call, ToolCallScope &scope);
    QCoro::Task<DispatchedTool> saveNote(ToolCallRequest call, ToolCallScope &scope);

    ObsidianVault &m_vault;
    VaultRecall &m_recall;
    VaultNoteFiler m_filer;
};

/// @brief The "vault" catalog, and the vault block of the system context, which also goes with
/// turns that carry no tools (maths turns, models without client tools).
class VaultTurnToolService : public TurnToolService {
public:
    VaultTurnToolService(ObsidianVault &vault, VaultRecall &recall);
    [[nodiscard]] std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    QCoro::Task<std::optional<QString>> standingSection(ToolTurnFacts facts, QStringList attachedNames) override;

private:
    ObsidianVault &m_vault;
    VaultRecall &m_recall;
};

/// @brief The turn's memory read as far as the vault goes: the vault block and its citations.
/// Installed until the memory subsystem provides the full source.
class VaultMemorySource : public TurnMemorySource {
public:
    VaultMemorySource(ObsidianVault &vault, VaultRecall &recall);
    QCoro::Task<MemoryTurnRead> read(MemoryRecallRequest request, std::stop_token stop) override;
    [[nodiscard]] QStringList vaultQueryTerms(const QString &text) const override;
    [[nodiscard]] bool vaultIsConnected() const override;

    /// The application's instance, over the shared vault and recall.
    [[nodiscard]] static VaultMemorySource &shared();

private:
    ObsidianVault &m_vault;
    VaultRecall &m_recall;
};

/// Fills the vault fields of a turn's memory read from recall's outcome.
void applyVaultRecall(MemoryTurnRead &read, const VaultRecallOutcome &outcome);

namespace VaultTools {
/// Registers the executor (after memory in the service list) on the application's vault.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);
} // namespace VaultTools
