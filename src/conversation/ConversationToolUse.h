// What the tools of a conversation have used so far: the services whose tools keep being offered
// on its later turns, and the marks that limit what may be kept from it.
#pragma once

#include "context/screen/ServiceMentions.h"

#include <set>

/// @brief The per-conversation marks set by the tool executors; only a new conversation clears
/// them. A tool result carries the marks its call set, and the view model adds them up.
struct ConversationToolUse {
    bool githubToolsUsedThisConversation = false;
    bool slackToolsUsedThisConversation = false;
    bool notionToolsUsedThisConversation = false;
    bool linearToolsUsedThisConversation = false;
    bool granolaToolsUsedThisConversation = false;
    bool todoToolsUsedThisConversation = false;
    /// The Google areas whose tools ran (calendar for the calendar tools, mail for the mail tools).
    std::set<GoogleToolArea> googleToolAreasUsedThisConversation;
    /// Gmail or Calendar data entered the conversation: only models that may receive it can be chosen.
    bool conversationHoldsGoogleData = false;
    /// The user's mail was read: nothing of the conversation may be saved to memory or the vault.
    bool mailboxContentReadThisConversation = false;

    /// Adds the marks of `other` (a mark once set stays set).
    void unite(const ConversationToolUse &other);
    friend bool operator==(const ConversationToolUse &, const ConversationToolUse &) = default;
};
