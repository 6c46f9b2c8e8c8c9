/*
 * Words the age of an update and picks which repositories to offer, working only on the values
 * passed in. The repository functions rely on the order of their input: the quick picks and the
 * recent group keep it, and only the remainder of the menu is sorted.
 */
#include "integrations/github/GitHubIssueLogic.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace GitHubIssueLogic {

std::optional<QString> relativeAge(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return std::nullopt;
    const double elapsed = double(date->msecsTo(now)) / 1000.0;
    // A date later than now gives a negative elapsed time and also reads "now".
    if (std::isnan(elapsed) || elapsed < 60)
        return u"now"_s;
    struct AgeUnit {
        double below;
        double length;
        const char16_t *suffix;
    };
    static constexpr AgeUnit units[] = {
        { 3600, 60, u"m" },
        { 86400, 3600, u"h" },
        { 604800, 86400, u"d" },
        { 2592000, 604800, u"w" },
        { 31536000, 2592000, u"mo" },
    };
    // The limits ascend, so the first one above the elapsed time picks the unit. 7200 seconds
    // passes 3600, stops at 86400 and gives 7200 / 3600, "2h"; fractions are dropped.
    for (const AgeUnit &unit : units) {
        if (elapsed < unit.below)
            return QString::number(qint64(elapsed / unit.length)) + QString::fromUtf16(unit.suffix);
    }
    return QString::number(qint64(elapsed / 31536000)) + u"y"_s;
}

QList<GitHubRepoLogic::RepoSummary> quickPickRepositories(const QList<GitHubRepoLogic::RepoSummary> &repos, int limit)
{
    QList<GitHubRepoLogic::RepoSummary> picked;
    for (const auto &repo : repos) {
        if (picked.size() >= std::max(limit, 0))
            break;
        if (!repo.isArchived)
            picked.append(repo);
    }
    return picked;
}

std::pair<QList<GitHubRepoLogic::RepoSummary>, QList<GitHubRepoLogic::RepoSummary>> menuRepositories(
    const QList<GitHubRepoLogic::RepoSummary> &repos, int recentCount)
{
    // Clamped at both ends: a negative count makes everything rest, and one beyond the list makes
    // everything recent.
    const qsizetype cut = std::min<qsizetype>(std::max(recentCount, 0), repos.size());
    QList<GitHubRepoLogic::RepoSummary> recent = repos.mid(0, cut);
    QList<GitHubRepoLogic::RepoSummary> rest = repos.mid(cut);
    std::stable_sort(rest.begin(), rest.end(),
        [](const auto &a, const auto &b) { return GitHubRepoLogic::compareNames(a.slug(), b.slug()) < 0; });
    return { recent, rest };
}

} // namespace GitHubIssueLogic

namespace GitHubPRFeedLogic {

QString repositoryName(const QString &slug)
{
    const QStringList parts = slug.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? slug : parts.back();
}

} // namespace GitHubPRFeedLogic
