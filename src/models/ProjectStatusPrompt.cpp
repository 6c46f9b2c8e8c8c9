#include "models/ProjectStatusPrompt.h"

#include <QtCore/QStringList>

#include <array>

using namespace Qt::StringLiterals;

bool isProjectStatusQuestion(const QString &request)
{
    static constexpr std::array<QLatin1String, 35> phrases { "latest on"_L1, "update on"_L1, "updates on"_L1,
        "any update"_L1, "any updates"_L1, "progress on"_L1, "progress with"_L1, "where are we on"_L1,
        "where we are on"_L1, "where things stand"_L1, "how is it going with"_L1, "how's it going with"_L1,
        "what's happening with"_L1, "whats happening with"_L1, "what happened with"_L1, "what's new in"_L1,
        "whats new in"_L1, "what's new with"_L1, "whats new with"_L1, "what shipped"_L1, "what's shipped"_L1,
        "whats shipped"_L1, "what's changed"_L1, "whats changed"_L1, "what has changed"_L1, "been working on"_L1,
        "have we done"_L1, "we been up to"_L1, "status report"_L1, "status update"_L1, "project update"_L1,
        "catch me up"_L1, "caught up on"_L1, "state of the project"_L1, "how far along"_L1 };
    const QString lower = request.toLower();
    for (const QLatin1String phrase : phrases) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

std::optional<QString> projectStatusPromptSupplement(bool includeLanded, int sourceCount)
{
    if (sourceCount < 1)
        return std::nullopt;
    QStringList lines;
    lines.append(u"This is a project status question. Answer it as what is true now, newest first, in three groups — and omit a group entirely rather than padding it:"_s);
    if (includeLanded)
        lines.append(u"- Landed: work that exists. Read this from commits, not from pull requests. Give the date of the most recent one, because “last activity three weeks ago” is usually the most important sentence in a status answer."_s);
    lines.append(u"- In flight: open pull requests and unfinished tracker issues. Say how long each has been sitting. An open pull request is a proposal, never evidence that something shipped."_s);
    lines.append(u"- Raised: what people said in conversation that is not reflected in either of the groups above — decisions, blockers, and things nobody filed."_s);
    lines.append(u"Do not report the same item twice across groups; a merged pull request is landed work, not work in flight. If a source returned nothing, say which one and that it was empty — silence from a source you read and silence from a source you skipped look identical to the user otherwise."_s);
    return lines.join(u'\n');
}
