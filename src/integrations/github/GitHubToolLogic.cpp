/*
 * Turns GitHub's JSON into records, renders those records as short plain text, and defines the
 * tools a language model can call together with the readers for their arguments. Data runs one
 * way: a parse function builds a record or gives none, a summarize function condenses checks or
 * reviews, and a describe function writes the lines. On the input side toolIndex maps a name to a
 * Tool and the input readers either return a value or throw ToolInputError with a sentence that
 * says what to pass. Nothing here sends a request, and the current time is passed in. Comments
 * must go through sortComments before describeComments, which shows the end of the list.
 */
#include "integrations/github/GitHubToolLogic.h"

#include "base/Endpoints.h"
#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "integrations/git/LocalRepoLogic.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace GitHubToolLogic {

namespace {

// The text is returned untrimmed and may be empty; callers that need content test for it
// themselves.
std::optional<QString> toolLogicString(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

/// A JSON number that is a whole number a 64-bit integer holds exactly.
std::optional<qint64> toolLogicInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The limit is 2^53, above which doubles no longer hold every whole number. 12.5 fails the
    // first test, and an infinite value fails the second.
    if (number != std::floor(number) || std::fabs(number) > 9.007199254740992e15)
        return std::nullopt;
    return qint64(number);
}

std::optional<qint64> toolLogicInteger(const QJsonObject &json, const QString &key)
{
    return toolLogicInteger(json.value(key));
}

std::optional<QJsonObject> toolLogicObject(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<bool> toolLogicBool(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<QDateTime> toolLogicDate(const QJsonObject &json, const QString &key)
{
    const auto text = toolLogicString(json, key);
    if (!text)
        return std::nullopt;
    return parseISO8601Date(*text);
}

// An empty result stands for a missing user or login; the describe functions leave the author out
// or write "unknown" for it.
QString toolLogicLogin(const QJsonObject &json, const QString &key)
{
    const auto user = toolLogicObject(json, key);
    return user ? toolLogicString(*user, u"login"_s).value_or(QString()) : QString();
}

QString toolLogicWebHost()
{
    return Endpoints::shared().githubWeb.host();
}

// Only exactly 1 is singular: "1 day", "0 days", "14 days". It just appends an "s", so it suits
// regular words alone.
QString toolLogicPlural(qint64 count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : u"s"_s);
}

QString toolLogicStateWord(const PullRequestSummary &pr)
{
    // Merged is tested first because GitHub reports a merged pull request as closed. Closed comes
    // before draft, so a draft that was abandoned reads as closed.
    if (pr.isMerged)
        return u"merged"_s;
    if (pr.state.toLower() == u"closed")
        return u"closed"_s;
    if (pr.isDraft)
        return u"draft"_s;
    return u"open"_s;
}

QString toolLogicCut(const QString &text, qsizetype limit)
{
    const QString kept = Graphemes::prefix(text, limit);
    // A shorter prefix means something was cut off. The ellipsis is added on top of the limit, so
    // a cut text is slightly longer than the limit.
    return kept.size() < text.size() ? kept + u"\u2026"_s : text;
}

QJsonObject toolLogicProperty(const QString &type, const QString &description, const QStringList &choices = {})
{
    QJsonObject property { { u"type"_s, type } };
    // Free-form arguments get no "enum" key at all, since an empty list would permit no value.
    if (!choices.isEmpty())
        property.insert(u"enum"_s, QJsonArray::fromStringList(choices));
    property.insert(u"description"_s, description);
    return property;
}

// Wraps one tool in the name, description and JSON Schema layout; "required" is written even when
// it is an empty array.
QJsonObject toolLogicSpec(
    const QString &name, const QString &description, const QJsonObject &properties, const QStringList &required)
{
    return QJsonObject { { u"name"_s, name }, { u"description"_s, description },
        { u"input_schema"_s,
            QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, properties },
                { u"required"_s, QJsonArray::fromStringList(required) } } } };
}

} // namespace

QString stateRaw(StateFilter state)
{
    // The words serve both as search terms in searchQuery and as the values stateInput accepts, so
    // a change here affects both.
    switch (state) {
    case StateFilter::open:
        return u"open"_s;
    case StateFilter::closed:
        return u"closed"_s;
    case StateFilter::all:
        return u"all"_s;
    }
    return u"open"_s;
}

QString toolName(Tool tool)
{
    // toolIndex resolves calls through these names, so they have to equal the names written out in
    // toolSpecs; a tool whose two names differ would be offered but not found.
    switch (tool) {
    case Tool::listPullRequests:
        return u"list_pull_requests"_s;
    case Tool::getPullRequest:
        return u"get_pull_request"_s;
    case Tool::listPullRequestComments:
        return u"list_pull_request_comments"_s;
    case Tool::listRecentCommits:
        return u"list_recent_commits"_s;
    }
    return {};
}

std::optional<IssueSummary> parseIssue(const QJsonObject &json, const QString &repoSlug)
{
    // GitHub's issue lists also contain pull requests, marked by this key; without the test they
    // would show up as issues.
    if (json.isEmpty() || json.contains(u"pull_request"_s))
        return std::nullopt;
    const auto number = toolLogicInteger(json, u"number"_s);
    const auto title = toolLogicString(json, u"title"_s);
    const auto url = toolLogicString(json, u"html_url"_s);
    // Number, title and address are the minimum for a record; everything read after this has a
    // fallback or stays unset.
    if (!number || !title || !url)
        return std::nullopt;
    IssueSummary issue;
    issue.number = *number;
    issue.repoSlug = repoSlug;
    issue.title = *title;
    issue.url = *url;
    issue.state = toolLogicString(json, u"state"_s).value_or(u"open"_s);
    if (const auto body = toolLogicString(json, u"body"_s))
        issue.body = body->trimmed();
    const QJsonValue assignees = json.value(u"assignees"_s);
    // The array wins whenever it is present, even when empty; the older single "assignee" is read
    // only without it. Elements with no login are passed over.
    if (assignees.isArray()) {
        for (const QJsonValue &element : assignees.toArray()) {
            if (const auto login = toolLogicString(element.toObject(), u"login"_s))
                issue.assignees.append(*login);
        }
    } else if (const QString single = toolLogicLogin(json, u"assignee"_s); !single.isEmpty()) {
        issue.assignees.append(single);
    }
    for (const QJsonValue &label : json.value(u"labels"_s).toArray()) {
        if (const auto name = toolLogicString(label.toObject(), u"name"_s))
            issue.labels.append(*name);
    }
    issue.comments = toolLogicInteger(json, u"comments"_s).value_or(0);
    issue.updatedAt = toolLogicDate(json, u"updated_at"_s);
    return issue;
}

namespace {

// One rule for list, detail and search records: a merge time, or the merged flag (detail records can
// carry "merged": false beside a merge time).
bool isMergedRecord(const QJsonObject &json)
{
    // An unmerged record carries null here, which fails the string test, so the result then
    // depends on the flag alone.
    const QJsonValue at = json.value(u"merged_at"_s);
    return (at.isString() && !at.toString().isEmpty()) || toolLogicBool(json, u"merged"_s).value_or(false);
}

} // namespace

// Reads the fields that list and detail answers share. A missing state counts as open, and an
// absent head leaves the branch unset, which the describe functions then omit.
std::optional<PullRequestSummary> parsePullRequest(const QJsonObject &json, const QString &repoSlug)
{
    const auto number = toolLogicInteger(json, u"number"_s);
    const auto title = toolLogicString(json, u"title"_s);
    const auto url = toolLogicString(json, u"html_url"_s);
    if (!number || !title || !url)
        return std::nullopt;
    PullRequestSummary pr;
    pr.number = *number;
    pr.repoSlug = repoSlug;
    pr.title = *title;
    pr.url = *url;
    pr.state = toolLogicString(json, u"state"_s).value_or(u"open"_s);
    pr.isDraft = toolLogicBool(json, u"draft"_s).value_or(false);
    pr.isMerged = isMergedRecord(json);
    pr.author = toolLogicLogin(json, u"user"_s);
    if (const auto head = toolLogicObject(json, u"head"_s))
        pr.headBranch = toolLogicString(*head, u"ref"_s);
    pr.updatedAt = toolLogicDate(json, u"updated_at"_s);
    return pr;
}

std::optional<PullRequestSummary> parseSearchPullRequest(const QJsonObject &json)
{
    const auto number = toolLogicInteger(json, u"number"_s);
    const auto title = toolLogicString(json, u"title"_s);
    const auto url = toolLogicString(json, u"html_url"_s);
    if (!number || !title || !url)
        return std::nullopt;
    PullRequestSummary pr;
    pr.number = *number;
    pr.title = *title;
    pr.url = *url;
    // The slug comes from the API address, where ".../repos/acme/tools" gives "acme/tools".
    // Failing that, it is cut from the web address, dropping what follows the name, such as
    // "/pull/7". If neither works it stays empty and the record is still returned.
    pr.repoSlug = slugAfter(toolLogicString(json, u"repository_url"_s), u"/repos/"_s)
                      .value_or(slugAfter(url, toolLogicWebHost() + u'/').value_or(QString()));
    pr.state = toolLogicString(json, u"state"_s).value_or(u"open"_s);
    pr.isDraft = toolLogicBool(json, u"draft"_s).value_or(false);
    // Search results carry the merge time inside this nested object rather than at the top level,
    // so the shared rule is applied to it.
    const auto pull = toolLogicObject(json, u"pull_request"_s);
    pr.isMerged = pull && isMergedRecord(*pull);
    pr.author = toolLogicLogin(json, u"user"_s);
    pr.updatedAt = toolLogicDate(json, u"updated_at"_s);
    return pr;
}

std::optional<QString> slugAfter(const std::optional<QString> &text, const QString &marker)
{
    if (!text || marker.isEmpty())
        return std::nullopt;
    const qsizetype at = text->indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // Skipping empty parts tolerates doubled slashes. Parts beyond the second are ignored, but
    // fewer than two give none.
    const QStringList parts = text->mid(at + marker.size()).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    return parts[0] + u'/' + parts[1];
}

std::optional<PullRequestDetail> parsePullRequestDetail(
    const QJsonObject &json, const QString &repoSlug, const CheckSummary &checks, const ReviewSummary &reviews)
{
    // The shared fields go through the list parser, so a detail record fails on the same missing
    // fields. Checks and reviews come from other answers and must be summarized beforehand.
    auto summary = parsePullRequest(json, repoSlug);
    if (!summary)
        return std::nullopt;
    PullRequestDetail detail;
    detail.summary = std::move(*summary);
    // A blank body is left unset so that describePullRequest writes no empty "Description:" line.
    if (const auto body = toolLogicString(json, u"body"_s); body && !body->trimmed().isEmpty())
        detail.body = body->trimmed();
    if (const auto base = toolLogicObject(json, u"base"_s))
        detail.baseBranch = toolLogicString(*base, u"ref"_s);
    // The counts stay unset when absent rather than becoming 0, which keeps an unknown size apart
    // from an empty diff.
    detail.additions = toolLogicInteger(json, u"additions"_s);
    detail.deletions = toolLogicInteger(json, u"deletions"_s);
    detail.changedFiles = toolLogicInteger(json, u"changed_files"_s);
    detail.mergeableState = toolLogicString(json, u"mergeable_state"_s);
    detail.checks = checks;
    detail.reviews = reviews;
    return detail;
}

std::optional<CommitSummary> parseCommit(const QJsonObject &json, const QString &repoSlug)
{
    const auto sha = toolLogicString(json, u"sha"_s);
    if (!sha || sha->isEmpty())
        return std::nullopt;
    const QJsonObject commit = toolLogicObject(json, u"commit"_s).value_or(QJsonObject());
    const QString message = toolLogicString(commit, u"message"_s).value_or(QString());
    const QString firstLine = message.section(u'\n', 0, 0);
    // Splitting on whitespace and joining with single spaces also removes a carriage return left
    // at the end of the line.
    const QString subject = firstLine.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts).join(u' ');
    // Only the first line is considered, so a message that starts with a blank line gives no
    // record.
    if (subject.isEmpty())
        return std::nullopt;
    CommitSummary summary;
    summary.sha = *sha;
    summary.repoSlug = repoSlug;
    summary.subject = toolLogicCut(subject, 140);
    summary.author = toolLogicLogin(json, u"author"_s);
    const QJsonObject gitAuthor = toolLogicObject(commit, u"author"_s).value_or(QJsonObject());
    // The top-level author is the GitHub account and is absent when the commit's email belongs to
    // none; the name recorded in git then takes its place.
    if (summary.author.isEmpty())
        summary.author = toolLogicString(gitAuthor, u"name"_s).value_or(QString());
    summary.committedAt = toolLogicDate(gitAuthor, u"date"_s);
    // The author's date is preferred, and the committer's is used only when the first is missing
    // or does not parse.
    if (!summary.committedAt)
        summary.committedAt = toolLogicDate(toolLogicObject(commit, u"committer"_s).value_or(QJsonObject()), u"date"_s);
    return summary;
}

std::optional<CommentEntry> parseComment(const QJsonObject &json)
{
    const QString body = toolLogicString(json, u"body"_s).value_or(QString()).trimmed();
    // Entries without text are dropped, since there would be nothing to show for them.
    if (body.isEmpty())
        return std::nullopt;
    CommentEntry comment;
    comment.body = body;
    comment.author = toolLogicLogin(json, u"user"_s);
    comment.path = toolLogicString(json, u"path"_s);
    comment.line = toolLogicInteger(json, u"line"_s);
    // GitHub gives a null line once the commented code has left the current diff; the original
    // line still tells the reader where the remark was made.
    if (!comment.line)
        comment.line = toolLogicInteger(json, u"original_line"_s);
    comment.createdAt = toolLogicDate(json, u"created_at"_s);
    return comment;
}

CheckSummary summarizeCheckRuns(const QJsonObject &response)
{
    static const QSet<QString> failingConclusions { u"failure"_s, u"timed_out"_s, u"action_required"_s,
        u"startup_failure"_s };
    CheckSummary summary;
    for (const QJsonValue &value : response.value(u"check_runs"_s).toArray()) {
        const QJsonObject run = value.toObject();
        // Any status other than completed counts as pending, including a missing one. The
        // conclusion is read only after this, because an unfinished run has none.
        if (toolLogicString(run, u"status"_s).value_or(QString()).toLower() != u"completed") {
            ++summary.pending;
            continue;
        }
        const QString conclusion = toolLogicString(run, u"conclusion"_s).value_or(QString()).toLower();
        // Failing runs are kept by name so that they can be listed. A cancelled run is counted
        // nowhere, while conclusions such as neutral and skipped count as succeeded.
        if (failingConclusions.contains(conclusion))
            summary.failing.append(toolLogicString(run, u"name"_s).value_or(u"unnamed check"_s));
        else if (conclusion != u"cancelled")
            ++summary.succeeded;
    }
    return summary;
}

ReviewSummary summarizeReviews(const QList<QJsonObject> &reviews)
{
    // One verdict is kept per login and a later one replaces it, so the reviews must arrive oldest
    // first. APPROVED followed by CHANGES_REQUESTED from one person counts as a single request for
    // changes.
    QHash<QString, bool> verdicts; // login → approved
    QSet<QString> commenters;
    for (const QJsonObject &review : reviews) {
        const auto user = toolLogicObject(review, u"user"_s);
        const auto login = user ? toolLogicString(*user, u"login"_s) : std::nullopt;
        if (!login)
            continue;
        const QString state = toolLogicString(review, u"state"_s).value_or(QString()).toUpper();
        if (state == u"APPROVED" || state == u"CHANGES_REQUESTED")
            verdicts.insert(*login, state == u"APPROVED");
        else if (state == u"DISMISSED")
            verdicts.remove(*login);
        else if (state == u"COMMENTED")
            commenters.insert(*login);
    }
    ReviewSummary summary;
    for (auto it = verdicts.cbegin(); it != verdicts.cend(); ++it)
        ++(it.value() ? summary.approved : summary.changesRequested);
    // Someone with a standing verdict is not counted again for commenting. A person whose verdict
    // was dismissed does count here if they also commented.
    for (const QString &login : commenters)
        summary.commented += verdicts.contains(login) ? 0 : 1;
    return summary;
}

std::optional<RepoRef> parseRepoRef(const QString &text)
{
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    const QString host = toolLogicWebHost();
    // Everything up to and including the host is dropped, which covers web addresses and SSH
    // remotes alike: from the host followed by ":acme/tools.git" remains "acme/tools.git". Without
    // a known host the text is read as "owner/name" directly.
    if (const qsizetype at = host.isEmpty() ? -1 : rest.indexOf(host); at >= 0) {
        rest = rest.mid(at + host.size());
        while (!rest.isEmpty() && (rest.front() == u'/' || rest.front() == u':'))
            rest.remove(0, 1);
        // Closing slashes must go before the ".git" test below, which looks only at the very end
        // of the text.
        while (!rest.isEmpty() && (rest.back() == u'/' || rest.back() == u':'))
            rest.chop(1);
    }
    if (rest.endsWith(u".git"))
        rest.chop(4);
    const QStringList parts = rest.split(u'/', Qt::SkipEmptyParts);
    // Exactly two parts are accepted, so the address of a page inside a repository, such as
    // "acme/tools/pull/7", gives none rather than a guess.
    if (parts.size() != 2 || !LocalRepoLogic::isRepoNamePart(parts[0]) || !LocalRepoLogic::isRepoNamePart(parts[1]))
        return std::nullopt;
    return RepoRef { parts[0], parts[1] };
}

// Builds GitHub's search syntax, in which all terms must hold. Authored, open and acme/tools give
// "is:pr author:@me state:open repo:acme/tools". "@me" stands for the owner of the token, so no
// login is needed.
QString searchQuery(Involvement involvement, StateFilter state, const std::optional<RepoRef> &repo)
{
    QStringList words { u"is:pr"_s };
    switch (involvement) {
    case Involvement::authored:
        words.append(u"author:@me"_s);
        break;
    case Involvement::reviewRequested:
        words.append(u"review-requested:@me"_s);
        break;
    case Involvement::assigned:
        words.append(u"assignee:@me"_s);
        break;
    case Involvement::all:
        words.append(u"involves:@me"_s);
        break;
    }
    // There is no search term for every state; leaving the word out is what widens the search.
    if (state != StateFilter::all)
        words.append(u"state:"_s + stateRaw(state));
    if (repo)
        words.append(u"repo:"_s + repo->slug());
    return words.join(u' ');
}

void sortComments(QList<CommentEntry> &comments)
{
    std::stable_sort(comments.begin(), comments.end(), [](const CommentEntry &a, const CommentEntry &b) {
        // Undated comments go first, and two undated ones count as equal, which keeps the order
        // consistent as the sort requires. The stable sort then leaves equal entries in the order
        // they arrived.
        if (!a.createdAt || !b.createdAt)
            return !a.createdAt && b.createdAt;
        return *a.createdAt < *b.createdAt;
    });
}

QString relativeDate(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    // A date after now gives a negative difference and also reads as "just now", which hides small
    // clock differences.
    if (seconds < 60)
        return u"just now"_s;
    // Each division rounds down: 5400 seconds are 5400 / 3600 = 1, shown as "1h ago".
    if (seconds < 3600)
        return QString::number(seconds / 60) + u"m ago"_s;
    if (seconds < 86400)
        return QString::number(seconds / 3600) + u"h ago"_s;
    // 2592000 seconds are 30 days, so "29d ago" is the last relative form; older dates are written
    // out in UTC with the C locale, independent of the user's settings.
    if (seconds < 2592000)
        return QString::number(seconds / 86400) + u"d ago"_s;
    return u"on "_s + QLocale::c().toString(date.toUTC().date(), u"yyyy-MM-dd"_s);
}

QString describePullRequestLine(const PullRequestSummary &pr, const QDateTime &now)
{
    // All four values go into one arg call, which fills the places in a single pass; with chained
    // calls a title containing "%1" would be filled in again. A full line looks like "-
    // acme/tools#7: Fix login — draft, by @dev, updated 2h ago [fix-login]".
    QString line = u"- %1#%2: %3 \u2014 %4"_s.arg(pr.repoSlug, QString::number(pr.number), pr.title, toolLogicStateWord(pr));
    if (!pr.author.isEmpty())
        line += u", by @"_s + pr.author;
    if (pr.updatedAt)
        line += u", updated "_s + relativeDate(*pr.updatedAt, now);
    if (pr.headBranch && !pr.headBranch->isEmpty())
        line += u" ["_s + *pr.headBranch + u']';
    return line;
}

QString describePullRequests(const QList<PullRequestSummary> &prs, Involvement involvement,
    const std::optional<QString> &repository, const QDateTime &now)
{
    if (!prs.isEmpty()) {
        QStringList lines;
        // At most 15 lines are written, in the order given; 20 pull requests give 15 lines and "(5
        // more not shown)".
        for (qsizetype i = 0; i < prs.size() && i < 15; ++i)
            lines.append(describePullRequestLine(prs[i], now));
        if (prs.size() > 15)
            lines.append(u"(%1 more not shown)"_s.arg(prs.size() - 15));
        return lines.join(u'\n');
    }
    // A named repository takes precedence over the involvement, so the answer names the place that
    // was searched.
    if (repository)
        return u"No open pull requests in %1."_s.arg(*repository);
    switch (involvement) {
    case Involvement::authored:
        return u"No open pull requests authored by you."_s;
    case Involvement::reviewRequested:
        return u"No pull requests are waiting on your review."_s;
    case Involvement::assigned:
        return u"No pull requests are assigned to you."_s;
    // Leaves the switch for the general sentence after it.
    case Involvement::all:
        break;
    }
    return u"No pull requests involve you."_s;
}

QString describeCommitLine(const CommitSummary &commit, const QDateTime &now)
{
    // Seven characters are git's customary short form of a hash.
    QString line = u"- "_s + commit.sha.left(7) + u' ' + commit.subject;
    if (!commit.author.isEmpty())
        line += u" \u2014 @"_s + commit.author;
    if (commit.committedAt)
        line += u", "_s + relativeDate(*commit.committedAt, now);
    return line;
}

QString describeCommits(const QList<CommitSummary> &commits, const QString &repository,
    const std::optional<QString> &branch, int days, int limit, const QDateTime &now)
{
    QString scope = repository;
    if (branch)
        scope += u" on "_s + *branch;
    // The scope is built before the empty test because both the heading and the "No commits"
    // sentence use it, for example "acme/tools on main in the last 14 days".
    scope += u" in the last "_s + toolLogicPlural(days, u"day"_s);
    if (commits.isEmpty())
        return u"No commits to %1."_s.arg(scope);
    QStringList lines { u"Commits to %1, newest first:"_s.arg(scope) };
    // A negative limit counts as 0, leaving only the heading and the remainder. The commits are
    // not sorted here, so the caller must pass them newest first for the heading to be true.
    const qsizetype shown = std::min<qsizetype>(commits.size(), std::max(limit, 0));
    for (qsizetype i = 0; i < shown; ++i)
        lines.append(describeCommitLine(commits[i], now));
    if (commits.size() > shown)
        lines.append(u"(%1 more not shown)"_s.arg(commits.size() - shown));
    return lines.join(u'\n');
}

QString describeChecks(const CheckSummary &checks)
{
    // Cancelled runs leave no trace in the summary, so a set made up only of those also reads as
    // "none reported".
    if (checks.failing.isEmpty() && checks.pending == 0 && checks.succeeded == 0)
        return u"none reported"_s;
    QStringList parts;
    if (!checks.failing.isEmpty()) {
        // The number covers all failing checks but only six names are listed; with eight the text
        // is "8 failing (", six names and an ellipsis.
        const bool more = checks.failing.size() > 6;
        parts.append(u"%1 failing (%2%3"_s.arg(QString::number(checks.failing.size()),
            checks.failing.mid(0, 6).join(u", "_s), more ? u", \u2026)"_s : u")"_s));
    }
    if (checks.pending > 0)
        parts.append(u"%1 pending"_s.arg(checks.pending));
    if (checks.succeeded > 0)
        parts.append(u"%1 passing"_s.arg(checks.succeeded));
    return parts.join(u", "_s);
}

QString describeReviews(const ReviewSummary &reviews)
{
    // Zero counts are left out, so the caller sees "2 approved, 1 commented" without a mention of
    // requested changes.
    QStringList parts;
    if (reviews.approved > 0)
        parts.append(u"%1 approved"_s.arg(reviews.approved));
    if (reviews.changesRequested > 0)
        parts.append(u"%1 requested changes"_s.arg(reviews.changesRequested));
    if (reviews.commented > 0)
        parts.append(u"%1 commented"_s.arg(reviews.commented));
    return parts.isEmpty() ? u"none yet"_s : parts.join(u", "_s);
}

QString describePullRequest(const PullRequestDetail &detail, const QDateTime &now)
{
    const PullRequestSummary &pr = detail.summary;
    QStringList lines { u"%1#%2: %3"_s.arg(pr.repoSlug, QString::number(pr.number), pr.title) };
    QString state = u"State: "_s + toolLogicStateWord(pr);
    if (!pr.author.isEmpty())
        state += u", by @"_s + pr.author;
    if (pr.updatedAt)
        state += u", updated "_s + relativeDate(*pr.updatedAt, now);
    lines.append(state);
    // The arrow needs both ends; with either branch unknown the whole line is omitted.
    if (pr.headBranch && detail.baseBranch)
        lines.append(u"Branch: %1 \u2192 %2"_s.arg(*pr.headBranch, *detail.baseBranch));
    // Additions and deletions are shown only together, and the file count is optional. Chained arg
    // calls do no harm here, since inserted numbers contain no place markers.
    if (detail.additions && detail.deletions) {
        QString diff = u"Diff: +%1/-%2"_s.arg(*detail.additions).arg(*detail.deletions);
        if (detail.changedFiles)
            diff += u" across "_s + toolLogicPlural(*detail.changedFiles, u"file"_s);
        lines.append(diff);
    }
    lines.append(u"Checks: "_s + describeChecks(detail.checks));
    lines.append(u"Reviews: "_s + describeReviews(detail.reviews));
    // GitHub answers "unknown" while it is still working out whether the branch can be merged,
    // which would tell the reader nothing.
    if (detail.mergeableState && !detail.mergeableState->isEmpty() && *detail.mergeableState != u"unknown")
        lines.append(u"Mergeable state: "_s + *detail.mergeableState);
    lines.append(u"URL: "_s + pr.url);
    if (detail.body)
        lines.append(u"Description: "_s + toolLogicCut(*detail.body, 600));
    return lines.join(u'\n');
}

QString describeComments(const QList<CommentEntry> &comments, int limit, const QDateTime &now)
{
    if (comments.isEmpty())
        return u"No comments on this pull request yet."_s;
    // The limit is held between 1 and 30, so a zero or negative request still shows one comment.
    // With 40 comments and a limit of 30, hidden is 10 and the loop starts at index 10, showing
    // the newest.
    const qsizetype shown = std::min<qsizetype>(comments.size(), std::clamp(limit, 1, 30));
    const qsizetype hidden = comments.size() - shown;
    QStringList lines;
    if (hidden > 0)
        lines.append(u"(%1 older %2 not shown)"_s.arg(hidden).arg(hidden == 1 ? u"comment"_s : u"comments"_s));
    static const QRegularExpression whitespace(u"\\s+"_s);
    for (qsizetype i = hidden; i < comments.size(); ++i) {
        const CommentEntry &comment = comments[i];
        QString line = u"- @"_s + (comment.author.isEmpty() ? u"unknown"_s : comment.author);
        if (comment.path) {
            line += u" on "_s + *comment.path;
            // The line number is written only after a path, as in "src/main.cpp:12"; general
            // discussion has no path.
            if (comment.line)
                line += u':' + QString::number(*comment.line);
        }
        if (comment.createdAt)
            line += u" ("_s + relativeDate(*comment.createdAt, now) + u')';
        QString body = comment.body;
        // Line breaks become spaces so that each comment stays on one line. Doing this before the
        // cut keeps runs of blanks from using up the 300 places.
        body.replace(whitespace, u" "_s);
        lines.append(line + u": "_s + toolLogicCut(body, 300));
    }
    return lines.join(u'\n');
}

// Builds the part of the model's instructions about GitHub. The rules refer to tools by name, so
// renaming one in toolSpecs means changing the text here too.
QString promptSection(const std::optional<QString> &login, const std::optional<QString> &repoOnScreen)
{
    QStringList lines;
    QString first = u"GitHub: connected"_s;
    if (login)
        first += u" as @"_s + *login;
    lines.append(first
        + u". You can read commits, pull requests, their CI status, and their review comments with the provided tools."_s);
    // Without a repository on screen the line is left out, so the model is not told of a default
    // that repoInput could not supply.
    if (repoOnScreen && !repoOnScreen->isEmpty())
        lines.append(u"Repository open on screen: %1. Use it when the user says \"this repo\" or names no repository."_s.arg(
            *repoOnScreen));
    lines.append(u"Rules:"_s);
    lines.append(u"- get_pull_request already returns CI checks and review state; never call extra tools for those."_s);
    lines.append(u"- \"What's the latest / any updates / what shipped\" is a question about list_recent_commits, not "
                 u"about pull requests. Open pull requests describe intended work and go stale silently; commits are "
                 u"what landed. Reach for pull requests when the user asks what is in review, blocked, or waiting on "
                 u"them."_s);
    // The adjacent literals form one string before arg runs, so the host fills the marker in the
    // middle piece.
    lines.append(u"- These tools are read-only. To open or update a pull request, tell the user to run /pr. Reviewing, "
                 u"approving, or requesting changes on a pull request happens on %1 \u2014 say so rather than offering "
                 u"to do it. Never claim you changed something on GitHub."_s.arg(toolLogicWebHost()));
    lines.append(u"- If a tool reports GitHub is not connected or the token was rejected, tell the user to reconnect "
                 u"GitHub in Settings \u203A Integrations."_s);
    return lines.join(u'\n');
}

QList<QJsonObject> toolSpecs()
{
    // Shared by the three tools that fall back on the screen through repoInput; list_pull_requests
    // has its own wording because leaving the repository out there means searching all of them.
    const QString repoOnScreen = u"Repository as \"owner/name\". Defaults to the repository open on screen."_s;
    const QString number = u"The pull request number."_s;
    QList<QJsonObject> specs;
    // The permitted values are the main spellings that involvementInput and stateInput accept.
    // Nothing is required, since both readers supply a default.
    specs.append(toolLogicSpec(u"list_pull_requests"_s,
        u"List pull requests involving the user, across all their repositories unless 'repo' is set. Use for what "
        u"they have open, what awaits their review, or what is assigned to them."_s,
        QJsonObject {
            { u"involvement"_s,
                toolLogicProperty(u"string"_s,
                    u"The user's relation to the pull requests. Defaults to authored. Use \"all\" with \"repo\" to "
                    u"list every pull request in that repository."_s,
                    { u"authored"_s, u"review_requested"_s, u"assigned"_s, u"all"_s }) },
            { u"repo"_s,
                toolLogicProperty(
                    u"string"_s, u"Limit to one repository, as \"owner/name\". Omit to search every repository."_s) },
            { u"state"_s,
                toolLogicProperty(u"string"_s, u"Defaults to open."_s, { u"open"_s, u"closed"_s, u"all"_s }) } },
        {}));
    // Only the number is required: the repository can come from the screen, but a pull request
    // cannot be guessed.
    specs.append(toolLogicSpec(u"get_pull_request"_s,
        u"Full status of one pull request: CI checks, review verdicts, diff size, mergeability. Already includes "
        u"checks and reviews \u2014 never make extra calls for those."_s,
        QJsonObject { { u"repo"_s, toolLogicProperty(u"string"_s, repoOnScreen) },
            { u"number"_s, toolLogicProperty(u"integer"_s, number) } },
        { u"number"_s }));
    // The maximum of 30 named in the text matches the clamp in describeComments, so the two have
    // to change together.
    specs.append(toolLogicSpec(u"list_pull_request_comments"_s,
        u"Read review feedback on one pull request: inline code comments and discussion, in chronological order. "
        u"Use when asked what reviewers said or what still needs changing."_s,
        QJsonObject { { u"repo"_s, toolLogicProperty(u"string"_s, repoOnScreen) },
            { u"number"_s, toolLogicProperty(u"integer"_s, number) },
            { u"limit"_s,
                toolLogicProperty(u"integer"_s, u"Most recent comments to return. Defaults to 30, the maximum."_s) } },
        { u"number"_s }));
    // The long description steers the model's choice between commits and pull requests, in line
    // with the rule in promptSection. The limits on days and limit are only stated here; the
    // schema does not enforce them.
    specs.append(toolLogicSpec(u"list_recent_commits"_s,
        u"What has actually landed in a repository: merged commits, newest first, with author and date. This is the "
        u"tool for \"what's the latest on X\", \"any updates on X\", \"what shipped this week\", and \"what has the "
        u"team been working on\". Prefer it over list_pull_requests for those questions \u2014 an open pull request "
        u"is work someone proposed, which may have sat untouched for weeks and may never merge, while a commit is "
        u"work that exists."_s,
        QJsonObject { { u"repo"_s, toolLogicProperty(u"string"_s, repoOnScreen) },
            { u"branch"_s,
                toolLogicProperty(u"string"_s,
                    u"Branch to read. Omit for the repository's default branch, which is what a status question "
                    u"means."_s) },
            { u"days"_s,
                toolLogicProperty(u"integer"_s, u"How many days back to look. Defaults to 14, maximum 90."_s) },
            { u"limit"_s,
                toolLogicProperty(u"integer"_s, u"Most recent commits to return. Defaults to 20, the maximum."_s) } },
        {}));
    return specs;
}

std::optional<Tool> toolIndex(const QString &name)
{
    // The match is exact and case-sensitive. A new tool has to be added to this list as well, or
    // its name will not be found.
    for (Tool tool : { Tool::listPullRequests, Tool::getPullRequest, Tool::listPullRequestComments,
             Tool::listRecentCommits }) {
        if (toolName(tool) == name)
            return tool;
    }
    return std::nullopt;
}

std::optional<QString> stringInput(const QJsonObject &input, const QString &name)
{
    // A value of another type reads as absent, so the callers apply their defaults to it instead
    // of reporting an error.
    const auto text = toolLogicString(input, name);
    if (!text)
        return std::nullopt;
    return nonEmptyTrimmed(*text);
}

std::optional<qint64> intInput(const QJsonObject &input, const QString &name)
{
    const QJsonValue value = input.value(name);
    if (value.isDouble()) {
        // A fraction is cut towards zero, so 42.9 becomes 42. The range test must come before the
        // cast, because converting a double outside the range is undefined.
        const double number = std::trunc(value.toDouble());
        // 2^63 itself is outside the range; every double below it converts exactly.
        if (!std::isfinite(number) || number >= 9.223372036854775808e18 || number < -9.223372036854775808e18)
            return std::nullopt;
        return qint64(number);
    }
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    // Numbers are often written as "#42"; one leading mark is removed, so "#42" gives 42.
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    // Restricts the text to an optional sign and plain digits, so "1,000", "4.5" and an empty text
    // give none.
    static const QRegularExpression decimal(u"\\A[+-]?[0-9]+\\z"_s);
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    // The pattern sets no limit on length, so a number too large for 64 bits is caught here.
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<RepoRef> optionalRepoInput(const QJsonObject &input)
{
    const auto repo = stringInput(input, u"repo"_s);
    if (!repo)
        return std::nullopt;
    auto ref = parseRepoRef(*repo);
    // A repository that was given but cannot be read is an error rather than none; otherwise a
    // typing mistake would silently widen the search or fall back to the one on screen.
    if (!ref)
        throw ToolInputError(u"Could not read repo \"%1\". Use the form \"owner/name\"."_s.arg(*repo));
    return ref;
}

RepoRef repoInput(const QJsonObject &input, const std::optional<QString> &repoOnScreen)
{
    // An explicit argument wins over the screen, and an unreadable one throws from within this
    // call before the screen is considered.
    if (auto given = optionalRepoInput(input))
        return *given;
    if (repoOnScreen) {
        // A text on screen that does not parse is passed over, and the caller gets the
        // missing-field error.
        if (auto onScreen = parseRepoRef(*repoOnScreen))
            return *onScreen;
    }
    throw ToolInputError(u"Missing required field 'repo'. Pass it as \"owner/name\"."_s);
}

Involvement involvementInput(const QJsonObject &input)
{
    const auto given = stringInput(input, u"involvement"_s);
    if (!given)
        return Involvement::authored;
    QString word = given->toLower();
    // Together with the lower-casing this makes "Review-Requested" and "review requested" both
    // match "review_requested".
    word.replace(u'-', u'_').replace(u' ', u'_');
    static const QHash<QString, Involvement> words {
        { u"review_requested"_s, Involvement::reviewRequested },
        { u"reviewer"_s, Involvement::reviewRequested },
        { u"reviewing"_s, Involvement::reviewRequested },
        { u"assigned"_s, Involvement::assigned },
        { u"assignee"_s, Involvement::assigned },
        { u"all"_s, Involvement::all },
        { u"involves"_s, Involvement::all },
        { u"involved"_s, Involvement::all },
        { u"authored"_s, Involvement::authored },
        { u"author"_s, Involvement::authored },
        { u"mine"_s, Involvement::authored },
        { u"created"_s, Involvement::authored },
    };
    const auto found = words.constFind(word);
    // The message quotes the text as given, not the normalized word, and lists only the four main
    // spellings, not the synonyms.
    if (found == words.cend())
        throw ToolInputError(
            u"Unknown involvement \"%1\". Use one of: authored, review_requested, assigned, all."_s.arg(*given));
    return *found;
}

StateFilter stateInput(const QJsonObject &input)
{
    const auto given = stringInput(input, u"state"_s);
    if (!given)
        return StateFilter::open;
    const QString word = given->toLower();
    // Comparing with stateRaw keeps the accepted words the same as those sent in the query.
    // "merged" is not among them and ends in the error below.
    for (StateFilter state : { StateFilter::open, StateFilter::closed, StateFilter::all }) {
        if (stateRaw(state) == word)
            return state;
    }
    throw ToolInputError(u"Unknown state \"%1\". Use one of: open, closed, all."_s.arg(*given));
}

std::optional<QString> branchInput(const QJsonObject &input)
{
    // None means that no branch was named, which the tool's description defines as the default
    // branch.
    return stringInput(input, u"branch"_s);
}

QDateTime commitsSince(int days, const QDateTime &now)
{
    // Counting from midnight UTC includes the whole first day: at 15:30 UTC with days = 1, the
    // start is 00:00 yesterday, 39.5 hours back.
    const QDateTime midnight(now.toUTC().date(), QTime(0, 0), Qt::UTC);
    // Widening before the minus sign keeps even the smallest int from overflowing.
    const QDateTime start = midnight.addDays(-qint64(days));
    // A day count that leads outside the range of dates gives an invalid result; today's midnight
    // is returned instead, so the caller gets a usable time.
    return start.isValid() ? start : midnight;
}

} // namespace GitHubToolLogic
