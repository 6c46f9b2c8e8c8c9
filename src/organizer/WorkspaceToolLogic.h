// The nine organizer tools for the models: names and areas, specifications, which areas a message
// asks for, the readers of their inputs and the texts of their results. Pure functions.
#pragma once

#include "organizer/MemoryOrganizer.h"

#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <optional>

enum class WorkspaceToolName { organizeNote, listWorkspaces, moveNotes, createVault, deleteFolder, reviewInbox, blockSource, relatedNotes, explainNote };
enum class WorkspaceToolArea { filing, curation, vaultAdmin, provenance };

namespace WorkspaceToolLogic {

inline constexpr int movePathLimit = 10;

[[nodiscard]] const QList<WorkspaceToolName> &allTools();
[[nodiscard]] QString rawValue(WorkspaceToolName tool);
[[nodiscard]] std::optional<WorkspaceToolName> toolFromRawValue(const QString &name);
[[nodiscard]] WorkspaceToolArea area(WorkspaceToolName tool);
[[nodiscard]] const QList<WorkspaceToolArea> &allAreas();
/// "filing", "curation", "vaultAdmin", "provenance".
[[nodiscard]] QString areaName(WorkspaceToolArea area);
[[nodiscard]] QStringList toolNames(WorkspaceToolArea area);
[[nodiscard]] QSet<WorkspaceToolArea> requestedAreas(const QString &message);
[[nodiscard]] QList<QJsonObject> toolSpecs(const QStringList &workspaceNames);
[[nodiscard]] QList<QJsonObject> toolSpecs(const QStringList &workspaceNames, WorkspaceToolArea area);

/// A string value trimmed of whitespace and newlines; empty when absent or not a string.
[[nodiscard]] QString stringField(const QJsonObject &input, const QString &key);

struct OrganizeInput {
    QString content;
    QString title;
    std::optional<QString> workspace;
    std::optional<MemoryCategory> category;
    friend bool operator==(const OrganizeInput &, const OrganizeInput &) = default;
};
[[nodiscard]] std::optional<OrganizeInput> organizeInput(const QJsonObject &input);
struct MoveInput {
    QStringList paths;
    QString workspace;
    friend bool operator==(const MoveInput &, const MoveInput &) = default;
};
[[nodiscard]] std::optional<MoveInput> moveInput(const QJsonObject &input);
/// True for the action "approve_all" in any case.
[[nodiscard]] bool reviewAction(const QJsonObject &input);
struct BlockInput {
    QString app;
    std::optional<QString> workspace;
    friend bool operator==(const BlockInput &, const BlockInput &) = default;
};
[[nodiscard]] std::optional<BlockInput> blockSourceInput(const QJsonObject &input);
[[nodiscard]] std::optional<QString> notePath(const QJsonObject &input);
[[nodiscard]] std::optional<QString> queryInput(const QJsonObject &input);

struct WorkspaceEntry {
    QString name;
    QString folder;
    bool isDefault = false;
    int ruleCount = 0;
    bool onDeviceOnly = false;
};
[[nodiscard]] QString workspaceLine(const WorkspaceEntry &entry);
[[nodiscard]] QString workspaceListText(const QList<WorkspaceEntry> &entries);
[[nodiscard]] QString percentText(double confidence);

struct InboxEntry {
    QString title;
    QString workspaceName;
    QString folder;
    double confidence = 0;
    QString reason;
    bool needsALook = false;
};
[[nodiscard]] QString inboxText(const QList<InboxEntry> &entries, qsizetype count);
[[nodiscard]] QStringList historyEntries(const QString &body);
[[nodiscard]] QString provenanceText(const NoteProvenance &provenance);
[[nodiscard]] QString relatedText(const QList<RelatedSummary::Entry> &memories, const QList<RelatedSummary::Entry> &notes);

/// "Processed on this computer", "Processed by a hosted model", "Not processed — …".
[[nodiscard]] QString processingText(ProcessingLocality locality);
/// The plan lines shared by a filed and a held organize_note result.
[[nodiscard]] QStringList planLines(const OrganizationPlan &plan);

} // namespace WorkspaceToolLogic
