// The records that travel along the organizer's road: the item to file, the router's working
// records, the filing plan with its disposition, and the user's answer to a contradiction.
#pragma once

#include "knowledge/memory/MemoryExtractedItem.h"
#include "organizer/MemoryCategory.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

/// Where an item's text may be processed: on this computer, by a hosted model, or not at all.
enum class ProcessingLocality { onDevice, remote, refused };

namespace ProcessingLocalities {
[[nodiscard]] QString rawValue(ProcessingLocality locality);
[[nodiscard]] std::optional<ProcessingLocality> fromRawValue(const QString &raw);
} // namespace ProcessingLocalities

namespace WorkspaceRouterLogic {

using ExtractedItem = MemoryExtractedItem;

/// A vault note similar to the item, found before routing.
struct NoteNeighbour {
    QString path;
    QString title;
    double score = 0;
    QStringList tags;
    friend bool operator==(const NoteNeighbour &, const NoteNeighbour &) = default;
};

/// A memory related to the item.
struct MemoryNeighbour {
    QString key;
    std::optional<QUuid> workspaceID;
    double score = 0;
    QString reason;
    /// The key and its reason in parentheses, or "related memory <key>" without one.
    [[nodiscard]] QString label() const;
    friend bool operator==(const MemoryNeighbour &, const MemoryNeighbour &) = default;
};

struct RoutingSignals {
    QList<NoteNeighbour> noteNeighbours;
    QList<MemoryNeighbour> memoryNeighbours;
    std::optional<QUuid> explicitWorkspaceID;
    friend bool operator==(const RoutingSignals &, const RoutingSignals &) = default;
};

/// Why one workspace refuses the item; `text` is the application, the domain or the rule summary.
struct Exclusion {
    enum class Kind { appNotAllowed, appBlocked, privacyBlockedApp, privacyBlockedDomain, vetoed };
    Kind kind = Kind::appNotAllowed;
    QString text;
    [[nodiscard]] QString explanation() const;
    friend bool operator==(const Exclusion &, const Exclusion &) = default;
};

struct WorkspaceScore {
    QUuid workspaceID;
    QString name;
    double score = 0;
    QStringList reasons;
    std::optional<Exclusion> exclusion;
    friend bool operator==(const WorkspaceScore &, const WorkspaceScore &) = default;
};

struct ExcludedWorkspace {
    QString name;
    QString reason;
    friend bool operator==(const ExcludedWorkspace &, const ExcludedWorkspace &) = default;
};

struct RoutingDecision {
    QUuid workspaceID;
    QString name;
    double confidence = 0;
    QStringList reasons;
    std::optional<QString> runnerUp;
    QList<ExcludedWorkspace> excluded;
    bool wasExplicit = false;
    friend bool operator==(const RoutingDecision &, const RoutingDecision &) = default;
};

/// Why a plan is held for review, with its associated value.
struct ReviewReason {
    enum class Kind {
        lowConfidence,
        sensitiveCategory,
        detectedSecrets,
        conflictsWithExistingNote,
        duplicateOfExistingNote,
        remoteProcessingRefused,
        noWorkspaceAccepted
    };
    Kind kind = Kind::noWorkspaceAccepted;
    double confidence = 0;
    MemoryCategory category = MemoryCategory::reference;
    QStringList secrets;
    /// The note title of a conflict or a duplicate.
    QString title;

    [[nodiscard]] static ReviewReason lowConfidence(double value) { return { Kind::lowConfidence, value, {}, {}, {} }; }
    [[nodiscard]] static ReviewReason sensitiveCategory(MemoryCategory c) { return { Kind::sensitiveCategory, 0, c, {}, {} }; }
    [[nodiscard]] static ReviewReason detectedSecrets(QStringList labels)
    {
        return { Kind::detectedSecrets, 0, MemoryCategory::reference, std::move(labels), {} };
    }
    [[nodiscard]] static ReviewReason conflicts(QString t) { return { Kind::conflictsWithExistingNote, 0, MemoryCategory::reference, {}, std::move(t) }; }
    [[nodiscard]] static ReviewReason duplicate(QString t) { return { Kind::duplicateOfExistingNote, 0, MemoryCategory::reference, {}, std::move(t) }; }
    [[nodiscard]] static ReviewReason refused() { return { Kind::remoteProcessingRefused, 0, MemoryCategory::reference, {}, {} }; }
    [[nodiscard]] static ReviewReason noWorkspace() { return { Kind::noWorkspaceAccepted, 0, MemoryCategory::reference, {}, {} }; }

    /// Case and associated value.
    friend bool operator==(const ReviewReason &a, const ReviewReason &b);
};

/// The sentence shown for a review reason.
[[nodiscard]] QString reviewReasonText(const ReviewReason &reason);

/// File now, or hold for review with the reason.
struct Disposition {
    std::optional<ReviewReason> review;
    [[nodiscard]] static Disposition fileAutomatically() { return {}; }
    [[nodiscard]] static Disposition held(ReviewReason reason) { return { std::move(reason) }; }
    [[nodiscard]] bool isReview() const { return review.has_value(); }
    friend bool operator==(const Disposition &, const Disposition &) = default;
};

} // namespace WorkspaceRouterLogic

namespace OrganizedNoteLogic {

struct DuplicateMatch {
    QString path;
    QString title;
    double similarity = 0;
    QString basis;
    friend bool operator==(const DuplicateMatch &, const DuplicateMatch &) = default;
};

struct ConflictMatch {
    QString path;
    QString title;
    QString existingClaim;
    QString newClaim;
    QString basis;
    friend bool operator==(const ConflictMatch &, const ConflictMatch &) = default;
};

enum class ConflictResolution { keep, update, merge, archive };
[[nodiscard]] const QList<ConflictResolution> &allResolutions();
[[nodiscard]] QString rawValue(ConflictResolution resolution);
[[nodiscard]] std::optional<ConflictResolution> resolutionFromRawValue(const QString &raw);

} // namespace OrganizedNoteLogic

/// @brief The filing plan of one item.
struct OrganizationPlan {
    /// What the user picked for a queued item.
    struct UserChoice {
        std::optional<QUuid> workspaceID;
        std::optional<MemoryCategory> category;
        friend bool operator==(const UserChoice &, const UserChoice &) = default;
    };

    WorkspaceRouterLogic::ExtractedItem item;
    QUuid workspaceID;
    QString workspaceName;
    MemoryCategory category = MemoryCategory::reference;
    QString destinationFolder;
    std::optional<QString> vaultPath;
    QString title;
    QStringList tags;
    QStringList links;
    double confidence = 0;
    QStringList reasons;
    ProcessingLocality processing = ProcessingLocality::remote;
    QStringList detectedSecrets;
    std::optional<OrganizedNoteLogic::DuplicateMatch> duplicate;
    std::optional<OrganizedNoteLogic::ConflictMatch> conflict;
    WorkspaceRouterLogic::Disposition disposition;
    std::optional<UserChoice> userChoice;
    std::optional<QString> runnerUpWorkspace;
    QStringList excludedWorkspaces;
    std::optional<QString> existingNotePath;

    /// "<title> → <workspace> ▸ <folder or "the vault root"> (<percent>%)", for log lines.
    [[nodiscard]] QString summary() const;
    /// Item, workspace id, category, folder, title, tags, links, confidence, disposition and the
    /// note to add to; nothing else takes part.
    friend bool operator==(const OrganizationPlan &a, const OrganizationPlan &b);
};

namespace OrganizerText {
/// x × 100 to the nearest whole number, halves away from zero.
[[nodiscard]] long long percent(double fraction);
} // namespace OrganizerText
