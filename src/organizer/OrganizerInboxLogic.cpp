/*
 * Turns a waiting plan into the texts of its inbox entry, and a menu choice into the inputs for
 * planning it again. The functions hold no state and leave the plan as it is.
 */
#include "organizer/OrganizerInboxLogic.h"

using namespace Qt::StringLiterals;

namespace OrganizerInboxLogic {

QString subtitle(qsizetype count)
{
    if (count == 0)
        return u"Nothing is waiting."_s;
    return QString::number(count) + (count == 1 ? u" item"_s : u" items"_s)
        + u" waiting. Nothing here has been written to your vault yet."_s;
}

QString title(const OrganizationPlan &plan)
{
    return plan.title.isEmpty() ? u"Untitled"_s : plan.title;
}

QString confidenceChip(const OrganizationPlan &plan)
{
    return QString::number(OrganizerText::percent(plan.confidence)) + u"%"_s;
}

QString processingChip(ProcessingLocality locality)
{
    switch (locality) {
    case ProcessingLocality::onDevice:
        return u"on-device"_s;
    case ProcessingLocality::remote:
        return u"hosted model"_s;
    case ProcessingLocality::refused:
        return u"not processed"_s;
    }
    return {};
}

QString destination(const OrganizationPlan &plan)
{
    // A note to add to takes precedence over folder and title. Otherwise a plan titled "Budget"
    // with no folder ends in "vault root/Budget.md".
    const QString head = plan.workspaceName + u" ▸ "_s + MemoryCategories::folderName(plan.category) + u" — "_s;
    if (plan.existingNotePath)
        return head + u"adds to "_s + *plan.existingNotePath;
    return head + (plan.destinationFolder.isEmpty() ? u"vault root"_s : plan.destinationFolder) + u"/"_s + plan.title
        + u".md"_s;
}

QStringList chips(const OrganizationPlan &plan)
{
    QStringList list;
    for (const QString &tag : plan.tags)
        list.append(u"#"_s + tag);
    for (const QString &link : plan.links)
        list.append(u"[["_s + link + u"]]"_s);
    return list;
}

QStringList reasons(const OrganizationPlan &plan)
{
    // mid() stops at the end of the list, so fewer than four reasons are returned as they are.
    return plan.reasons.mid(0, 4);
}

QList<Workspace> moveTargets(const OrganizationPlan &plan, const QList<Workspace> &workspaces)
{
    QList<Workspace> targets;
    for (const Workspace &w : workspaces) {
        if (w.id != plan.workspaceID)
            targets.append(w);
    }
    return targets;
}

// The plan's category is passed on only as the default, leaving r.category unset. The recorded
// choice gets a category only if the user had picked one earlier, so a category the planner chose
// is not mistaken for the user's.
Replan moveTo(const OrganizationPlan &plan, const QUuid &workspaceID)
{
    Replan r;
    r.workspaceID = workspaceID;
    r.defaultCategory = plan.category;
    r.choice.workspaceID = workspaceID;
    r.choice.category = plan.userChoice ? plan.userChoice->category : std::nullopt;
    return r;
}

// Here the category is the user's decision, so it is set as default, as fixed category and in the
// choice. The current workspace is recorded as chosen along with it.
Replan fileAs(const OrganizationPlan &plan, MemoryCategory category)
{
    Replan r;
    r.workspaceID = plan.workspaceID;
    r.defaultCategory = category;
    r.category = category;
    r.choice.workspaceID = plan.workspaceID;
    r.choice.category = category;
    return r;
}

} // namespace OrganizerInboxLogic
