/*
 * Joins the GitHub client and the plain text functions of GitHubToolLogic to the conversation's
 * tool machinery. One object decides per turn whether the catalog is offered and writes the prompt
 * section. The other takes a tool call, parses its input, finds the repository on screen where the
 * tool can fall back on it, fetches through the client and returns text plus an activity line. Bad
 * input and failed requests travel as exceptions up to execute, which turns them into failed
 * results, while cancellation passes through. registerInto gives both objects copies of the same
 * Ports.
 */
#include "integrations/github/GitHubTools.h"

#include "account/KeychainStore.h"
#include "account/PrivacyRedactor.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "context/screen/ContextEngine.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"
#include "integrations/github/GitHubClient.h"
#include "integrations/github/GitHubOAuth.h"
#include "integrations/github/GitHubToolLogic.h"
#include "integrations/git/FocusedRepository.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace GitHubToolLogic;

namespace GitHubTools {

namespace {

// An empty `now` port falls back to the system clock in UTC, so a caller can fix the time by
// setting the port.
QDateTime githubToolsNow(const Ports &ports)
{
    return ports.now ? ports.now() : QDateTime::currentDateTimeUtc();
}

// An unset port gives the same answer as a lookup that finds no repository. The reference is used
// when the coroutine runs, so `ports` must outlive the task; both callers pass their own member.
QCoro::Task<std::optional<QString>> githubToolsFocused(const Ports &ports)
{
    if (!ports.focusedRepository)
        co_return std::nullopt;
    co_return co_await ports.focusedRepository();
}

// Appends a plain "s" for any count but 1: "1 commit", "0 commits", "3 commits". It suits only
// words with a regular plural.
QString githubToolsCount(qsizetype count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : u"s"_s);
}

/// The number of a pull request, checked; throws ToolInputError.
qint64 githubToolsNumber(const QJsonObject &input)
{
    const auto number = intInput(input, u"number"_s);
    if (!number)
        throw ToolInputError(u"Missing required field 'number' (the pull request number)."_s);
    if (*number <= 0)
        throw ToolInputError(u"'number' must be a positive pull request number."_s);
    return *number;
}

/// The text and activity line of a successful call.
struct GitHubToolAnswer {
    QString text;
    QString activity;
};

// Takes its parameters by value, so the coroutine frame owns them across each suspension. Every
// case reads and checks its inputs before the first client call, so a ToolInputError costs no
// request.
QCoro::Task<GitHubToolAnswer> githubToolsRun(Tool tool, QJsonObject input, std::optional<QString> onScreen, Ports ports)
{
    // Read once, before any waiting, so the commit window and the ages in the text are measured
    // from the same moment.
    const QDateTime now = githubToolsNow(ports);
    switch (tool) {
    case Tool::listPullRequests: {
        const Involvement involvement = involvementInput(input);
        const StateFilter state = stateInput(input);
        const std::optional<RepoRef> repo = optionalRepoInput(input);
        QList<PullRequestSummary> pulls;
        std::optional<QString> named;
        // Only a named repository with no narrowing by involvement can be listed directly. Any
        // other mix, such as a repository with `authored`, goes through search, whose results
        // carry no head branch, and `named` then stays empty.
        if (repo && involvement == Involvement::all) {
            pulls = co_await GitHubClient::listPullRequests(repo->owner, repo->name, state);
            named = repo->slug();
        } else {
            pulls = co_await GitHubClient::searchPullRequests(searchQuery(involvement, state, repo));
        }
        QString activity = pulls.isEmpty() ? u"Checked your pull requests"_s
                                           : u"Found "_s + githubToolsCount(pulls.size(), u"pull request"_s);
        co_return GitHubToolAnswer { describePullRequests(pulls, involvement, named, now), std::move(activity) };
    }
    case Tool::getPullRequest: {
        const RepoRef repo = repoInput(input, onScreen);
        const qint64 number = githubToolsNumber(input);
        const PullRequestDetail detail = co_await GitHubClient::pullRequestDetail(repo.owner, repo.name, number);
        co_return GitHubToolAnswer { describePullRequest(detail, now),
            u"Read %1#%2"_s.arg(repo.slug()).arg(number) };
    }
    case Tool::listPullRequestComments: {
        const RepoRef repo = repoInput(input, onScreen);
        const qint64 number = githubToolsNumber(input);
        const qint64 limitInput = intInput(input, u"limit"_s).value_or(30);
        // Below 1 means the default and above 30 is capped: 0 gives 30, 12 stays 12, 500 gives 30.
        // The cap is applied in 64 bits, so a huge value cannot wrap when narrowed to int.
        const int limit = limitInput < 1 ? 30 : int(std::min<qint64>(limitInput, 30));
        const QList<CommentEntry> comments = co_await GitHubClient::pullRequestComments(repo.owner, repo.name, number);
        const QString where = u"%1#%2"_s.arg(repo.slug()).arg(number);
        // The client call takes no limit, so this count covers all comments it returned; `limit`
        // goes only to describeComments.
        QString activity = comments.isEmpty()
            ? u"Checked %1 for comments"_s.arg(where)
            : u"Read %1 on %2"_s.arg(githubToolsCount(comments.size(), u"comment"_s), where);
        co_return GitHubToolAnswer { describeComments(comments, limit, now), std::move(activity) };
    }
    case Tool::listRecentCommits: {
        const RepoRef repo = repoInput(input, onScreen);
        const std::optional<QString> branch = branchInput(input);
        const qint64 daysInput = intInput(input, u"days"_s).value_or(14);
        // Here the default and the cap differ: 0 gives 14, 45 stays 45, 400 gives 90.
        const int days = daysInput < 1 ? 14 : int(std::min<qint64>(daysInput, 90));
        const qint64 limitInput = intInput(input, u"limit"_s).value_or(20);
        const int limit = limitInput < 1 || limitInput > 20 ? 20 : int(limitInput);
        // Unlike the comment limit, this one also goes to the client, so the activity line counts
        // what came back under it.
        const QList<CommitSummary> commits
            = co_await GitHubClient::listCommits(repo.owner, repo.name, branch, commitsSince(days, now), limit);
        QString activity = commits.isEmpty()
            ? u"Checked %1 for recent commits"_s.arg(repo.slug())
            : u"Read %1 in %2"_s.arg(githubToolsCount(commits.size(), u"commit"_s), repo.slug());
        co_return GitHubToolAnswer { describeCommits(commits, repo.slug(), branch, days, limit, now),
            std::move(activity) };
    }
    }
    // Each case returns, so this is reached only by a value outside the four enumerators.
    throw ToolInputError(u"Unknown tool."_s);
}

} // namespace

GitHubToolService::GitHubToolService(Ports ports)
    : m_ports(std::move(ports))
{
}

std::optional<ClientToolBudget::Catalog> GitHubToolService::catalog(const ToolTurnFacts &facts)
{
    if (!facts.toolsAllowed || !ToolCatalogRules::askedServices(facts).github)
        return std::nullopt;
    // Known without reading the token, which is read where it is sent.
    if (!KeychainStore::isStored(KeychainStore::githubTokenItem))
        return std::nullopt;
    return ClientToolBudget::Catalog { u"github"_s, 2, toolSpecs() };
}

QCoro::Task<std::optional<QString>> GitHubToolService::promptSection(ToolTurnFacts, QStringList attachedNames)
{
    // The turn's planner names the attached catalogs ("github"); a list of tool names counts too.
    bool attached = attachedNames.contains(u"github"_s);
    // One recognised tool name is enough; unknown names are ignored. With nothing attached, the
    // repository lookup below is skipped.
    for (const QString &name : attachedNames)
        attached = attached || toolIndex(name).has_value();
    if (!attached)
        co_return std::nullopt;
    const std::optional<QString> onScreen = co_await githubToolsFocused(m_ports);
    // The namespace must be spelled out, because inside this method the bare name finds the member
    // function.
    co_return GitHubToolLogic::promptSection(GitHubOAuth::storedLogin(), onScreen);
}

GitHubToolExecutor::GitHubToolExecutor(Ports ports)
    : m_ports(std::move(ports))
{
}

QStringList GitHubToolExecutor::toolNames() const
{
    return { toolName(Tool::listPullRequests), toolName(Tool::getPullRequest),
        toolName(Tool::listPullRequestComments), toolName(Tool::listRecentCommits) };
}

QCoro::Task<DispatchedTool> GitHubToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    const std::optional<Tool> tool = GitHubToolLogic::toolIndex(call.name);
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    // Starts as a failed result, so an unknown tool name and unreadable input both return it
    // unchanged. The mark is set before that early exit and therefore covers rejected calls too.
    DispatchedTool done { { call.id, ToolInput::invalidInputText, true }, std::nullopt };
    done.marks.githubToolsUsedThisConversation = true;
    if (!tool || !input)
        co_return done;
    scope.showProgress(toolProgressLabel(call.name));
    try {
        std::optional<QString> onScreen;
        // Listing pull requests treats the repository as optional and never falls back on the
        // screen, so it skips the lookup.
        if (*tool != Tool::listPullRequests)
            onScreen = co_await focusedRepository(scope);
        const GitHubToolAnswer answer = co_await githubToolsRun(*tool, input->object(), onScreen, m_ports);
        // All four tools pass through this one redaction step, so a new case in githubToolsRun
        // gets it as well.
        done.result = { call.id, PrivacyRedactor::redact(answer.text), false };
        done.activity = answer.activity;
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        // Replaces only the text; the failure flag set at the start stays true. ToolInputError
        // keeps its message as UTF-8 for what(), hence the conversion.
        done.result.content = QString::fromUtf8(error.what());
    }
    co_return done;
}

// Keeps one answer, for the latest request. "No repository" is kept too and not looked up again
// within that request. A call without a request ID never matches and always looks up afresh.
QCoro::Task<std::optional<QString>> GitHubToolExecutor::focusedRepository(ToolCallScope &scope)
{
    const std::optional<QUuid> request = scope.requestID();
    if (request && m_focusedRequest == request) {
        std::optional<QString> kept = m_focusedAnswer; // a copy: the member must not be moved out
        co_return kept;
    }
    std::optional<QString> answer = co_await githubToolsFocused(m_ports);
    // Both members are set after the wait with no suspension between them, so they always describe
    // the same lookup; if it throws, the earlier pair stays intact.
    m_focusedRequest = request;
    m_focusedAnswer = answer;
    co_return answer;
}

Ports desktopPorts()
{
    // Static, so the lambda below needs no capture and the object outlives every copy of the ports
    // and any lookup still running.
    static FocusedRepository focused(
        &desktopScreenPlatform(), [] { return ContextEngine::shared().lastTargetApp(); }, &Settings::shared(),
        &systemClock());
    Ports ports;
    // Each lookup starts afresh: the executor keeps one answer per request.
    ports.focusedRepository = []() -> QCoro::Task<std::optional<QString>> {
        focused.clear();
        co_return co_await focused.resolve();
    };
    return ports;
}

void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services, Ports ports)
{
    // The services table holds plain pointers; the catalogs live as long as the process.
    static std::vector<std::unique_ptr<GitHubToolService>> catalogs;
    // Copies the ports first, since the next line moves them away. Each catalog is a separate heap
    // object, so its address stays valid when the vector grows.
    catalogs.push_back(std::make_unique<GitHubToolService>(ports));
    dispatcher.add(ToolOrder::github, std::make_unique<GitHubToolExecutor>(std::move(ports)));
    services.services.append(catalogs.back().get());
}

} // namespace GitHubTools
