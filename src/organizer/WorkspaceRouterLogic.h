// Which workspace an item belongs in, which category it is, and whether its plan files on its own
// or waits for review. Pure functions.
#pragma once

#include "organizer/OrganizerRecords.h"
#include "organizer/Workspace.h"

#include <QtCore/QList>

#include <optional>

namespace WorkspaceRouterLogic {

inline constexpr double defaultBonus = 0.25;
inline constexpr double similarNoteWeight = 1.6;
inline constexpr double relatedMemoryWeight = 1.1;
inline constexpr double strengthScale = 1.8;
inline constexpr double confidenceFloor = 0.05;
inline constexpr double defaultOnlyConfidence = 0.75;

/// Title, summary, the record line and each tag, joined by newlines.
[[nodiscard]] QString searchText(const ExtractedItem &item);
[[nodiscard]] bool ruleMatches(
    const RoutingRule &rule, const ExtractedItem &item, MemoryCategory category, const RoutingSignals &signals);
[[nodiscard]] WorkspaceScore score(
    const ExtractedItem &item, MemoryCategory category, const Workspace &workspace, const RoutingSignals &signals);
/// None without workspaces or when every workspace refuses the item.
[[nodiscard]] std::optional<RoutingDecision> decide(
    const ExtractedItem &item, MemoryCategory category, const QList<Workspace> &workspaces, const RoutingSignals &signals);

/// What the disposition rule reads.
struct DispositionInput {
    ProcessingLocality locality = ProcessingLocality::remote;
    std::optional<OrganizedNoteLogic::ConflictMatch> conflict;
    std::optional<OrganizedNoteLogic::DuplicateMatch> duplicate;
    QStringList detectedSecrets;
    MemoryCategory category = MemoryCategory::reference;
    bool wasExplicit = false;
    double confidence = 0;
};
/// on this computer with an on-device model, else hosted when the workspace allows it, else refused.
[[nodiscard]] ProcessingLocality locality(const Workspace &workspace, bool onDeviceInstalled);
[[nodiscard]] Disposition disposition(const Workspace &workspace, const DispositionInput &input);
/// Project, person, company and preference.
[[nodiscard]] bool isEntityCategory(MemoryCategory category);

/// The category's keywords with their weights, in order (93 in all).
[[nodiscard]] const QList<QPair<MemoryCategory, QList<QPair<QString, double>>>> &categoryKeywords();

struct Classification {
    MemoryCategory category = MemoryCategory::reference;
    QString reason;
    double confidence = 0;
    friend bool operator==(const Classification &, const Classification &) = default;
};
[[nodiscard]] Classification classify(const ExtractedItem &item, MemoryCategory fallback);

} // namespace WorkspaceRouterLogic
