/*
 * Merges the tool marks of one record into another. Flags are or-ed and the Google areas united,
 * so the order of merging does not matter and repeating a merge changes nothing.
 */
#include "conversation/ConversationToolUse.h"

// A mark added to the struct needs a line here, or merging would lose it.
void ConversationToolUse::unite(const ConversationToolUse &other)
{
    githubToolsUsedThisConversation |= other.githubToolsUsedThisConversation;
    slackToolsUsedThisConversation |= other.slackToolsUsedThisConversation;
    notionToolsUsedThisConversation |= other.notionToolsUsedThisConversation;
    linearToolsUsedThisConversation |= other.linearToolsUsedThisConversation;
    granolaToolsUsedThisConversation |= other.granolaToolsUsedThisConversation;
    todoToolsUsedThisConversation |= other.todoToolsUsedThisConversation;
    googleToolAreasUsedThisConversation.insert(
        other.googleToolAreasUsedThisConversation.begin(), other.googleToolAreasUsedThisConversation.end());
    conversationHoldsGoogleData |= other.conversationHoldsGoogleData;
    mailboxContentReadThisConversation |= other.mailboxContentReadThisConversation;
}
