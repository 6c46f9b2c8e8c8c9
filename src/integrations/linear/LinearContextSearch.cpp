/*
 * Makes Linear one source of the context search. The registered search asks LinearClient for
 * matching issues and turns each one into a hit for display and a context item for the turn.
 * Errors are caught and become a failure outcome instead of leaving the coroutine.
 */
#include "integrations/linear/LinearContextSearch.h"

#include "base/async/Cancellation.h"
#include "conversation/ContextSearchSources.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearToolLogic.h"
#include "integrations/linear/LinearWorkspace.h"

using namespace Qt::StringLiterals;
using ContextSearchLogic::Source;

namespace LinearContextSearch {

ContextSearchLogic::Hit contextHit(const LinearClient::IssueSummary &issue)
{
    QStringList parts;
    if (issue.state)
        parts.append(*issue.state);
    if (issue.assignee)
        parts.append(*issue.assignee);
    if (issue.projectName)
        parts.append(*issue.projectName);
    // Linear's label for an unset priority says nothing useful in a hit, so it is dropped whatever
    // its case.
    if (issue.priorityLabel && issue.priorityLabel->toLower() != u"no priority")
        parts.append(*issue.priorityLabel);
    if (issue.updatedAt)
        parts.append(u"updated "_s + LinearToolLogic::dayText(*issue.updatedAt));
    return { Source::linear, issue.identifier, issue.title, parts.join(u" · "_s), std::nullopt };
}

QCoro::Task<ContextSourceSearch> search(QString query, std::stop_token stop)
{
    QString failure;
    try {
        const QList<LinearClient::IssueSummary> issues
            = co_await LinearClient::searchIssues(query, int(ContextSearchLogic::hitsPerSource), stop);
        ContextSourceSearch found;
        QList<ContextSearchLogic::Hit> hits;
        // Hits and items are appended in the same pass, so equal positions refer to the same
        // issue.
        for (const LinearClient::IssueSummary &issue : issues) {
            hits.append(contextHit(issue));
            found.items.append(TurnContext::Item::fromLinearIssue({ issue.id, issue.identifier, issue.title, issue.state,
                issue.assignee, issue.url ? issue.url->toString() : QString() }));
        }
        found.result = { Source::linear, ContextSearchLogic::Hits { std::move(hits) } };
        co_return found;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return ContextSearch::failure(Source::linear, failure, stop);
}

void registerContextSource(DesktopContextSourceSearcher &searcher)
{
    // Connectedness is passed as a function, not a value, so a workspace connected after
    // registration counts too.
    searcher.setServiceSearch(
        ContextSearchLogic::Source::linear, { [] { return LinearWorkspace::shared().isConnected(); }, &search });
}

} // namespace LinearContextSearch
