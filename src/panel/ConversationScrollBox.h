// The one shared home of the conversation's follow-the-bottom state, used by the compact answer
// area and the chat-mode transcript alike.
#pragma once

#include "panel/markdown/AnswerAreaLogic.h"

/// @brief Holds the panel's ConversationScrollState; writing it redraws nothing by itself.
class ConversationScrollBox {
public:
    ConversationScrollState state;

    /// Following and not user-scrolling: a send, a fresh conversation, a new-conversation request.
    void reset() { state = ConversationScrollState {}; }
    /// The number of turns changed; a newest user turn makes the view follow again. True when a
    /// scroll to the bottom is to be queued (it checks isFollowing again when it runs).
    [[nodiscard]] bool turnsChanged(bool newestTurnIsUser)
    {
        if (newestTurnIsUser)
            reset();
        return state.isFollowing;
    }
    void phaseChanged(ConversationScrollState::Phase phase) { AnswerAreaLogic::scrollPhaseChanged(state, phase); }
    /// True when the view scrolls to the bottom now.
    [[nodiscard]] bool geometryChanged(
        const ConversationScrollState::Geometry &old, const ConversationScrollState::Geometry &now)
    {
        return AnswerAreaLogic::scrollGeometryChanged(state, old, now);
    }
};
