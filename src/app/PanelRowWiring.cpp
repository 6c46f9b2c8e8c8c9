/*
 * Builds the callbacks through which the panel rows read account facts, switch projects and report
 * corrected chips, and tells the view when those facts may have changed. ports() makes the
 * callbacks, and install() sets them on the view before connecting the change signals of the
 * vault, the projects, Linear and the connection records. Nothing is cached here: contextFacts
 * collects its values afresh on each call, so the change notice carries no data.
 */
#include "app/PanelRowWiring.h"

#include "app/BetaEvent.h"
#include "app/BetaTelemetry.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/ConnectionRecords.h"
#include "integrations/github/GitHubOAuth.h"
#include "integrations/linear/LinearWorkspace.h"
#include "panel/rows/ContextHUD.h"
#include "panel/ui/SpotlightView.h"
#include "projects/ProjectStore.h"
#include "vault/ObsidianVault.h"

#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace PanelRowWiring {

namespace {

ContextChipKind betaKind(ContextHUD::Chip::Kind kind)
{
    using Kind = ContextHUD::Chip::Kind;
    // The switch has no default, so compilers that warn on unhandled enumerators point out a new
    // kind; the return after it covers values outside the enumeration.
    switch (kind) {
    case Kind::window:
        return ContextChipKind::window;
    case Kind::project:
        return ContextChipKind::project;
    case Kind::slack:
        return ContextChipKind::slack;
    case Kind::github:
        return ContextChipKind::github;
    case Kind::notes:
        return ContextChipKind::notes;
    case Kind::linear:
        return ContextChipKind::linear;
    }
    return ContextChipKind::window;
}

} // namespace

PanelRowPorts ports(BetaTelemetry *telemetry)
{
    PanelRowPorts ports;
    // Slack's team is added by SlackWiring.
    ports.contextFacts = [] {
        PanelRowPorts::ContextFacts facts;
        facts.githubLogin = GitHubOAuth::storedLogin();
        facts.linearWorkspace = LinearWorkspace::shared().organizationName();
        if (const std::optional<Project> project = ProjectStore::shared().activeProject())
            facts.projectName = project->name;
        // The fact is the last path component: a vault at /home/me/Notes is named Notes.
        if (const std::optional<QString> vault = ObsidianVault::shared().location())
            facts.vaultName = QFileInfo(*vault).fileName();
        return facts;
    };
    ports.activateProject = [](const QString &projectID) {
        const QUuid id = QUuid::fromString(projectID);
        // Malformed text parses to a null id; that or an unknown project leaves the active project
        // as it was.
        if (!id.isNull() && ProjectStore::shared().project(id))
            ProjectStore::shared().setActiveProjectID(id);
    };
    ports.projectExists = [](const QString &projectID) {
        const QUuid id = QUuid::fromString(projectID);
        return !id.isNull() && ProjectStore::shared().project(id).has_value();
    };
    QPointer<BetaTelemetry> beta(telemetry);
    ports.contextCorrected = [beta](const QString &kind) {
        const std::optional<ContextHUD::Chip::Kind> chip = ContextHUD::Chip::kindFromRawValue(kind);
        // Nothing is recorded without telemetry, after it is destroyed, or for a kind that has no
        // matching enumerator.
        if (beta && chip)
            beta->record(BetaEvent::contextCorrected(betaKind(*chip)));
    };
    return ports;
}

void install(SpotlightView &view, BetaTelemetry *telemetry)
{
    view.setRowPorts(ports(telemetry));
    QObject::connect(&ObsidianVault::shared(), &ObsidianVault::changed, &view, &SpotlightView::rowPortsChanged);
    QObject::connect(&ProjectStore::shared(), &ProjectStore::activeProjectIDChanged, &view, &SpotlightView::rowPortsChanged);
    QObject::connect(&LinearWorkspace::shared(), &LinearWorkspace::changed, &view, &SpotlightView::rowPortsChanged);
    QObject::connect(&ConnectionRecords::shared(), &ConnectionRecords::valueChanged, &view,
        [view = QPointer(&view)](const QString &name) {
            // The signal names the changed record; only the GitHub login feeds these ports, so the
            // rest cause no refresh.
            if (view && name == SettingsKeys::githubLogin.name)
                view->rowPortsChanged();
        });
}

QStringList factsLeftOut()
{
    return {};
}

} // namespace PanelRowWiring
