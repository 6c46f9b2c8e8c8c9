/*
 * Builds the deck's card by casting the flow's kind to the stage by number, so the two enums must
 * keep matching values.
 */
#include "integrations/github/pr/PullRequestDeck.h"

PullRequestCardState pullRequestCardState(const PRFlowState &state)
{
    PullRequestCardState card;
    card.stage = PullRequestCardState::Stage(int(state.kind));
    if (const std::optional<PRLoadingActivity> activity = PRFlowText::loadingActivity(state)) {
        card.activityTitle = activity->title;
        card.activityCanCancel = activity->canCancel;
    }
    return card;
}
