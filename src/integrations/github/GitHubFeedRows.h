// The rows of the dock's GitHub section: issues (the user's first) and pull requests (by status), with
// their merging, order, status labels and metadata lines.
#pragma once

#include "integrations/github/GitHubIssueLogic.h"
#include "integrations/github/GitHubToolLogic.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

/// Pure functions.
namespace GitHubIssueLogic {

/// @brief One issue row; `id()` is "owner/name#number".
struct Row {
    GitHubToolLogic::IssueSummary summary;
    bool isYours = false; ///< assigned to the user

    [[nodiscard]] QString id() const { return summary.repoSlug + u'#' + QString::number(summary.number); }
    friend bool operator==(const Row &, const Row &) = default;
};

/// One row per issue: the assigned ones marked, then the open ones (the user's when assigned to `login`,
/// in any case); a row keeps the summary that made it first.
[[nodiscard]] QList<Row> rows(const QList<GitHubToolLogic::IssueSummary> &assigned,
    const QList<GitHubToolLogic::IssueSummary> &open, const QString &login);
/// The user's, then unassigned, then others' issues; newest update first; at most `limit`.
[[nodiscard]] QList<Row> ordered(const QList<Row> &rows, int limit);
/// The first label, with " +n" for the others; none without labels.
[[nodiscard]] std::optional<QString> labelSummary(const GitHubToolLogic::IssueSummary &issue);
/// "#12  ·  bug +1  ·  3d".
[[nodiscard]] QString metadataLine(const GitHubToolLogic::IssueSummary &issue, const QDateTime &now);
/// The user's own repositories by name, the others as owner/name.
[[nodiscard]] QString repositoryLabel(const QString &slug, const QString &login);

} // namespace GitHubIssueLogic

namespace GitHubPRFeedLogic {

/// @brief One pull-request row; checks and reviews are absent until the feed fetched the details.
struct Row {
    GitHubToolLogic::PullRequestSummary summary;
    bool awaitsYourReview = false;
    std::optional<GitHubToolLogic::CheckSummary> checks;
    std::optional<GitHubToolLogic::ReviewSummary> reviews;

    [[nodiscard]] QString id() const { return summary.repoSlug + u'#' + QString::number(summary.number); }
    friend bool operator==(const Row &, const Row &) = default;
};

/// @brief The one-phrase status of a row.
struct Status {
    enum class Kind { yourReview, checksFailing, changesRequested, checksRunning, awaitingReview, approved, draft };
    Kind kind = Kind::awaitingReview;
    int count = 0; ///< failing checks or approvals

    friend bool operator==(const Status &, const Status &) = default;
};

/// The row's status; none while its checks or reviews are absent (unless a draft or the user's review).
[[nodiscard]] std::optional<Status> status(const Row &row);
/// "draft", "your review", "2 checks failing", …; none without a status.
[[nodiscard]] std::optional<QString> statusLabel(const std::optional<Status> &status);
/// One row per pull request; one that is also waiting on the user's review is marked so.
[[nodiscard]] QList<Row> rows(const QList<GitHubToolLogic::PullRequestSummary> &authored,
    const QList<GitHubToolLogic::PullRequestSummary> &reviewRequested);
/// By status once every row is detailed, else by update time; at most `limit`.
[[nodiscard]] QList<Row> ordered(const QList<Row> &rows, int limit);
/// "#12  ·  name", or "#12" without a repository.
[[nodiscard]] QString metadataLine(const GitHubToolLogic::PullRequestSummary &pr);

} // namespace GitHubPRFeedLogic
