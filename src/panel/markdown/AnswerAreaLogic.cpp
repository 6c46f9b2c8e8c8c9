#include "panel/markdown/AnswerAreaLogic.h"

#include <algorithm>
#include <cmath>

namespace AnswerAreaLogic {

double clampedResponseHeight(double measured)
{
    return std::min(maxResponseHeight, std::max(minResponseHeight, measured));
}

bool acceptsMeasuredHeight(double stored, double measured)
{
    if (std::abs(measured - stored) < 1)
        return false;
    return std::abs(clampedResponseHeight(measured) - clampedResponseHeight(stored)) >= 1;
}

bool turnCountChanged(ConversationScrollState &state, bool lastTurnIsUser)
{
    if (lastTurnIsUser)
        state.isFollowing = true;
    return state.isFollowing;
}

void scrollPhaseChanged(ConversationScrollState &state, ConversationScrollState::Phase phase)
{
    using P = ConversationScrollState::Phase;
    state.isUserScrolling = phase == P::interacting || phase == P::decelerating;
}

bool scrollGeometryChanged(ConversationScrollState &state, const ConversationScrollState::Geometry &old,
    const ConversationScrollState::Geometry &now)
{
    if (old.contentHeight != now.contentHeight || old.viewportHeight != now.viewportHeight)
        return state.isFollowing;
    if (old.bottomInset != now.bottomInset)
        return state.isFollowing;
    if (state.isUserScrolling && old.offset != now.offset) {
        const double distance = std::max(0.0, now.contentHeight + now.bottomInset - now.viewportHeight - now.offset);
        const bool was = state.isFollowing;
        state.isFollowing = distance <= followThreshold;
        return state.isFollowing && !was;
    }
    return false;
}

AssistantActivity currentStatus(
    bool isGeneratingImage, const std::optional<QString> &activeToolStatus, bool isSearchingWeb)
{
    using C = AssistantActivity::Case;
    if (isGeneratingImage)
        return { C::creatingImage, {} };
    if (activeToolStatus)
        return { C::usingTool, *activeToolStatus };
    if (isSearchingWeb)
        return { C::searchingWeb, {} };
    return { C::thinking, {} };
}

bool liveTurnShowsActivity(const AssistantActivity &activity, bool hasText)
{
    return !(activity.kind == AssistantActivity::Case::thinking && hasText);
}

} // namespace AnswerAreaLogic
