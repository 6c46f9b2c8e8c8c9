/*
 * Fills the pull-request flow's dependencies with the application's shared services and gives its
 * sheet the actions for settings and links. install() finds the flow through the view model's
 * review flows, moves the dependencies in, then sets the sheet's actions and, given a panel,
 * builds the repository browser model on the same flow. The flow calls back later: awaitScreenRead
 * and loadRows are coroutines, and the browser's loading state is one shared object used by the
 * dependencies and the panel's model alike.
 */
#include "app/PullRequestWiring.h"

#include "app/BetaEvent.h"
#include "app/BetaTelemetry.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "context/screen/ContextEngine.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/git/FrontmostRepository.h"
#include "integrations/git/LocalCheckouts.h"
#include "integrations/git/RepoBrowser.h"
#include "integrations/git/RepoBrowserLoading.h"
#include "integrations/github/GitHubClientLink.h"
#include "integrations/github/pr/PullRequestFlow.h"
#include "integrations/github/pr/PullRequestSheet.h"
#include "integrations/github/pr/RepoBrowserSheetModel.h"
#include "panel/ui/SpotlightView.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QDesktopServices>
#include <QTimer>
#include <QPointer>

namespace {

QCoro::Task<std::optional<PullRequestFlow::ScreenRead>> awaitScreenRead(std::stop_token stop)
{
    const std::optional<CapturedContext> captured = co_await ContextEngine::shared().awaitCapture(stop);
    // No capture gives nullopt, so the caller can tell a missing screen read from one whose text
    // is empty.
    if (!captured)
        co_return std::nullopt;
    co_return PullRequestFlow::ScreenRead { captured->ocrText, captured->detectedSecrets };
}

QCoro::Task<PullRequestFlow::RemoteRows> loadRows()
{
    // Static, so the link outlives each suspended load and is shared by all of them.
    static GitHubClientLink link;
    // The lambda copies this pointer to the shared settings, so it doesn't refer to the
    // coroutine's locals.
    Settings *settings = &Settings::shared();
    // Named before the await: g++ 12 destroys the captures of a lambda made inside it twice.
    auto checkouts = [settings] {
        return LocalCheckouts::localCheckoutsBySlug(LocalCheckouts::scanWithRecentRepos(*settings).repos);
    };
    auto rows = co_await loadRepositoryRows(link, std::move(checkouts));
    co_return rows;
}

// The settings window first, then (on the next turn) its Integrations section.
void openIntegrationsSettings()
{
    EventBus::shared().post(EventNames::openSettingsRequested);
    QTimer::singleShot(0, [] { EventBus::shared().post(EventNames::settingsSectionRequested, QStringLiteral("integrations")); });
}

} // namespace

namespace PullRequestWiring {

void install(SpotlightViewModel &viewModel, SpotlightView *panel)
{
    PullRequestFlow *flow = &PullRequestFlow::of(*viewModel.reviewFlows());
    QPointer<SpotlightViewModel> model(&viewModel);
    PullRequestFlow::Dependencies deps;
    deps.settings = &Settings::shared();
    deps.ledger = &ActionLedger::shared();
    deps.lastTargetApp = []() -> std::optional<std::pair<qint32, QString>> {
        // Asked at call time, so the answer is the last target when the flow needs it, not when it
        // was wired.
        const std::optional<RunningApplication> app = ContextEngine::shared().lastTargetApp();
        if (!app)
            return std::nullopt;
        return std::pair<qint32, QString> { app->pid, app->identifier };
    };
    deps.resolveRepository = [](std::optional<qint32> pid, std::optional<QString> app) {
        return FrontmostRepository::resolve(&desktopScreenPlatform(), pid, app, Settings::shared());
    };
    deps.awaitScreen = awaitScreenRead;
    deps.loadRemoteRows = loadRows;
    deps.cloneRepository = [](RepoSummary repo, std::optional<QString> token) {
        return RepoBrowserLoading::shared().cloneRepository(std::move(repo), std::move(token));
    };
    deps.browser = &RepoBrowserLoading::shared();
    deps.closeBrowser = [] { RepoBrowserLoading::shared().close(); };
    deps.turnAttribution = [model]() -> std::optional<std::pair<int, bool>> {
        // A destroyed view model or no pending attribution gives nullopt; with two entries
        // attached the result is the pair 2, false.
        if (!model || !model->pendingToolAttribution())
            return std::nullopt;
        return std::pair<int, bool> { int(model->pendingToolAttribution()->attached.size()), false };
    };
    deps.workflowCompleted = [](int sources, bool corrected) {
        BetaTelemetry::shared().record(BetaEvent::workflowCompleted(BetaJob::resumeProject, sources, corrected));
    };
    deps.actionFailed = [] { BetaTelemetry::shared().record(BetaEvent::actionFailed(ActionRecordService::github)); };
    // deps is moved from here and must not be read afterwards.
    flow->setDependencies(std::move(deps));
    flow->sheet()->setActions(PullRequestSheet::Actions { {}, openIntegrationsSettings,
        [](const QUrl &url) {
            const QString scheme = url.scheme().toLower();
            // Links with another scheme are dropped without a message: https goes to the desktop's
            // handler, file or mailto does not.
            if (scheme == u"https" || scheme == u"http")
                QDesktopServices::openUrl(url);
        } });
    // Without a panel the flow still gets its dependencies; just the browser screen is left out.
    if (panel) {
        auto *browser = new RepoBrowserSheetModel(RepoBrowserLoading::shared(), *flow,
            RepoBrowserSheetModel::Actions { [] { RepoBrowserLoading::shared().close(); }, openIntegrationsSettings },
            panel);
        panel->setRepoBrowser(browser);
    }
}

} // namespace PullRequestWiring
