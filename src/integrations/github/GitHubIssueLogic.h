// Short texts and repository choices of the dock's GitHub section.
#pragma once

#include "integrations/github/GitHubRepoLogic.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>

/// Pure functions.
namespace GitHubIssueLogic {

/// The compact age of `date` at `now` ("now", "5m", "3h", "2d", "4w", "1mo", "2y"); none without a date.
[[nodiscard]] std::optional<QString> relativeAge(const std::optional<QDateTime> &date, const QDateTime &now);
/// The repositories that are not archived, in order, at most `limit` of them.
[[nodiscard]] QList<GitHubRepoLogic::RepoSummary> quickPickRepositories(
    const QList<GitHubRepoLogic::RepoSummary> &repos, int limit);
/// The first `recentCount` repositories as given, and the rest by slug.
[[nodiscard]] std::pair<QList<GitHubRepoLogic::RepoSummary>, QList<GitHubRepoLogic::RepoSummary>> menuRepositories(
    const QList<GitHubRepoLogic::RepoSummary> &repos, int recentCount);

} // namespace GitHubIssueLogic

namespace GitHubPRFeedLogic {

/// The last part of an owner/name slug; the slug itself when it has no part.
[[nodiscard]] QString repositoryName(const QString &slug);

} // namespace GitHubPRFeedLogic
