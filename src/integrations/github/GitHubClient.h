// The one client of the GitHub REST API: authenticated requests, conditional reads, paging and errors.
#pragma once

#include "integrations/github/GitHubError.h"
#include "integrations/github/GitHubRepoLogic.h"
#include "integrations/github/GitHubToolLogic.h"
#include "integrations/github/PullRequestRecords.h"
#include "models/HttpTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <optional>
#include <stop_token>
#include <utility>

/// Stateless: every request reads the token from the keyring item "github-token" and sends it only
/// to the API base of Endpoints::shared().githubAPI (same scheme, host and port). Reads go through
/// sendRetryingIdempotent (one retry after a dropped connection), writes are sent exactly once.
/// Failures of a reply throw GitHubError, and so does a write whose answer was lost
/// (GitHubError::Kind::noAnswer); other transport failures reach the caller unchanged. Main thread
/// only.
namespace GitHubClient {

using QueryItems = QList<std::pair<QString, QString>>;

/// @brief One reply: its body (for a 304, the cached body) and the address of its next page.
struct Response {
    QByteArray data;
    std::optional<QUrl> nextPage;
};

/// How many pages getAllPages reads at most.
inline constexpr int maxPages = 5;

/// The API base address in use.
[[nodiscard]] QUrl apiBaseURL();
/// Whether `url` lies on the API base: same scheme, host (any case) and port.
[[nodiscard]] bool isOnAPIBase(const QUrl &url);
/// The API base with `path` (given a leading "/") and the query items, in order. Throws
/// GitHubError::notFound for a path with a "." or ".." segment.
[[nodiscard]] QUrl apiURL(const QString &path, const QueryItems &query);
/// "/repos/<owner>/<repo>" followed by `rest`; throws GitHubError::notFound when owner or name
/// fails LocalRepoLogic::isRepoNamePart.
[[nodiscard]] QString repoPath(const QString &owner, const QString &repo, const QString &rest = {});
/// A request with the standard headers, the 60-second time-out and the token.
[[nodiscard]] HttpRequest makeRequest(const QUrl &url, const QString &token);
/// The message of a 422 body.
[[nodiscard]] QString validationMessage(const QByteArray &body);

/// A GET of an API path; with a cache key it is conditional.
QCoro::Task<Response> get(
    QString path, QueryItems query = {}, std::optional<QString> cacheKey = std::nullopt, std::stop_token stop = {});
/// A GET of a full address, which must lie on the API base (checked before the token is read).
QCoro::Task<Response> getURL(QUrl url, std::optional<QString> cacheKey = std::nullopt, std::stop_token stop = {});
/// The objects of up to five pages; the pages are keyed `label` + ":" + the page index.
QCoro::Task<QList<QJsonObject>> getAllPages(QString path, QueryItems query, QString label, std::stop_token stop = {});
QCoro::Task<Response> post(QString path, QByteArray body, std::stop_token stop = {});
QCoro::Task<Response> patch(QString path, QByteArray body, std::stop_token stop = {});
/// Sends a built request, conditional when it has a cache key, and classifies the reply.
QCoro::Task<Response> send(HttpRequest request, std::optional<QString> cacheKey, std::stop_token stop = {});

/// The account's repositories (owned, collaborated, of its organisations), most recently pushed first.
QCoro::Task<QList<GitHubRepoLogic::RepoSummary>> listRepositories(std::stop_token stop = {});
/// One page of GitHub's repository search.
QCoro::Task<QList<GitHubRepoLogic::RepoSummary>> searchRepositories(QString query, std::stop_token stop = {});
/// The repository's branches, the default one first.
QCoro::Task<QList<GitHubRepoLogic::BranchSummary>> listBranches(
    QString owner, QString repo, QString defaultBranchName, std::stop_token stop = {});
/// The repository's default branch; none on any failure (never throws a GitHubError).
QCoro::Task<std::optional<QString>> defaultBranch(QString owner, QString repo, std::stop_token stop = {});
/// The open pull requests whose head is `owner`:`branch` (one page), unread.
QCoro::Task<QList<QJsonObject>> findOpenPulls(QString owner, QString repo, QString branch, std::stop_token stop = {});
/// The first open pull request of the branch, when it carries a number and a web address.
QCoro::Task<std::optional<ExistingPR>> openPullRequestForBranch(
    QString owner, QString repo, QString branch, std::stop_token stop = {});
/// One page (at most 100) of the repository's issues, pull requests left out; an empty assignee sends none.
QCoro::Task<QList<GitHubToolLogic::IssueSummary>> listIssues(QString owner, QString repo,
    std::optional<QString> assignee, GitHubToolLogic::StateFilter state, std::stop_token stop = {});
/// The issue's comments, oldest first.
QCoro::Task<QList<GitHubToolLogic::CommentEntry>> issueComments(
    QString owner, QString repo, qint64 number, std::stop_token stop = {});
/// The repository's pull requests, most recently updated first (up to five pages).
QCoro::Task<QList<GitHubToolLogic::PullRequestSummary>> listPullRequests(
    QString owner, QString repo, GitHubToolLogic::StateFilter state, std::stop_token stop = {});
/// The pull requests of an issue search, up to five pages of 100.
QCoro::Task<QList<GitHubToolLogic::PullRequestSummary>> searchPullRequests(QString query, std::stop_token stop = {});
/// One pull request with the check runs of its head commit and its reviews (read concurrently).
QCoro::Task<GitHubToolLogic::PullRequestDetail> pullRequestDetail(
    QString owner, QString repo, qint64 number, std::stop_token stop = {});
/// The check runs of a commit; empty without a commit or on any failure (never throws a GitHubError).
QCoro::Task<GitHubToolLogic::CheckSummary> checkSummary(
    QString owner, QString repo, std::optional<QString> sha, std::stop_token stop = {});
/// The review verdicts of a pull request; zero counts on any failure.
QCoro::Task<GitHubToolLogic::ReviewSummary> reviewSummary(
    QString owner, QString repo, qint64 number, std::stop_token stop = {});
/// The discussion and inline review comments of a pull request (read concurrently), oldest first.
QCoro::Task<QList<GitHubToolLogic::CommentEntry>> pullRequestComments(
    QString owner, QString repo, qint64 number, std::stop_token stop = {});
/// The comments of every page of `path`, in GitHub's order.
QCoro::Task<QList<GitHubToolLogic::CommentEntry>> fetchComments(QString path, QString label, std::stop_token stop = {});
/// One page of the commits since `since` on `branch` (the default branch when none).
QCoro::Task<QList<GitHubToolLogic::CommitSummary>> listCommits(QString owner, QString repo,
    std::optional<QString> branch, QDateTime since, int pageSize, std::stop_token stop = {});
/// Posts the object and returns the created item's web address.
QCoro::Task<QUrl> createItem(QString path, QJsonObject object, std::stop_token stop = {});
/// Sets an issue's state ("open" or "closed"); the answer is not read.
QCoro::Task<void> setIssueState(QString owner, QString repo, qint64 number, QString state, std::stop_token stop = {});

} // namespace GitHubClient
