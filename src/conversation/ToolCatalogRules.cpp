/*
 * Joins three signals from the turn's facts: the wording of the query, the mentions, and the tools
 * that ran earlier in the conversation. The functions keep no state of their own and can be called
 * in any order. askedServices reports interest alone, without looking at toolsAllowed, while
 * googleAreas also applies the permission flags and the areas on offer.
 */
#include "conversation/ToolCatalogRules.h"

#include "models/ProjectStatusPrompt.h"

using namespace Qt::StringLiterals;

namespace ToolCatalogRules {

AskedServices askedServices(const ToolTurnFacts &facts)
{
    // Earlier use keeps a service asked for on a follow-up whose query and mentions no longer
    // point to it.
    const ConversationToolUse &used = facts.usedThisConversation;
    const bool status = isProjectStatusQuestion(facts.query);
    const auto named = [&](const QString &mention) { return facts.mentions.contains(mention); };
    AskedServices asked;
    asked.github
        = used.githubToolsUsedThisConversation || GitHubToolLogic::looksLikeGitHubRequest(facts.query) || status;
    asked.slack = named(u"slack"_s) || used.slackToolsUsedThisConversation || SlackToolLogic::mentionsSlack(facts.query)
        || status;
    asked.notion
        = named(u"notion"_s) || used.notionToolsUsedThisConversation || NotionToolLogic::mentionsNotion(facts.query);
    asked.linear = named(u"linear"_s) || used.linearToolsUsedThisConversation
        || LinearToolLogic::mentionsLinear(facts.query) || status;
    asked.todos = named(u"todos"_s) || used.todoToolsUsedThisConversation || TodoLogic::mentionsTodoList(facts.query);
    asked.granola = named(u"granola"_s) || used.granolaToolsUsedThisConversation
        || GranolaToolLogic::mentionsMeetings(facts.query);
    return asked;
}

int askedPriority(const ToolTurnFacts &facts, const QString &mention)
{
    return facts.mentions.contains(mention) ? 3 : 2;
}

std::set<GoogleToolArea> googleAreas(const ToolTurnFacts &facts, const std::set<GoogleToolArea> &available)
{
    if (!facts.toolsAllowed || !facts.googleEligible || available.empty())
        return {};
    std::set<GoogleToolArea> requested = GoogleToolLogic::requestedAreas(facts.query);
    const auto &used = facts.usedThisConversation.googleToolAreasUsedThisConversation;
    requested.insert(used.begin(), used.end());
    if (facts.mentions.contains(u"gmail"_s))
        requested.insert(GoogleToolArea::mail);
    if (facts.mentions.contains(u"calendar"_s))
        requested.insert(GoogleToolArea::calendar);
    std::set<GoogleToolArea> attached;
    // Walking the available areas makes the result an intersection. If the query asks for mail, a
    // mention adds calendar and only mail is available, the result is mail alone.
    for (const GoogleToolArea area : available) {
        if (requested.contains(area))
            attached.insert(area);
    }
    return attached;
}

} // namespace ToolCatalogRules
