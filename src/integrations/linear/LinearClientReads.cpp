// The questions the system asks Linear, and the writes it makes after the user approved them.
#include "integrations/linear/LinearClient.h"

#include "base/async/Cancellation.h"
#include "integrations/linear/LinearClientLogic.h"
#include "integrations/linear/LinearQueries.h"

#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace LinearClient {

namespace {

/// The value under `path` (member names, outermost first) of `data`.
QJsonValue valueAt(const QJsonObject &data, const QStringList &path)
{
    // A missing member gives an undefined value, and toObject() turns that into an empty object,
    // so a broken path ends in an undefined value rather than an error. LinearClientLogic::page
    // then reads it as an empty last page.
    QJsonValue value = data;
    for (const QString &key : path)
        value = value.toObject().value(key);
    return value;
}

/// A connection holding exactly `nodes`, for the readers of one answer.
QJsonObject connectionOf(const QList<QJsonObject> &nodes)
{
    // The result carries no pageInfo, so it reads as a complete list. That fits its use in
    // issueOptions, where all pages are already joined.
    QJsonArray array;
    for (const QJsonObject &node : nodes)
        array.append(node);
    return QJsonObject { { u"nodes"_s, array } };
}

/// A list read by itself, from its first page; `key` names it under "data".
QCoro::Task<Listed<QJsonObject>> wholeList(QString query, QString key, int pageSize, int limit, std::stop_token stop)
{
    // This is a plain function that passes on the task of pagedNodes. The arguments are moved into
    // that coroutine's by-value parameters, so nothing here needs to outlive the call.
    return pagedNodes(std::move(query), QJsonObject(), QStringList { std::move(key) }, pageSize, limit, std::nullopt,
        std::move(stop));
}

/// The rest of a list whose first page came in another answer; `path` is dotted ("team.members").
QCoro::Task<Listed<QJsonObject>> restOf(QString query, QJsonObject variables, QString path, int pageSize, int limit,
    const QJsonValue &firstPage, std::stop_token stop)
{
    // The first page is parsed here, before the task is returned, so the task holds no reference
    // to `firstPage`. The dotted path "team.members" becomes the two steps "team" and "members".
    return pagedNodes(std::move(query), std::move(variables), path.split(u'.'), pageSize, limit,
        LinearClientLogic::page(firstPage), std::move(stop));
}

/// Every state of the team, its first page already read.
QCoro::Task<Listed<QJsonObject>> teamStateNodes(QString teamID, LinearClientLogic::Page first, std::stop_token stop)
{
    // Named first: g++ 12 mishandles braced arguments inside an awaited call.
    QCoro::Task<Listed<QJsonObject>> reading
        = pagedNodes(LinearQueries::teamStates(), QJsonObject { { u"id"_s, teamID } }, { u"team"_s, u"states"_s },
            statePageSize, stateBound, std::move(first), stop);
    // When the given first page is already the last one, pagedNodes returns its nodes without
    // sending a request.
    co_return co_await std::move(reading);
}

QJsonArray closedVariable()
{
    return QJsonArray::fromStringList(LinearQueries::closedStateTypes());
}

QList<IssueSummary> summariesOf(const QJsonValue &list)
{
    QList<IssueSummary> rows;
    for (const QJsonObject &node : LinearClientLogic::nodes(list)) {
        // Rows without an id, identifier or title are dropped, so a list can hold fewer rows than
        // were asked for even when Linear has more.
        if (std::optional<IssueSummary> row = LinearClientLogic::issueSummary(node))
            rows.append(std::move(*row));
    }
    return rows;
}

std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QUrl> urlOf(const QJsonObject &object)
{
    const std::optional<QString> raw = textOf(object, "url"_L1);
    if (!raw)
        return std::nullopt;
    const QUrl url(*raw, QUrl::StrictMode);
    return url.isValid() && !url.isEmpty() ? std::optional(url) : std::nullopt;
}

/// The receipt of a comment: the issue it is on and the comment's own address.
WriteResult commentReceipt(const QJsonObject &comment)
{
    // A missing issue reads as an empty object, so a receipt is always made, at worst with "the
    // issue" and no title. The link is that of the comment, not of the issue.
    const QJsonObject issue = comment.value("issue"_L1).toObject();
    return { textOf(issue, "identifier"_L1).value_or(u"the issue"_s), textOf(issue, "title"_L1).value_or(QString()),
        urlOf(comment) };
}

} // namespace

QList<IssueSummary> issueNodes(const QJsonValue &value, QLatin1StringView key)
{
    // A project or team that Linear answers with null ends here as an empty list, not as an error.
    if (!value.isObject())
        return {};
    return summariesOf(value.toObject().value(key));
}

QCoro::Task<Identity> viewer(std::stop_token stop)
{
    const QJsonObject data = co_await perform(LinearQueries::viewer(), QJsonObject(), stop);
    const QJsonValue viewerValue = data.value("viewer"_L1);
    const std::optional<QString> id = viewerValue.isObject() ? textOf(viewerValue.toObject(), "id"_L1) : std::nullopt;
    // The user id is the one field an identity cannot do without. The names fall back to wording
    // that still reads well in a sentence, and a missing urlKey becomes empty text.
    if (!id)
        throw LinearError::malformedResponse();
    Identity identity;
    identity.userID = *id;
    identity.userName = textOf(viewerValue.toObject(), "name"_L1).value_or(u"you"_s);
    const QJsonValue organization = data.value("organization"_L1);
    identity.organizationName = organization.isObject()
        ? textOf(organization.toObject(), "name"_L1).value_or(u"your workspace"_s)
        : u"your workspace"_s;
    identity.urlKey = organization.isObject() ? textOf(organization.toObject(), "urlKey"_L1).value_or(QString()) : QString();
    co_return identity;
}

QCoro::Task<Issue> issue(QString id, std::stop_token stop)
{
    // At most 10 comments are asked for, and no further page is read.
    const QJsonObject variables = QJsonObject { { u"id"_s, id }, { u"comments"_s, 10 } };
    const QJsonObject data = co_await perform(LinearQueries::issue(), variables, stop);
    const QJsonValue node = data.value("issue"_L1);
    std::optional<Issue> read = node.isObject() ? LinearClientLogic::issue(node.toObject()) : std::nullopt;
    // A null issue and one lacking an id, identifier or title both count as not found. Errors from
    // perform pass through unchanged.
    if (!read)
        throw LinearError::notFound();
    co_return std::move(*read);
}

QCoro::Task<QList<IssueSummary>> searchIssues(QString term, int first, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"term"_s, term }, { u"first"_s, first } };
    const QJsonObject data = co_await perform(LinearQueries::searchIssues(), variables, stop);
    // The matches lie directly under "data" here, with no parent object to step into, and they
    // keep the order of the answer.
    co_return summariesOf(data.value("searchIssues"_L1));
}

QCoro::Task<QList<IssueSummary>> assignedIssues(int first, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"first"_s, first } };
    const QJsonObject data = co_await perform(LinearQueries::assignedIssues(), variables, stop);
    co_return issueNodes(data.value("viewer"_L1), "assignedIssues"_L1);
}

QCoro::Task<QList<IssueSummary>> projectIssues(QString projectID, int first, std::stop_token stop)
{
    // The closed state types go along as a variable, so projectIssues, teamIssues and recentIssues
    // all take them from the one list in LinearQueries.
    const QJsonObject variables = QJsonObject { { u"id"_s, projectID }, { u"first"_s, first }, { u"closed"_s, closedVariable() } };
    const QJsonObject data = co_await perform(LinearQueries::projectIssues(), variables, stop);
    co_return issueNodes(data.value("project"_L1), "issues"_L1);
}

QCoro::Task<QList<IssueSummary>> teamIssues(QString teamID, int first, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"id"_s, teamID }, { u"first"_s, first }, { u"closed"_s, closedVariable() } };
    const QJsonObject data = co_await perform(LinearQueries::teamIssues(), variables, stop);
    co_return issueNodes(data.value("team"_L1), "issues"_L1);
}

QCoro::Task<QList<IssueSummary>> recentIssues(int first, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"first"_s, first }, { u"closed"_s, closedVariable() } };
    const QJsonObject data = co_await perform(LinearQueries::recentIssues(), variables, stop);
    // This connection sits at the top of the answer, so `data` itself serves as the parent object.
    co_return issueNodes(data, "issues"_L1);
}

QCoro::Task<Listed<QJsonObject>> pagedNodes(QString query, QJsonObject variables, QStringList path, int pageSize,
    int maxItems, std::optional<LinearClientLogic::Page> firstPage, std::stop_token stop)
{
    Listed<QJsonObject> read;
    // A limit of zero or less is raised to 1, so the loop always has room for an item and never
    // asks for a page of size 0.
    const qsizetype bound = std::max(1, maxItems);
    QSet<QString> cursors;
    std::optional<QString> after;
    for (int pages = 1;; ++pages) {
        LinearClientLogic::Page page;
        // A page handed in takes the place of the first request but still counts towards maxPages,
        // so at most nine requests follow it. Resetting the optional makes every later round ask
        // Linear.
        if (firstPage) {
            page = std::move(*firstPage);
            firstPage.reset();
        } else {
            QJsonObject asked = variables;
            // The last page asks just for what is left below the bound: with a page size of 50 and
            // a bound of 120 the requests ask for 50, 50 and 20. The size cannot reach 0, because
            // a full list has already left the loop.
            asked.insert(u"first"_s, int(std::min<qsizetype>(pageSize, bound - read.items.size())));
            if (after)
                asked.insert(u"after"_s, *after);
            const QJsonObject data = co_await perform(query, asked, stop);
            page = LinearClientLogic::page(valueAt(data, path));
        }
        read.items.append(page.nodes);
        if (read.items.size() >= bound) {
            // A page may overshoot, since one handed in was not sized by this bound. With a bound
            // of 50, 60 nodes are cut to 50 and `more` is set; exactly 50 nodes set it only if
            // another page exists. The test must come before the resize, which removes the surplus
            // it looks at.
            read.more = read.items.size() > bound || page.hasNextPage;
            read.items.resize(bound);
            break;
        }
        if (!page.hasNextPage)
            break;
        // The request bound, or a cursor without text or given before (it would read a page
        // already read), ends the list with more left.
        if (pages >= maxPages || !page.endCursor || page.endCursor->isEmpty() || cursors.contains(*page.endCursor)) {
            read.more = true;
            break;
        }
        // Remembering every cursor, not just the last one, also stops a cycle such as A, B, A,
        // which would otherwise add the same nodes again until a bound is reached.
        cursors.insert(*page.endCursor);
        after = page.endCursor;
    }
    co_return read;
}

QCoro::Task<Listed<Team>> teams(int limit, std::stop_token stop)
{
    // `limit` counts nodes before they are parsed, so a team that cannot be read uses up a place.
    // With 50 teams a page and 10 requests, no more than 500 are asked for, however large the
    // limit.
    const Listed<QJsonObject> nodes = co_await wholeList(LinearQueries::teams(), u"teams"_s, teamPageSize, limit, stop);
    Listed<Team> read { {}, nodes.more };
    for (const QJsonObject &node : nodes.items) {
        std::optional<Team> team = LinearClientLogic::team(node);
        if (!team)
            continue;
        if (LinearClientLogic::Page states = LinearClientLogic::page(node.value("states"_L1)); states.hasNextPage) {
            // teamStateNodes returns the first page's states together with the rest, so the ones
            // already parsed must go or they would appear twice. The extra read happens just for
            // teams whose states go on, one team after another, and a failure in it fails the
            // whole list.
            team->states.clear();
            const Listed<QJsonObject> all = co_await teamStateNodes(team->id, std::move(states), stop);
            for (const QJsonObject &state : all.items) {
                if (std::optional<WorkflowState> parsed = LinearClientLogic::workflowState(state))
                    team->states.append(std::move(*parsed));
            }
            team->moreStates = all.more;
        }
        read.items.append(std::move(*team));
    }
    co_return read;
}

QCoro::Task<Listed<Project>> projects(int limit, std::stop_token stop)
{
    const Listed<QJsonObject> nodes
        = co_await wholeList(LinearQueries::projects(), u"projects"_s, projectPageSize, limit, stop);
    Listed<Project> read { {}, nodes.more };
    for (const QJsonObject &node : nodes.items) {
        // A project without an id or name is skipped, while `more` still speaks of the list in
        // Linear and not of such gaps.
        if (std::optional<Project> project = LinearClientLogic::project(node))
            read.items.append(std::move(*project));
    }
    co_return read;
}

QCoro::Task<IssueOptions> issueOptions(QString teamID, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"teamId"_s, teamID } };
    // The first answer holds the first page of all five lists. The reads below send requests only
    // for lists that go on, one list at a time, and an error in any of them leaves the caller
    // without options.
    QJsonObject data = co_await perform(LinearQueries::issueOptions(), variables, stop);
    // Each list whose first page says it goes on is read to its bound, then read as one answer.
    const QJsonObject none;
    const Listed<QJsonObject> teams = co_await restOf(
        LinearQueries::teams(), none, u"teams"_s, teamPageSize, teamBound, data.value("teams"_L1), stop);
    // This is a copy, so changes to it reach `data` only through the insert further down.
    QJsonObject team = data.value("team"_L1).toObject();
    const QJsonObject teamVariables = QJsonObject { { u"id"_s, teamID } };
    // If the team is missing, this page and that of the members are empty last pages, and neither
    // list causes a request.
    const Listed<QJsonObject> states
        = co_await teamStateNodes(teamID, LinearClientLogic::page(team.value("states"_L1)), stop);
    const Listed<QJsonObject> members = co_await restOf(LinearQueries::teamMembers(), teamVariables, u"team.members"_s,
        memberPageSize, memberBound, team.value("members"_L1), stop);
    const Listed<QJsonObject> labels = co_await restOf(LinearQueries::issueLabels(), none, u"issueLabels"_s,
        labelPageSize, labelBound, data.value("issueLabels"_L1), stop);
    const Listed<QJsonObject> projects = co_await restOf(
        LinearQueries::projects(), none, u"projects"_s, projectPageSize, projectBound, data.value("projects"_L1), stop);
    // Each joined list already contains its first page, so it replaces the connection instead of
    // adding to it. LinearClientLogic::issueOptions reads connections without following cursors,
    // so all of them must be replaced before it runs.
    data.insert(u"teams"_s, connectionOf(teams.items));
    // A team that is missing from the answer stays missing, and the options then have no states,
    // members or default state.
    if (data.value("team"_L1).isObject()) {
        team.insert(u"states"_s, connectionOf(states.items));
        team.insert(u"members"_s, connectionOf(members.items));
        data.insert(u"team"_s, team);
    }
    data.insert(u"issueLabels"_s, connectionOf(labels.items));
    data.insert(u"projects"_s, connectionOf(projects.items));
    IssueOptions options = LinearClientLogic::issueOptions(data, teamID);
    // The later pages of the teams bring their states; the options keep the teams alone.
    for (Team &listed : options.teams)
        listed.states.clear();
    // The joined connections carry no page information, so LinearClientLogic::issueOptions cannot
    // tell that a list was cut. These flags have to be set from the paged reads afterwards.
    options.moreTeams = teams.more;
    options.moreStates = states.more;
    options.moreMembers = members.more;
    options.moreLabels = labels.more;
    options.moreProjects = projects.more;
    co_return options;
}

QCoro::Task<Listed<User>> users(int limit, std::stop_token stop)
{
    const Listed<QJsonObject> nodes = co_await wholeList(LinearQueries::users(), u"users"_s, userPageSize, limit, stop);
    Listed<User> read { {}, nodes.more };
    for (const QJsonObject &node : nodes.items) {
        const std::optional<QString> id = textOf(node, "id"_L1);
        const std::optional<QString> name = textOf(node, "name"_L1);
        // A user needs an id and a name; a missing email stays none and does not drop the user.
        if (id && name)
            read.items.append(User { *id, *name, textOf(node, "email"_L1) });
    }
    co_return read;
}

WriteResult writeResult(const QJsonValue &payload, QLatin1StringView key, const QString &noun)
{
    // A payload that is not an object means the answer cannot be understood, which is a different
    // error from Linear declining the write.
    if (!payload.isObject())
        throw LinearError::malformedResponse();
    const QJsonObject object = payload.toObject();
    const QJsonValue success = object.value("success"_L1);
    const QJsonValue entity = object.value(key);
    // All parts must hold: a true success flag, the entity as an object and, just below, its
    // identifier. Success without an identifier still throws writeRejected, as there would be
    // nothing to name in the receipt.
    if (success.isBool() && success.toBool() && entity.isObject()) {
        const QJsonObject changed = entity.toObject();
        if (const std::optional<QString> identifier = textOf(changed, "identifier"_L1))
            return { *identifier, textOf(changed, "title"_L1).value_or(QString()), urlOf(changed) };
    }
    throw LinearError::writeRejected(noun);
}

QCoro::Task<WriteResult> createIssue(QJsonObject input, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"input"_s, input } };
    const QJsonObject data = co_await perform(LinearQueries::issueCreate(), variables, stop);
    // A failure is passed straight to the caller. Unlike createComment, this does not look for the
    // issue afterwards; landedIssue is the separate call for that.
    co_return writeResult(data.value("issueCreate"_L1), "issue"_L1, u"new issue"_s);
}

QCoro::Task<std::optional<WriteResult>> landedIssue(QString id, QString fallbackTitle, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"id"_s, id } };
    const QJsonObject data = co_await perform(LinearQueries::issueLanded(), variables, stop);
    const QJsonValue node = data.value("issue"_L1);
    // No issue under the id is a normal result, not an error, but failures of the request itself
    // still throw.
    if (!node.isObject())
        co_return std::nullopt;
    const QJsonObject issue = node.toObject();
    const std::optional<QString> identifier = textOf(issue, "identifier"_L1);
    if (!identifier)
        co_return std::nullopt;
    // The caller's title stands in only when Linear sends none; an empty title from Linear is
    // kept.
    co_return WriteResult { *identifier, textOf(issue, "title"_L1).value_or(fallbackTitle), urlOf(issue) };
}

QCoro::Task<WriteResult> commentCreate(QJsonObject input, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"input"_s, input } };
    const QJsonObject data = co_await perform(LinearQueries::commentCreate(), variables, stop);
    const QJsonValue payload = data.value("commentCreate"_L1);
    if (!payload.isObject())
        throw LinearError::malformedResponse();
    const QJsonValue success = payload.toObject().value("success"_L1);
    const QJsonValue comment = payload.toObject().value("comment"_L1);
    // writeResult does not fit here: it wants the identifier on the changed entity itself, while a
    // comment has it on its issue.
    if (success.isBool() && success.toBool() && comment.isObject())
        co_return commentReceipt(comment.toObject());
    throw LinearError::writeRejected(u"comment"_s);
}

QCoro::Task<std::optional<WriteResult>> landedComment(QString id, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"id"_s, id } };
    const QJsonObject data = co_await perform(LinearQueries::commentLanded(), variables, stop);
    const QJsonValue comment = data.value("comment"_L1);
    // As in landedIssue, a missing comment gives none while a failed request throws; createComment
    // relies on that difference.
    if (!comment.isObject())
        co_return std::nullopt;
    co_return commentReceipt(comment.toObject());
}

QCoro::Task<WriteResult> createComment(QString issueID, QString body, std::optional<QString> writeID, std::stop_token stop)
{
    QJsonObject input { { u"issueId"_s, issueID }, { u"body"_s, body } };
    // The id goes into the input so that the comment can be found again under it if the answer to
    // the write is lost.
    if (writeID)
        input.insert(u"id"_s, *writeID);
    // C++ does not allow co_await inside a catch handler, so the failure is stored here and the
    // re-read runs after the handler has ended.
    std::exception_ptr failure;
    try {
        co_return co_await commentCreate(input, stop);
    } catch (const CancelledError &) {
        // A cancelled write leaves at once, with no second request. This handler must stand before
        // the general one, which would otherwise take it for a failure.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // Without an id there is nothing to look up, and after a stop request no new exchange is
    // started. In both cases the stored failure is thrown below.
    if (writeID && !stop.stop_requested()) {
        std::optional<WriteResult> landed;
        try {
            // Suppose the comment was stored but the connection broke before the answer came: this
            // finds it, and the caller gets a normal receipt instead of an error that invites a
            // second post.
            landed = co_await landedComment(*writeID, stop);
        } catch (const CancelledError &) {
            throw;
        } catch (...) {
            // The re-read's own failure never replaces the write's.
        }
        if (landed)
            co_return std::move(*landed);
    }
    // `failure` is always set at this point, because success has returned and a cancellation was
    // rethrown. The caller sees the write's own error, with its type kept.
    std::rethrow_exception(failure);
}

QCoro::Task<WriteResult> updateIssue(QString issueID, QJsonObject input, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"id"_s, issueID }, { u"input"_s, input } };
    const QJsonObject data = co_await perform(LinearQueries::issueUpdate(), variables, stop);
    // The receipt needs the changed issue's identifier in the answer; without it the update is
    // reported as rejected.
    co_return writeResult(data.value("issueUpdate"_L1), "issue"_L1, u"update"_s);
}

} // namespace LinearClient
