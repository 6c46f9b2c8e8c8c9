#include "app/OrganizerWiring.h"

#include "knowledge/brain/BrainStore.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/taste/IntelligenceTaste.h"
#include "organizer/WorkspaceStore.h"
#include "panel/ui/ComposerControls.h"
#include "panel/ui/SpotlightView.h"
#include "projects/ProjectStore.h"
#include "projects/ProjectTurnSource.h"
#include "settings/LocalDataWipe.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"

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
    co_await WorkspaceStore::shared().ensureLoaded();
    QList<TasteSourceBlocklist> lists;
    for (const Workspace &workspace : WorkspaceStore::shared().currentWorkspaces())
        lists.append(TasteSourceBlocklist { workspace.privacy.blockedApps, workspace.privacy.blockedDomains });
    co_return lists;
}

} // namespace

void installWorkspaces()
{
    VaultRecall::shared().setExclusion([] {
        return Workspace::recallExclusion(
            WorkspaceStore::shared().currentWorkspaces(), ObsidianVault::shared().location());
    });
    CloudKitManager::shared().setPrivateWorkspaces(&privateWorkspaceIDs);
    BrainStore::shared().setPrivateWorkspaces(&privateWorkspaceIDs);
    IntelligenceTaste::shared().setSourceBlocklists(&sourceBlocklists);
}

TurnProjectSource &projectSource()
{
    static ProjectTurnSource source(ProjectStore::shared());
    return source;
}

void installProjects()
{
    ProjectStore &store = ProjectStore::shared();
    ComposerControls::setDefaultProjectPorts(
        [] {
            const std::optional<Project> active = ProjectStore::shared().activeProject();
            return active ? active->name : QString();
        },
        [] { ProjectStore::shared().setActiveProjectID(std::nullopt); });
    QObject::connect(&store, &ProjectStore::activeProjectIDChanged, &store, &ComposerControls::projectChanged);
    QObject::connect(&store, &ProjectStore::projectsChanged, &store, &ComposerControls::projectChanged);
    LocalDataWipe::shared().registerStep(LocalDataWipe::Stage::projects, u"projects"_s,
        std::function<void()>([] { ProjectStore::shared().deleteAll(); }));
}

} // namespace OrganizerWiring
