/*
 * Hands the workspace, organizer and project stores to the code that consumes them, as function
 * pointers, lambdas and signal connections. installWorkspaces() registers the privacy lookups and
 * then calls installOrganizer() with the shared event bus, so its callers need no second call. The
 * lookups read the stores when they are invoked, so a workspace edited later counts without
 * installing again. installProjects() and projectSource() both work on the shared project store.
 */
#include "app/OrganizerWiring.h"

#include "base/EventBus.h"
#include "knowledge/brain/BrainStore.h"
#include "knowledge/brain/BrainWiring.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/taste/IntelligenceTaste.h"
#include "organizer/MemoryOrganizer.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/OrganizerInboxRequests.h"
#include "organizer/WorkspaceStore.h"
#include "panel/ui/ComposerControls.h"
#include "panel/ui/SpotlightView.h"
#include "projects/ProjectStore.h"
#include "projects/ProjectTurnSource.h"
#include "settings/LocalDataWipe.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"

#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

namespace OrganizerWiring {

namespace {

/// The workspaces whose content must not reach a hosted model.
QSet<QUuid> privateWorkspaceIDs()
{
    QSet<QUuid> ids;
    for (const Workspace &workspace : WorkspaceStore::shared().currentWorkspaces()) {
        if (!workspace.privacy.allowsRemoteProcessing)
            ids.insert(workspace.id);
    }
    return ids;
}

QCoro::Task<QList<TasteSourceBlocklist>> sourceBlocklists()
{
    // The lists are built only after the load has finished; read earlier, the blocked apps and
    // domains of stored workspaces could be absent.
    co_await WorkspaceStore::shared().ensureLoaded();
    QList<TasteSourceBlocklist> lists;
    for (const Workspace &workspace : WorkspaceStore::shared().currentWorkspaces())
        lists.append(TasteSourceBlocklist { workspace.privacy.blockedApps, workspace.privacy.blockedDomains });
    co_return lists;
}

QCoro::Task<void> organizeItems(QList<MemoryExtractedItem> items, QString defaultCategory)
{
    // A category name that doesn't parse falls back to reference, so the items are still
    // organized.
    const MemoryCategory fallback = MemoryCategories::parse(defaultCategory).value_or(MemoryCategory::reference);
    auto organizing = MemoryOrganizer::shared().organizeAll(std::move(items), fallback);
    (void)co_await organizing;
}

} // namespace

void installOrganizer(EventBus &bus)
{
    // The memory job's and the takeaway's items are filed or queued.
    BrainHandoffs::setOrganizer(&organizeItems);
    // The inbox is made now: its file is read (or waits for the keyring) before anything queues.
    (void)OrganizerInbox::shared();
    // The inbox comes up in front of the user: Settings opens at the vault card, whose workspace
    // card takes the request and opens the sheet.
    QObject::connect(&bus, &EventBus::posted, &OrganizerInboxRequests::shared(),
        [busPointer = &bus](const QString &name, const QVariant &, const QVariantMap &) {
            // One signal carries the name of the event, so any other name has to be turned away
            // here.
            if (name != EventNames::showOrganizerInbox)
                return;
            OrganizerInboxRequests::shared().request();
            busPointer->post(EventNames::openSettingsRequested);
            // The zero timer posts the card request on a later event-loop turn, after the settings
            // request has gone out; with the bus as context, it is dropped if the bus is destroyed
            // first.
            QTimer::singleShot(0, busPointer,
                [busPointer] { busPointer->post(EventNames::settingsCardRequested, u"vault"_s); });
        });
}

void installWorkspaces()
{
    VaultRecall::shared().setExclusion([] {
        return Workspace::recallExclusion(
            WorkspaceStore::shared().currentWorkspaces(), ObsidianVault::shared().location());
    });
    CloudKitManager::shared().setPrivateWorkspaces(&privateWorkspaceIDs);
    BrainStore::shared().setPrivateWorkspaces(&privateWorkspaceIDs);
    IntelligenceTaste::shared().setSourceBlocklists(&sourceBlocklists);
    installOrganizer(EventBus::shared());
}

TurnProjectSource &projectSource()
{
    // Made on the first call and kept for the process, so every caller gets the same source.
    static ProjectTurnSource source(ProjectStore::shared());
    return source;
}

void installProjects()
{
    ProjectStore &store = ProjectStore::shared();
    ComposerControls::setDefaultProjectPorts(
        [] {
            // No active project gives an empty name rather than an absent one.
            const std::optional<Project> active = ProjectStore::shared().activeProject();
            return active ? active->name : QString();
        },
        [] { ProjectStore::shared().setActiveProjectID(std::nullopt); });
    // The chip's text depends on which project is active and on that project's name, so both
    // signals refresh it.
    QObject::connect(&store, &ProjectStore::activeProjectIDChanged, &store, &ComposerControls::projectChanged);
    QObject::connect(&store, &ProjectStore::projectsChanged, &store, &ComposerControls::projectChanged);
    LocalDataWipe::shared().registerStep(LocalDataWipe::Stage::projects, u"projects"_s,
        std::function<void()>([] { ProjectStore::shared().deleteAll(); }));
}

} // namespace OrganizerWiring
