// The organizer's road: gather what routing needs, plan each item, file a plan as an organized
// note (or add to a note that already exists), queue the rest for review, and keep queued plans
// current after a workspace changes. Also the two read-only lookups behind the provenance tools.
#pragma once

#include "organizer/OrganizedNoteLogic.h"
#include "organizer/OrganizerRecords.h"
#include "organizer/WorkspaceRouterLogic.h"

#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryRecordLogic.h"
#include "vault/notes/ObsidianWriter.h"

#include <QtCore/QMap>
#include <QtCore/QSet>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class CloudKitManager;
class ObsidianIndex;
class OrganizerInbox;
class Settings;
class WorkspaceStore;

/// @brief Everything known about where a note came from (explain_note).
struct NoteProvenance {
    struct RelatedMemory {
        QString key;
        QString value;
        QString reason;
        friend bool operator==(const RelatedMemory &, const RelatedMemory &) = default;
    };
    QString path;
    QString title;
    std::optional<QString> workspace;
    std::optional<QString> category;
    std::optional<QString> createdAt;
    std::optional<QString> sourceApp;
    std::optional<QString> memoryKey;
    std::optional<QString> memoryValue;
    std::optional<QString> placedWorkspace;
    QStringList history;
    QList<RelatedMemory> related;
    friend bool operator==(const NoteProvenance &, const NoteProvenance &) = default;
};

/// @brief The memories and notes related to a subject (related_notes).
struct RelatedSummary {
    struct Entry {
        QString title;
        QString detail;
        QString reason;
        std::optional<QString> workspaceName;
        std::optional<QString> path;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    QList<Entry> memories;
    QList<Entry> notes;
};

/// @brief The organizer's operations over the application's stores. Main thread; keeps nothing
/// between calls but the memories' stemmed terms, built again when the memories change.
class MemoryOrganizer {
public:
    struct Services {
        WorkspaceStore *workspaces = nullptr;
        CloudKitManager *memories = nullptr;
        OrganizerInbox *inbox = nullptr;
        Settings *settings = nullptr;
        /// The vault, its recall and indexer, and the clock.
        ObsidianWriter::Services writer;
        std::function<ObsidianIndex &()> index;
    };

    /// What is gathered once for a batch of items.
    struct RoutingContext {
        QList<WorkspaceRouterLogic::NoteNeighbour> noteNeighbours;
        QList<OrganizedNoteLogic::ExistingNote> existingNotes;
        QList<WorkspaceRouterLogic::MemoryNeighbour> memoryNeighbours;
        QSet<QString> recalledPaths;
        QMap<QString, QString> relationshipTargets;
    };

    explicit MemoryOrganizer(Services services);
    /// The application's organizer over the shared stores.
    [[nodiscard]] static MemoryOrganizer &shared();

    [[nodiscard]] const Services &services() const { return m_services; }

    /// What the memory neighbours are found from: the store's maps as read on the main thread.
    struct NeighbourInputs {
        QMap<QString, QString> memories;
        QMap<QString, MemoryRecordLogic::Record> records;
        QMap<QString, QStringList> links; ///< as stored: the effective links are derived from these
        QMap<QString, MemoryTime> touched;
        /// Built from `memories` and `records`; none: neighbourKeys builds them.
        std::shared_ptr<const MemoryRecordLogic::MemoryTerms> terms;
    };
    /// @brief What neighbourKeys found, and the terms it matched against.
    struct FoundNeighbours {
        QList<MemoryGraphLogic::Neighbour> neighbours;
        std::shared_ptr<const MemoryRecordLogic::MemoryTerms> terms;
    };
    /// The memories linked to the items' own links and best-matching memories, best first, none of
    /// the items' own. Pure: runs on a worker.
    [[nodiscard]] static FoundNeighbours neighbourKeys(
        const NeighbourInputs &inputs, const QList<WorkspaceRouterLogic::ExtractedItem> &items);

    /// At most this many words go into a batch's vault recall.
    static constexpr qsizetype recallTermLimit = 64;
    /// The vault recall query of a batch: its texts as they are while their distinct words fit the
    /// limit, else that many words taken in turn from each text (every item's first words first).
    [[nodiscard]] static QString batchRecallQuery(const QStringList &texts);

    QCoro::Task<RoutingContext> routingContext(QList<WorkspaceRouterLogic::ExtractedItem> items);
    /// The items' memory neighbours, matched on a worker against terms kept until the memories change.
    QCoro::Task<QList<WorkspaceRouterLogic::MemoryNeighbour>> memoryNeighbours(
        QList<WorkspaceRouterLogic::ExtractedItem> items);
    /// Memory key → the note name a link to that memory uses.
    [[nodiscard]] QMap<QString, QString> relationshipTargets() const;
    QCoro::Task<std::optional<OrganizedNoteLogic::ExistingNote>> placedNote(
        WorkspaceRouterLogic::ExtractedItem item, QSet<QString> recalledPaths);
    QCoro::Task<std::optional<OrganizationPlan>> plan(WorkspaceRouterLogic::ExtractedItem item,
        MemoryCategory defaultCategory, std::optional<QUuid> workspaceID, std::optional<MemoryCategory> category,
        std::optional<OrganizationPlan::UserChoice> userChoice, RoutingContext context);

    QCoro::Task<QList<OrganizationPlan>> organizeAll(
        QList<WorkspaceRouterLogic::ExtractedItem> items, MemoryCategory defaultCategory);
    QCoro::Task<std::optional<OrganizationPlan>> organize(
        WorkspaceRouterLogic::ExtractedItem item, MemoryCategory defaultCategory, std::optional<QUuid> workspaceID);
    QCoro::Task<void> dispose(OrganizationPlan plan, WorkspaceRouterLogic::ExtractedItem item);
    /// The path written or added to; none when kept or when the write failed (logged). Never throws.
    QCoro::Task<std::optional<QString>> file(
        OrganizationPlan plan, std::optional<OrganizedNoteLogic::ConflictResolution> resolution);
    /// Throws the writer's error.
    [[nodiscard]] QString writeNewNote(const OrganizationPlan &plan) const;
    /// Plans every queued item again (only those whose plan or user choice names `naming`, a
    /// workspace just deleted, when given); replaces those whose plan changed.
    QCoro::Task<void> replanInbox(std::optional<QUuid> naming = std::nullopt);

    QCoro::Task<std::optional<NoteProvenance>> provenance(QString pathOrTitle);
    QCoro::Task<RelatedSummary> related(QString subject, int limit);
    [[nodiscard]] static QString hitReasonText(const VaultHit::Reason &reason);

    /// The lines of an added section: heading word, day, body line and what follows.
    [[nodiscard]] static QString addedSection(const OrganizationPlan &plan, const QString &headingWord,
        const QString &day, const std::optional<QString> &bodyLine, bool withSupersedes,
        const QMap<QString, QString> &targets);

private:
    [[nodiscard]] bool vaultConnected() const;
    [[nodiscard]] std::optional<QString> vaultLocation() const;
    [[nodiscard]] QDateTime now() const;
    QCoro::Task<void> ensureWorkspaces();

    /// The stemmed terms of the memories and records they were built from (shared with them, so a
    /// change in the store shows as maps no longer shared).
    struct KeptTerms {
        QMap<QString, QString> memories;
        QMap<QString, MemoryRecordLogic::Record> records;
        std::shared_ptr<const MemoryRecordLogic::MemoryTerms> terms;
    };

    Services m_services;
    KeptTerms m_terms;
};
