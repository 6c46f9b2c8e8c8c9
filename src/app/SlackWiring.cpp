/*
 * Supplies the Slack post flow with what it needs from the view model and telemetry, and the panel
 * with the actions on Slack drafts. The closures hold QPointers, so a call that arrives after its
 * target is destroyed does nothing or returns nullopt. install() sets a complete new port set on
 * the flow but edits a copy of the panel's, so row ports set earlier by other features survive.
 */
#include "app/SlackWiring.h"

#include "app/BetaEvent.h"
#include "app/BetaTelemetry.h"
#include "base/Logging.h"
#include "conversation/ContextSearchSources.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ledger/DraftAccounts.h"
#include "integrations/slack/SlackPostFlow.h"
#include "integrations/slack/SlackTools.h"
#include "integrations/slack/SlackWorkspace.h"
#include "panel/ui/SpotlightView.h"

#include <QtCore/QPointer>

namespace SlackWiring {

void installIdentity()
{
    // A draft belongs to the Slack user connected when it was made; no user name: not connected.
    DraftAccounts::setIdentitySource(ActionRecord::Service::slack, []() -> std::optional<QString> {
        // Read at each call, so the answer follows the account connected at that moment. The user
        // name decides whether there is an account, but the ID is what identifies it.
        const SlackWorkspace &workspace = SlackWorkspace::shared();
        if (!workspace.userName())
            return std::nullopt;
        return workspace.userID();
    });
    SlackTools::registerContextSource(DesktopContextSourceSearcher::shared());
}

void install(SpotlightViewModel &viewModel, SpotlightView *panel, BetaTelemetry *telemetry)
{
    installIdentity();
    SlackPostFlow &flow = SlackPostFlow::of(viewModel);
    SlackPostFlow::Ports ports;
    // Plain addresses into the view model, which must outlive their use by the flow.
    ports.ledger = &viewModel.ledger();
    ports.alerts = &viewModel.draftAlerts();
    QPointer<SpotlightViewModel> model(&viewModel);
    ports.activeRequestID
        = [model]() -> std::optional<QUuid> { return model ? model->activeRequestID() : std::nullopt; };
    // The first number is how many items are attached to the pending attribution: three give {3,
    // false}. With no attribution pending there is no pair at all, which differs from {0, false}.
    ports.turnAttribution = [model]() -> std::optional<std::pair<int, bool>> {
        if (!model || !model->pendingToolAttribution())
            return std::nullopt;
        return std::pair<int, bool> { int(model->pendingToolAttribution()->attached.size()), false };
    };
    ports.closeRelease = [model] {
        if (model)
            model->setProperty("showingRelease", false);
    };
    // The release check puts its own error line here (ReleaseReadinessWiring, installed after this).
    ports.releaseError = [](const QString &) { qCInfo(lcBase, "A release draft was not opened for review"); };
    // Telemetry may be null; the three event ports below then do nothing.
    QPointer<BetaTelemetry> beta(telemetry);
    ports.workflowCompleted = [beta](int sources, bool corrected) {
        if (beta)
            beta->record(BetaEvent::workflowCompleted(BetaJob::replyWithContext, sources, corrected));
    };
    ports.workflowAbandoned = [beta](bool withJob) {
        if (beta)
            beta->record(BetaEvent::workflowAbandoned(
                withJob ? std::optional(BetaJob::replyWithContext) : std::nullopt, ActionRecordService::slack));
    };
    ports.actionFailed = [beta] {
        if (beta)
            beta->record(BetaEvent::actionFailed(ActionRecordService::slack));
    };
    flow.setPorts(std::move(ports));

    if (!panel)
        return;
    PanelRowPorts rows = panel->rowPorts();
    QPointer<SlackPostFlow> slack(&flow);
    rows.postSlackDraft = [slack](const SlackMessageDraft &draft) {
        if (slack)
            slack->approve(draft);
    };
    rows.cancelSlackPost = [slack] {
        if (slack)
            slack->cancel();
    };
    rows.openSlackDraft = [slack](const SlackMessageDraft &draft) {
        if (slack)
            slack->openDraft(draft);
    };
    // The earlier provider is kept and called first, so its facts remain and just the team name is
    // overwritten. Without one, the facts start from their defaults.
    auto facts = rows.contextFacts;
    rows.contextFacts = [facts] {
        PanelRowPorts::ContextFacts filled = facts ? facts() : PanelRowPorts::ContextFacts {};
        filled.slackTeamName = SlackWorkspace::shared().teamName();
        return filled;
    };
    panel->setRowPorts(std::move(rows));
    // The team name is fetched when contextFacts runs, so the panel has to be told when the
    // workspace changes. Qt drops the connection when the panel is destroyed.
    QObject::connect(&SlackWorkspace::shared(), &SlackWorkspace::changed, panel, &SpotlightView::rowPortsChanged);
}

} // namespace SlackWiring
