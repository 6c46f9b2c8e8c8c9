/*
 * Runs a model's Linear tool calls and decides when those tools are offered. execute() parses a
 * call, run() picks the coroutine for it, and that coroutine gives an Answer which execute()
 * copies into the DispatchedTool. Reads answer straight from the client; writes first turn the
 * model's words into Linear ids, then put a LinearWriteDraft to LinearReviewFlow and wait for its
 * outcome. Failures travel as exceptions: execute() turns their text into an error result for the
 * model, except CancelledError, which it lets through.
 */
#include "integrations/linear/LinearTools.h"

#include "account/PrivacyRedactor.h"
#include "base/async/Cancellation.h"
#include "conversation/ToolCatalogRules.h"
#include "conversation/ToolProgressLabels.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"
#include "integrations/github/GitHubToolLogic.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearClientLogic.h"
#include "integrations/linear/LinearDrafts.h"
#include "integrations/linear/LinearReviewFlow.h"
#include "integrations/linear/LinearToolLogic.h"
#include "integrations/linear/LinearWorkspace.h"
#include "knowledge/spelling/TolerantSearch.h"

#include <QtCore/QPointer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace LinearToolLogic;
using namespace LinearClient;

namespace LinearTools {

namespace {

// What a tool coroutine hands back to execute(), which adds the call id and applies `redact`. The
// returns below fill it by position, so the order of the fields matters: text, activity, isError,
// redact, capture.
struct Answer {
    QString text;
    std::optional<QString> activity;
    bool isError = false;
    /// Reading tools' results go to the model redacted.
    bool redact = true;
    // Filled by search() and read() only; the listings and the writes leave it unset.
    std::optional<TurnContext> capture;
};

// An issue without a URL gets an empty string in that place, so the item still has all six values.
TurnContext::Item contextItem(const IssueSummary &issue)
{
    return TurnContext::Item::fromLinearIssue({ issue.id, issue.identifier, issue.title, issue.state, issue.assignee,
        issue.url ? issue.url->toString() : QString() });
}

// The tool's name decides the source, and a name without one gives no capture at all. An empty
// issue list still gives a context, with no items but with its source and corrections.
std::optional<TurnContext> captureOf(const QString &toolName, const QList<IssueSummary> &issues,
    const QList<QuerySpelling::Replacement> &corrections)
{
    const std::optional<TurnContext::Source> source = TurnContext::sourceForTool(toolName);
    if (!source)
        return std::nullopt;
    TurnContext context;
    context.source = *source;
    for (const IssueSummary &issue : issues)
        context.items.append(contextItem(issue));
    context.corrections = corrections;
    return context;
}

// None of these texts is redacted. A receipt serves both as the model's result and as the activity
// line; a failure is marked as an error and shows no activity.
Answer outcomeAnswer(const LinearWriteOutcome &outcome)
{
    switch (outcome.kind) {
    case LinearWriteOutcome::Kind::written:
        return { outcome.receipt, outcome.receipt, false, false, std::nullopt };
    case LinearWriteOutcome::Kind::failed:
        return { outcome.message, std::nullopt, true, false, std::nullopt };
    case LinearWriteOutcome::Kind::cancelled:
        // Leaves the switch for the declined text below. Declining is a normal answer, so isError
        // stays false and the model doesn't see a failed call.
        break;
    }
    return { LinearReviewFlow::declinedText, std::nullopt, false, false, std::nullopt };
}

// Searches with the words as given and tries a respelling only when that finds nothing. The
// parameters are values, not references, so they stay alive in the coroutine frame across each
// co_await.
QCoro::Task<Answer> search(QString toolName, QJsonObject input)
{
    const QString query = requiredString(input, u"query"_s);
    const int first = limit(input, 20, 50);
    QList<IssueSummary> issues = co_await searchIssues(query, first);
    QString shownQuery = query;
    QString notice;
    QList<QuerySpelling::Replacement> corrections;
    if (issues.isEmpty()) {
        // This await stands outside the try below, so an exception here ends the whole call, while
        // a failing second search does not.
        const std::optional<QuerySpelling::Correction> correction
            = co_await TolerantSearch::search(query, TolerantSearch::Source::linear);
        if (correction) {
            try {
                // The await comes before the three assignments, so if it throws, the activity line
                // still shows the first query and no correction is reported.
                issues = co_await searchIssues(correction->corrected, first);
                shownQuery = correction->corrected;
                corrections = correction->replacements;
                // Set even when the corrected query finds nothing too; the flag tells the notice
                // which of the two happened.
                notice = TolerantSearch::respellingNotice(*correction, !issues.isEmpty());
            } catch (const CancelledError &) {
                // Must be caught ahead of std::exception, or a cancelled call would go on and
                // answer as an empty search.
                throw;
            } catch (const std::exception &) {
                // The first search did succeed, with no hits, so that stays the answer and the
                // failed retry isn't reported.
                issues.clear();
            }
        }
    }
    Answer answer;
    answer.text = notice + searchResultText(issues);
    answer.activity = u"Searched Linear for “"_s + shownQuery + u"”"_s;
    answer.capture = captureOf(toolName, issues, corrections);
    co_return answer;
}

// Everything after the await uses the issue Linear returned, so the activity line shows its own
// identifier and not the reference the model typed.
QCoro::Task<Answer> read(QString toolName, QJsonObject input)
{
    const QString reference = issueReference(input, u"issue"_s);
    const Issue found = co_await issue(reference);
    Answer answer;
    answer.text = issueText(found);
    answer.activity = u"Read "_s + found.summary.identifier + u" in Linear"_s;
    answer.capture = captureOf(toolName, { found.summary }, {});
    co_return answer;
}

QString joined(const QStringList &names)
{
    return names.join(u", "_s);
}

// Resolves team and project before anything reaches the review flow, so the draft holds ids that
// Linear listed. A name that doesn't match throws, and the message carries the valid choices back
// to the model for another try.
QCoro::Task<Answer> create(QJsonObject input, QPointer<LinearReviewFlow> flow, std::optional<QUuid> requestID,
    std::function<std::optional<QUuid>()> currentRequest)
{
    const QString teamText = requiredString(input, u"team"_s);
    const Listed<Team> allTeams = co_await teams(teamBound);
    const std::optional<Team> team = LinearClientLogic::matchTeam(teamText, allTeams.items);
    if (!team) {
        QStringList keys;
        // Keys rather than names are offered, as they are the short form to pass back in 'team'.
        for (const Team &t : allTeams.items)
            keys.append(t.key);
        throw ToolInputError(u"No Linear team matches '"_s + teamText + u"'. Available teams: "_s + joined(keys)
            + LinearToolLogic::moreNote(allTeams, u"teams"_s) + u". Call linear_list_teams and use one of these."_s);
    }
    LinearWriteDraft draft;
    draft.kind = LinearWriteDraft::Kind::createIssue;
    draft.teamID = team->id;
    // A team with key ENG and name Engineering is shown as "ENG · Engineering".
    draft.teamDisplayName = team->key + u" · "_s + team->name;
    // Without 'project' the draft's project fields stay untouched and no projects are fetched. A
    // project that is given but not found stops the call instead of drafting an issue without it.
    if (const std::optional<QString> projectText = GitHubToolLogic::stringInput(input, u"project"_s)) {
        const Listed<Project> allProjects = co_await projects(projectBound);
        const std::optional<Project> project = LinearClientLogic::matchProject(*projectText, allProjects.items);
        if (!project) {
            QStringList names;
            for (const Project &p : allProjects.items)
                names.append(p.name);
            throw ToolInputError(u"No Linear project matches '"_s + *projectText + u"'. Available projects: "_s
                + joined(names) + LinearToolLogic::moreNote(allProjects, u"projects"_s)
                + u". Call linear_list_projects and use one of these, or omit 'project'."_s);
        }
        draft.projectID = project->id;
        draft.projectDisplayName = project->name;
    }
    draft.title = requiredString(input, u"title"_s);
    draft.body = requiredString(input, u"description"_s);
    draft.priority = priority(input);
    draft.sourceURL = sourceURL(input);
    // The panel may have gone while Linear answered.
    if (!flow)
        throw CancelledError();
    // The flow gets the request id taken when the call began and a function that gives the id of
    // the moment, since the two can differ by the time the wait ends. The draft is moved from and
    // must not be read after this.
    const LinearWriteOutcome outcome = co_await flow->request(std::move(draft), requestID, std::move(currentRequest));
    co_return outcomeAnswer(outcome);
}

// Both inputs are checked before the first await, so a call without a body fails without asking
// Linear.
QCoro::Task<Answer> comment(QJsonObject input, QPointer<LinearReviewFlow> flow, std::optional<QUuid> requestID,
    std::function<std::optional<QUuid>()> currentRequest)
{
    const QString reference = issueReference(input, u"issue"_s);
    const QString body = requiredString(input, u"body"_s);
    const Issue found = co_await issue(reference);
    LinearWriteDraft draft;
    draft.kind = LinearWriteDraft::Kind::comment;
    draft.body = body;
    draft.issueID = found.summary.id;
    // Reads like "ENG-12: Fix login". This is the display text; the comment's target is issueID.
    draft.issueDisplayName = found.summary.identifier + u": "_s + found.summary.title;
    draft.sourceURL = found.summary.url;
    // The panel may have gone while Linear answered.
    if (!flow)
        throw CancelledError();
    const LinearWriteOutcome outcome = co_await flow->request(std::move(draft), requestID, std::move(currentRequest));
    co_return outcomeAnswer(outcome);
}

// Each of the four changes is optional, and only 'state' and 'assignee' need further lists from
// Linear. The draft is tested for a change once all four have been looked at.
QCoro::Task<Answer> update(QJsonObject input, QPointer<LinearReviewFlow> flow, std::optional<QUuid> requestID,
    std::function<std::optional<QUuid>()> currentRequest)
{
    const QString reference = issueReference(input, u"issue"_s);
    const Issue found = co_await issue(reference);
    LinearWriteDraft draft;
    draft.kind = LinearWriteDraft::Kind::update;
    // A missing title becomes an empty string, so in this draft empty means that no title was
    // given.
    draft.title = GitHubToolLogic::stringInput(input, u"title"_s).value_or(QString());
    draft.priority = priority(input);
    draft.issueID = found.summary.id;
    draft.issueDisplayName = found.summary.identifier + u": "_s + found.summary.title;
    draft.sourceURL = found.summary.url;
    if (const std::optional<QString> stateText = GitHubToolLogic::stringInput(input, u"state"_s)) {
        // Workflow states belong to a team, so the issue's own team has to be found before the
        // state text can be matched. An issue without a team key ends in the same error as a key
        // that isn't among the fetched teams.
        const Listed<Team> allTeams = co_await teams(teamBound);
        const std::optional<Team> team = found.summary.teamKey
            ? LinearClientLogic::matchTeam(*found.summary.teamKey, allTeams.items)
            : std::nullopt;
        if (!team)
            throw ToolInputError(u"Couldn't work out which Linear team "_s + found.summary.identifier
                + u" belongs to, so its state can't be changed."_s);
        // Looks only at this team's states; a state that exists in another team is refused, and
        // the error names the ones that would do.
        const std::optional<WorkflowState> state = LinearClientLogic::matchState(*stateText, *team);
        if (!state) {
            QStringList names;
            for (const WorkflowState &s : team->states)
                names.append(s.name);
            throw ToolInputError(team->key + u" has no state called '"_s + *stateText + u"'. Its states are: "_s
                + joined(names) + u"."_s);
        }
        draft.stateID = state->id;
        draft.stateDisplayName = state->name;
    }
    if (const std::optional<QString> assigneeText = GitHubToolLogic::stringInput(input, u"assignee"_s)) {
        const QString wanted = assigneeText->toLower();
        const Listed<User> listed = co_await users(userBound);
        const QList<User> &people = listed.items;
        std::optional<User> match;
        // Goes through all the people once per rule, in order of strength: exact name, exact
        // email, then start of the name. With "Samira" listed before "Sam", the text "sam" picks
        // "Sam" in pass 0, although "Samira" would fit pass 2. A single loop testing the three
        // rules together would have taken "Samira".
        for (int pass = 0; pass < 3 && !match; ++pass) {
            for (const User &person : people) {
                const bool hit = (pass == 0 && person.name.toLower() == wanted)
                    || (pass == 1 && person.email && person.email->toLower() == wanted)
                    || (pass == 2 && person.name.toLower().startsWith(wanted));
                if (hit) {
                    match = person;
                    // Ends this pass at the first hit, and `!match` then ends the outer loop. When
                    // several names share the beginning, the one listed first wins.
                    break;
                }
            }
        }
        if (!match)
            throw ToolInputError(u"Nobody in this Linear workspace matches '"_s + *assigneeText + u"'"_s
                + LinearToolLogic::moreNote(listed, u"people"_s) + u"."_s);
        draft.assigneeID = match->id;
        draft.assigneeDisplayName = match->name;
    }
    // Asks the same function that words the changes, so a draft with no line to show never reaches
    // the review flow.
    if (LinearDrafts::changeLines(draft).isEmpty())
        throw ToolInputError(
            u"Nothing to change — pass at least one of 'state', 'assignee', 'title', or 'priority'."_s);
    // The panel may have gone while Linear answered.
    if (!flow)
        throw CancelledError();
    const LinearWriteOutcome outcome = co_await flow->request(std::move(draft), requestID, std::move(currentRequest));
    co_return outcomeAnswer(outcome);
}

// Reads finish inside the switch, while the three writes break out of it to share the setup below.
// `scope` is a reference and is used only before the first co_await of a write; anything asked
// later goes through `current`.
QCoro::Task<Answer> run(LinearToolName tool, QString name, QJsonObject input, ToolCallScope &scope)
{
    switch (tool) {
    case LinearToolName::searchIssues:
        co_return co_await search(name, input);
    case LinearToolName::readIssue:
        co_return co_await read(name, input);
    case LinearToolName::listTeams: {
        const Listed<Team> found = co_await teams(teamBound);
        // The two flags are isError and redact: a listing is no error and is redacted like the
        // other reads.
        co_return Answer { teamsText(found.items, found.more), u"Checked your Linear teams"_s, false, true,
            std::nullopt };
    }
    case LinearToolName::listProjects: {
        const Listed<Project> found = co_await projects(projectBound);
        co_return Answer { projectsText(found.items, found.more), u"Checked your Linear projects"_s, false, true,
            std::nullopt };
    }
    case LinearToolName::createIssue:
    case LinearToolName::commentOnIssue:
    case LinearToolName::updateIssue:
        break;
    }
    // The writes wait on the card; the scope is asked again through a reference that outlives it.
    QPointer<LinearReviewFlow> flow(&LinearReviewFlow::of(scope.reviewCards()));
    const std::optional<QUuid> requestID = scope.requestID();
    // Shared, so that all copies of the function below use one ToolScopeRef and keep it alive as
    // long as any of them exists.
    auto ref = std::make_shared<ToolScopeRef>(scope);
    std::function<std::optional<QUuid>()> current = [ref]() -> std::optional<QUuid> {
        // Null once the scope has gone; the answer is then no request id rather than a read
        // through a dangling pointer.
        ToolCallScope *live = ref->get();
        return live ? live->requestID() : std::nullopt;
    };
    if (tool == LinearToolName::createIssue)
        co_return co_await create(input, flow, requestID, current);
    if (tool == LinearToolName::commentOnIssue)
        co_return co_await comment(input, flow, requestID, current);
    // Only updateIssue is left here. A new writing tool needs its own test above, or it would run
    // as an update.
    co_return co_await update(input, flow, requestID, current);
}

} // namespace

// No value means the turn gets no Linear tools. The turn's wording is examined only after the two
// cheaper conditions hold.
std::optional<ClientToolBudget::Catalog> LinearToolService::catalog(const ToolTurnFacts &facts)
{
    if (!facts.toolsAllowed || !LinearWorkspace::shared().isConnected() || !ToolCatalogRules::askedServices(facts).linear)
        return std::nullopt;
    return ClientToolBudget::Catalog { u"linear"_s, ToolCatalogRules::askedPriority(facts, u"linear"_s), toolSpecs() };
}

// Ignores both arguments: the text depends only on the stored organization and user names, either
// of which may be unset.
QCoro::Task<std::optional<QString>> LinearToolService::promptSection(ToolTurnFacts, QStringList)
{
    const LinearWorkspace &workspace = LinearWorkspace::shared();
    co_return LinearToolLogic::promptSection(workspace.organizationName(), workspace.userName());
}

QStringList LinearToolExecutor::toolNames() const
{
    QStringList names;
    // Counts through the enum's numeric values, so listProjects must stay the last enumerator and
    // the values must have no gaps. One added after it would be missing from this list.
    for (int i = 0; i <= int(LinearToolName::listProjects); ++i)
        names.append(toolName(LinearToolName(i)));
    return names;
}

QCoro::Task<DispatchedTool> LinearToolExecutor::execute(ToolCallRequest call, ToolCallScope &scope)
{
    const std::optional<LinearToolName> tool = toolFromName(call.name);
    const std::optional<ToolInput> input = ToolInput::parse(call.inputJSON);
    // Starts out as the invalid-input error, so an unknown name or unreadable JSON can return it
    // as it is, with no mark set and no progress shown.
    DispatchedTool done { { call.id, ToolInput::invalidInputText, true }, std::nullopt };
    if (!tool || !input)
        co_return done;
    // Set before the tool runs, so a call that fails with an error text counts as use too.
    done.marks.linearToolsUsedThisConversation = true;
    scope.showProgress(toolProgressLabel(call.name));
    try {
        const Answer answer = co_await run(*tool, call.name, input->object(), scope);
        done.result = { call.id, answer.redact ? PrivacyRedactor::redact(answer.text) : answer.text, answer.isError };
        done.activity = answer.activity;
        done.capture = answer.capture;
    } catch (const CancelledError &) {
        // Cancelling is no result for the model, so it goes on to the caller. This handler has to
        // stay ahead of the general one.
        throw;
    } catch (const std::exception &error) {
        // Replaces the text and flag only; the call id from the start stays, and activity and
        // capture remain unset.
        done.result.content = QString::fromUtf8(error.what());
        done.result.isError = true;
    }
    co_return done;
}

// The services list keeps a bare pointer, so the catalog is a static that lives until the program
// ends. The executor is handed over to the dispatcher, which owns it.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    static LinearToolService catalog;
    dispatcher.add(ToolOrder::linear, std::make_unique<LinearToolExecutor>());
    services.services.append(&catalog);
}

} // namespace LinearTools
