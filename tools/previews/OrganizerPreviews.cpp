#include "OrganizerPreviews.h"

#include "organizer/WorkspaceStore.h"
#include "organizer/ui/WorkspaceCardModel.h"
#include "base/settings/Settings.h"
#include "platform/ui/QmlEngineSetup.h"
#include "projects/ProjectStore.h"
#include "projects/ui/ProjectsViewModel.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

/// A store of three projects (no file, no cloud), the second one open.
ProjectStore *sampleProjects(QObject *owner)
{
    auto *store = new ProjectStore(ProjectStore::Services {}, owner);
    QCoro::waitFor(store->load());
    const Project launch = store->create(u"Launch plan"_s);
    store->addFile(ProjectFile { QUuid::createUuid(), u"timeline.md"_s, u"Ship on the ninth."_s,
                       QDateTime::currentDateTimeUtc() },
        launch.id);
    store->updateInstructions(launch.id, u"Answer as the launch lead; keep it short."_s);
    store->create(u"Hiring"_s);
    store->create(u"Research notes"_s);
    store->setActiveProjectID(launch.id);
    return store;
}

QVariantMap projectsView(QObject *owner, bool detail)
{
    ProjectStore *store = sampleProjects(owner);
    auto *model = new ProjectsViewModel(*store, ProjectsViewModel::Services {}, owner);
    if (detail)
        model->select(model->projects().last().toMap().value(u"id"_s).toString());
    return { { u"model"_s, QVariant::fromValue<QObject *>(model) } };
}

} // namespace

QList<SamplePreview> organizerPreviews()
{
    return {
        { u"projects-list"_s, QmlEngineSetup::screenUrl(u"ProjectsView.qml"_s), QSize(696, 360),
            [](QObject *owner) { return projectsView(owner, false); } },
        { u"projects-detail"_s, QmlEngineSetup::screenUrl(u"ProjectsView.qml"_s), QSize(696, 480),
            [](QObject *owner) { return projectsView(owner, true); } },
        { u"workspaces-card"_s, QmlEngineSetup::screenUrl(u"WorkspaceSettingsCard.qml"_s), QSize(640, 620),
            [](QObject *owner) {
                auto *store = new WorkspaceStore(WorkspaceStore::Services {}, owner);
                QCoro::waitFor(store->ensureLoaded());
                auto *model = new WorkspaceCardModel(*store, Settings::shared(), owner);
                model->setVaultConnected([] { return true; });
                return QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(model) } };
            } },
    };
}
