// GitHub work as plain values: the records read from GitHub's JSON objects, the texts the models
// read, the four read-only tool specifications and the readers of their inputs.
// (`looksLikeGitHubRequest` of the same namespace lives with the other service mentions.)
#pragma once

#include "context/screen/ServiceMentions.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <optional>
#include <string>

/// Pure functions; safe on any thread.
namespace GitHubToolLogic {

/// @brief One pull request in a list.
struct PullRequestSummary {
    qint64 number = 0;
    QString repoSlug; ///< empty when a search result names none
    QString title;
    QString state = QStringLiteral("open");
    bool isDraft = false;
    bool isMerged = false;
    QString author;
    std::optional<QString> headBranch; ///< always absent for search results
    std::optional<QDateTime> updatedAt;
    QString url;

    friend bool operator==(const PullRequestSummary &, const PullRequestSummary &) = default;
};

/// @brief The check runs of one commit.
struct CheckSummary {
    QStringList failing;
    int pending = 0;
    int succeeded = 0;

    friend bool operator==(const CheckSummary &, const CheckSummary &) = default;
};

/// @brief The standing review verdicts on one pull request, per reviewer.
struct ReviewSummary {
    int approved = 0;
    int changesRequested = 0;
    int commented = 0;

    friend bool operator==(const ReviewSummary &, const ReviewSummary &) = default;
};

/// @brief The full status of one pull request.
struct PullRequestDetail {
    PullRequestSummary summary;
    std::optional<QString> body; ///< trimmed; absent when empty
    std::optional<QString> baseBranch;
    std::optional<qint64> additions;
    std::optional<qint64> deletions;
    std::optional<qint64> changedFiles;
    std::optional<QString> mergeableState;
    CheckSummary checks;
    ReviewSummary reviews;

    friend bool operator==(const PullRequestDetail &, const PullRequestDetail &) = default;
};

/// @brief One issue in a list.
struct IssueSummary {
    qint64 number = 0;
    QString repoSlug;
    QString title;
    QString state = QStringLiteral("open");
    std::optional<QString> body; ///< trimmed, may be empty; absent when missing
    QStringList assignees;
    QStringList labels;
    qint64 comments = 0;
    std::optional<QDateTime> updatedAt;
    QString url;

    friend bool operator==(const IssueSummary &, const IssueSummary &) = default;
};

/// @brief One commit.
struct CommitSummary {
    QString sha; ///< never empty
    QString repoSlug;
    QString subject; ///< never empty, at most 140 characters and "…"
    QString author;
    std::optional<QDateTime> committedAt;

    friend bool operator==(const CommitSummary &, const CommitSummary &) = default;
};

/// @brief One discussion or inline review comment.
struct CommentEntry {
    QString author;
    QString body; ///< trimmed, never empty
    std::optional<QString> path;
    std::optional<qint64> line;
    std::optional<QDateTime> createdAt;

    friend bool operator==(const CommentEntry &, const CommentEntry &) = default;
};

/// @brief A repository named as owner/name; both parts non-empty and free of spaces.
struct RepoRef {
    QString owner;
    QString name;

    [[nodiscard]] QString slug() const { return owner + u'/' + name; }
    friend bool operator==(const RepoRef &, const RepoRef &) = default;
};

enum class StateFilter { open, closed, all };
/// "open", "closed" or "all".
[[nodiscard]] QString stateRaw(StateFilter state);

enum class Involvement { authored, reviewRequested, assigned, all };

/// The four tools, in catalog order.
enum class Tool { listPullRequests, getPullRequest, listPullRequestComments, listRecentCommits };
[[nodiscard]] QString toolName(Tool tool);

/// @brief Bad tool input; the message is a whole sentence for the model.
class ToolInputError : public std::exception {
public:
    explicit ToolInputError(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toStdString())
    {
    }
    [[nodiscard]] const QString &message() const noexcept { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Readers of one decoded GitHub object. A field counts only with its expected JSON type.
[[nodiscard]] std::optional<IssueSummary> parseIssue(const QJsonObject &json, const QString &repoSlug);
[[nodiscard]] std::optional<PullRequestSummary> parsePullRequest(const QJsonObject &json, const QString &repoSlug);
[[nodiscard]] std::optional<PullRequestSummary> parseSearchPullRequest(const QJsonObject &json);
[[nodiscard]] std::optional<PullRequestDetail> parsePullRequestDetail(
    const QJsonObject &json, const QString &repoSlug, const CheckSummary &checks, const ReviewSummary &reviews);
[[nodiscard]] std::optional<CommitSummary> parseCommit(const QJsonObject &json, const QString &repoSlug);
[[nodiscard]] std::optional<CommentEntry> parseComment(const QJsonObject &json);
[[nodiscard]] CheckSummary summarizeCheckRuns(const QJsonObject &response);
[[nodiscard]] ReviewSummary summarizeReviews(const QList<QJsonObject> &reviews);
/// "owner/name" from the text after the first `marker`; none with fewer than two parts.
[[nodiscard]] std::optional<QString> slugAfter(const std::optional<QString> &text, const QString &marker);
/// A git remote, a repository's web address on GitHub's web host, or owner/name.
[[nodiscard]] std::optional<RepoRef> parseRepoRef(const QString &text);
/// The issue-search text for the user's pull requests.
[[nodiscard]] QString searchQuery(
    Involvement involvement, StateFilter state, const std::optional<RepoRef> &repo = std::nullopt);
/// Oldest first; a comment without a time counts as earliest; ties keep their order.
void sortComments(QList<CommentEntry> &comments);

// Result texts; lines joined by "\n", none at the end.
[[nodiscard]] QString relativeDate(const QDateTime &date, const QDateTime &now);
[[nodiscard]] QString describePullRequestLine(const PullRequestSummary &pr, const QDateTime &now);
[[nodiscard]] QString describePullRequests(const QList<PullRequestSummary> &prs, Involvement involvement,
    const std::optional<QString> &repository, const QDateTime &now);
[[nodiscard]] QString describeCommitLine(const CommitSummary &commit, const QDateTime &now);
[[nodiscard]] QString describeCommits(const QList<CommitSummary> &commits, const QString &repository,
    const std::optional<QString> &branch, int days, int limit, const QDateTime &now);
[[nodiscard]] QString describeChecks(const CheckSummary &checks);
[[nodiscard]] QString describeReviews(const ReviewSummary &reviews);
[[nodiscard]] QString describePullRequest(const PullRequestDetail &detail, const QDateTime &now);
[[nodiscard]] QString describeComments(const QList<CommentEntry> &comments, int limit, const QDateTime &now);
/// The GitHub block of the system prompt.
[[nodiscard]] QString promptSection(const std::optional<QString> &login, const std::optional<QString> &repoOnScreen);

// The tools.
[[nodiscard]] QList<QJsonObject> toolSpecs();
[[nodiscard]] std::optional<Tool> toolIndex(const QString &name);
[[nodiscard]] std::optional<QString> stringInput(const QJsonObject &input, const QString &name);
[[nodiscard]] std::optional<qint64> intInput(const QJsonObject &input, const QString &name);
/// "repo", else the repository on screen; throws ToolInputError.
[[nodiscard]] RepoRef repoInput(const QJsonObject &input, const std::optional<QString> &repoOnScreen);
/// "repo" when given; throws ToolInputError when it cannot be read.
[[nodiscard]] std::optional<RepoRef> optionalRepoInput(const QJsonObject &input);
[[nodiscard]] Involvement involvementInput(const QJsonObject &input);
[[nodiscard]] StateFilter stateInput(const QJsonObject &input);
[[nodiscard]] std::optional<QString> branchInput(const QJsonObject &input);
/// Midnight UTC of today, `days` whole days back.
[[nodiscard]] QDateTime commitsSince(int days, const QDateTime &now);

} // namespace GitHubToolLogic
