// The two tools that change the shape of the vault, create_vault and delete_folder: each works out
// exactly what would happen, waits for the user's confirmation card and reports the decision.
#pragma once

#include "conversation/tools/ToolExecutor.h"
#include "vault/notes/ObsidianWriter.h"

#include <QtCore/QJsonObject>

#include <functional>
#include <optional>

namespace VaultShapeToolLogic {

inline constexpr int folderDeletesPerTurn = 3;

struct CreateVaultInput {
    QString name;
    bool workspace = true;
};
/// "name" (required, non-empty) and "workspace", true unless the boolean false.
[[nodiscard]] std::optional<CreateVaultInput> createVaultInput(const QJsonObject &input);
/// The vault-relative folder, or none when it is missing, absolute, under "~", has a ".." part or
/// names a note.
[[nodiscard]] std::optional<QString> folderInput(const QJsonObject &input);
[[nodiscard]] QString folderMovedText(const QString &folder, int noteCount, VaultFolderAudit::TrashRoute route);
[[nodiscard]] QString routeText(VaultFolderAudit::TrashRoute route);

} // namespace VaultShapeToolLogic

/// @brief Runs create_vault and delete_folder. Main thread.
class VaultShapeToolExecutor : public ToolExecutor {
public:
    /// Adds a workspace filing into a new vault and gives its name. Least form: none added.
    using AddWorkspace = std::function<std::optional<QString>(const VaultScaffold::Plan &)>;

    /// Resumes once the workspaces are loaded (every call waits for it first). Least form: no wait.
    using WaitForWorkspaces = std::function<QCoro::Task<void>()>;

    explicit VaultShapeToolExecutor(
        ObsidianWriter::Services services, AddWorkspace addWorkspace = {}, WaitForWorkspaces waitForWorkspaces = {});

    [[nodiscard]] QStringList toolNames() const override;
    QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

private:
    QCoro::Task<DispatchedTool> createVault(ToolCallRequest call, ToolCallScope &scope);
    QCoro::Task<DispatchedTool> deleteFolder(ToolCallRequest call, ToolCallScope &scope);
    void installWrites(ToolCallScope &scope) const;

    ObsidianWriter::Services m_services;
    AddWorkspace m_addWorkspace;
    WaitForWorkspaces m_waitForWorkspaces;
};
