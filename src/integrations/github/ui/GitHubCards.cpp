/*
 * Connects the pull-request flow to the approval panel. A reader copies the flow's state into what
 * the panel reads, an action lets the deck dismiss the flow, and the flow's change signal reaches
 * first the deck and then the center.
 */
#include "integrations/github/ui/GitHubCards.h"

#include "approvals/ApprovalCenter.h"
#include "approvals/ApprovalDeckModel.h"
#include "approvals/ui/ApprovalPanel.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/github/pr/PullRequestDeck.h"
#include "integrations/github/pr/PullRequestFlow.h"
#include "integrations/github/pr/PullRequestSheet.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace GitHubCards {

void registerInto(ApprovalPanelSetup &panel, SpotlightViewModel &viewModel)
{
    PullRequestFlow *pullRequest = &PullRequestFlow::of(*viewModel.reviewFlows());
    QPointer<PullRequestFlow> flow(pullRequest);
    // The callbacks capture a weak pointer because the panel may call them after the flow is gone;
    // they then do nothing. Without a running pull request the reader leaves its field untouched.
    panel.addFlowReader([flow](ApprovalFlows &flows) {
        if (flow && flow->prFlow())
            flows.pullRequest = pullRequestCardState(*flow->prFlow());
    });
    ApprovalDeckModel *deck = panel.deck.get();
    deck->setActions({ [flow] {
        if (flow)
            flow->dismissPullRequestFlow();
    } });
    // The deck redraws at once; the center then resizes or hides the panel.
    QObject::connect(pullRequest, &PullRequestFlow::prFlowChanged, deck, &ApprovalDeckModel::flowsChanged);
    QObject::connect(pullRequest, &PullRequestFlow::prFlowChanged, panel.center.get(), &ApprovalCenter::flowsChanged);
    // The card shares the flow's own sheet object.
    deck->registerCard(ApprovalKind::pullRequest, QmlEngineSetup::screenUrl(u"PRReviewSheet.qml"_s), pullRequest->sheet());
}

} // namespace GitHubCards
