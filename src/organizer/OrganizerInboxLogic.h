// What the inbox screen shows of each waiting plan, and what its menus offer.
#pragma once

#include "organizer/InboxState.h"
#include "organizer/Workspace.h"

namespace OrganizerInboxLogic {

/// "<n> item(s) waiting. Nothing here has been written to your vault yet." or "Nothing is waiting."
[[nodiscard]] QString subtitle(qsizetype count);
[[nodiscard]] QString title(const OrganizationPlan &plan);
/// The confidence as a whole percentage: "82%".
[[nodiscard]] QString confidenceChip(const OrganizationPlan &plan);
/// "on-device", "hosted model" or "not processed".
[[nodiscard]] QString processingChip(ProcessingLocality locality);
/// "<workspace> ▸ <Category folder> — adds to <path>" or "… — <folder or vault root>/<title>.md".
[[nodiscard]] QString destination(const OrganizationPlan &plan);
/// "#tag" per tag, then "[[link]]" per link.
[[nodiscard]] QStringList chips(const OrganizationPlan &plan);
/// The first four reasons.
[[nodiscard]] QStringList reasons(const OrganizationPlan &plan);
/// The workspaces "Move to…" offers: every one but the plan's, in store order.
[[nodiscard]] QList<Workspace> moveTargets(const OrganizationPlan &plan, const QList<Workspace> &workspaces);

/// The inputs of a re-plan from "Move to…" (a workspace) or "File as…" (a category).
struct Replan {
    std::optional<QUuid> workspaceID;
    MemoryCategory defaultCategory = MemoryCategory::reference;
    std::optional<MemoryCategory> category;
    OrganizationPlan::UserChoice choice;
    friend bool operator==(const Replan &, const Replan &) = default;
};
[[nodiscard]] Replan moveTo(const OrganizationPlan &plan, const QUuid &workspaceID);
[[nodiscard]] Replan fileAs(const OrganizationPlan &plan, MemoryCategory category);

} // namespace OrganizerInboxLogic
