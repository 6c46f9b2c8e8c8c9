// The questions the system asks Linear, and the writes it makes after the user approved them.
#include "integrations/linear/LinearClient.h"

#include "base/async/Cancellation.h"
#include "integrations/linear/LinearClientLogic.h"
#include "integrations/linear/LinearQueries.h"

using namespace Qt::StringLiterals;

namespace LinearClient {

namespace {

QJsonArray closedVariable()
{
    return QJsonArray::fromStringList(LinearQueries::closedStateTypes());
}

QList<IssueSummary> summariesOf(const QJsonValue &list)
{
    QList<IssueSummary> rows;
    for (const QJsonObject &node : LinearClientLogic::nodes(list)) {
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
    const QJsonObject issue = comment.value("issue"_L1).toObject();
    return { textOf(issue, "identifier"_L1).value_or(u"the issue"_s), textOf(issue, "title"_L1).value_or(QString()),
        urlOf(comment) };
}

} // namespace

QList<IssueSummary> issueNodes(const QJsonValue &value, QLatin1StringView key)
{
    if (!value.isObject())
        return {};
    return summariesOf(value.toObject().value(key));
}

QCoro::Task<Identity> viewer(std::stop_token stop)
{
    const QJsonObject data = co_await perform(LinearQueries::viewer(), QJsonObject(), stop);
    const QJsonValue viewerValue = data.value("viewer"_L1);
    const std::optional<QString> id = viewerValue.isObject() ? textOf(viewerValue.toObject(), "id"_L1) : std::nullopt;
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
    const QJsonObject variables = QJsonObject { { u"id"_s, id }, { u"comments"_s, 10 } };
    const QJsonObject data = co_await perform(LinearQueries::issue(), variables, stop);
    const QJsonValue node = data.value("issue"_L1);
    std::optional<Issue> read = node.isObject() ? LinearClientLogic::issue(node.toObject()) : std::nullopt;
    if (!read)
        throw LinearError::notFound();
    co_return std::move(*read);
}

QCoro::Task<QList<IssueSummary>> searchIssues(QString term, int first, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"term"_s, term }, { u"first"_s, first } };
    const QJsonObject data = co_await perform(LinearQueries::searchIssues(), variables, stop);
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
    co_return issueNodes(data, "issues"_L1);
}

QCoro::Task<QList<Team>> teams(int first, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"first"_s, first } };
    const QJsonObject data = co_await perform(LinearQueries::teams(), variables, stop);
    QList<Team> read;
    for (const QJsonObject &node : LinearClientLogic::nodes(data.value("teams"_L1))) {
        if (std::optional<Team> team = LinearClientLogic::team(node))
            read.append(std::move(*team));
    }
    co_return read;
}

QCoro::Task<QList<Project>> projects(int first, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"first"_s, first } };
    const QJsonObject data = co_await perform(LinearQueries::projects(), variables, stop);
    QList<Project> read;
    for (const QJsonObject &node : LinearClientLogic::nodes(data.value("projects"_L1))) {
        if (std::optional<Project> project = LinearClientLogic::project(node))
            read.append(std::move(*project));
    }
    co_return read;
}

QCoro::Task<IssueOptions> issueOptions(QString teamID, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"teamId"_s, teamID } };
    const QJsonObject data = co_await perform(LinearQueries::issueOptions(), variables, stop);
    co_return LinearClientLogic::issueOptions(data, teamID);
}

QCoro::Task<QList<User>> users(int first, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"first"_s, first } };
    const QJsonObject data = co_await perform(LinearQueries::users(), variables, stop);
    QList<User> read;
    for (const QJsonObject &node : LinearClientLogic::nodes(data.value("users"_L1))) {
        const std::optional<QString> id = textOf(node, "id"_L1);
        const std::optional<QString> name = textOf(node, "name"_L1);
        if (id && name)
            read.append(User { *id, *name, textOf(node, "email"_L1) });
    }
    co_return read;
}

WriteResult writeResult(const QJsonValue &payload, QLatin1StringView key, const QString &noun)
{
    if (!payload.isObject())
        throw LinearError::malformedResponse();
    const QJsonObject object = payload.toObject();
    const QJsonValue success = object.value("success"_L1);
    const QJsonValue entity = object.value(key);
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
    co_return writeResult(data.value("issueCreate"_L1), "issue"_L1, u"new issue"_s);
}

QCoro::Task<std::optional<WriteResult>> landedIssue(QString id, QString fallbackTitle, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"id"_s, id } };
    const QJsonObject data = co_await perform(LinearQueries::issueLanded(), variables, stop);
    const QJsonValue node = data.value("issue"_L1);
    if (!node.isObject())
        co_return std::nullopt;
    const QJsonObject issue = node.toObject();
    const std::optional<QString> identifier = textOf(issue, "identifier"_L1);
    if (!identifier)
        co_return std::nullopt;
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
    if (success.isBool() && success.toBool() && comment.isObject())
        co_return commentReceipt(comment.toObject());
    throw LinearError::writeRejected(u"comment"_s);
}

QCoro::Task<std::optional<WriteResult>> landedComment(QString id, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"id"_s, id } };
    const QJsonObject data = co_await perform(LinearQueries::commentLanded(), variables, stop);
    const QJsonValue comment = data.value("comment"_L1);
    if (!comment.isObject())
        co_return std::nullopt;
    co_return commentReceipt(comment.toObject());
}

QCoro::Task<WriteResult> createComment(QString issueID, QString body, std::optional<QString> writeID, std::stop_token stop)
{
    QJsonObject input { { u"issueId"_s, issueID }, { u"body"_s, body } };
    if (writeID)
        input.insert(u"id"_s, *writeID);
    std::exception_ptr failure;
    try {
        co_return co_await commentCreate(input, stop);
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (writeID && !stop.stop_requested()) {
        std::optional<WriteResult> landed;
        try {
            landed = co_await landedComment(*writeID, stop);
        } catch (const CancelledError &) {
            throw;
        } catch (...) {
            // The re-read's own failure never replaces the write's.
        }
        if (landed)
            co_return std::move(*landed);
    }
    std::rethrow_exception(failure);
}

QCoro::Task<WriteResult> updateIssue(QString issueID, QJsonObject input, std::stop_token stop)
{
    const QJsonObject variables = QJsonObject { { u"id"_s, issueID }, { u"input"_s, input } };
    const QJsonObject data = co_await perform(LinearQueries::issueUpdate(), variables, stop);
    co_return writeResult(data.value("issueUpdate"_L1), "issue"_L1, u"update"_s);
}

} // namespace LinearClient
