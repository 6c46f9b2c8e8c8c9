#include "integrations/git/GitHubLink.h"

using namespace Qt::StringLiterals;

GitHubLink::~GitHubLink() = default;

QList<RepoSummary> GitHubLink::rank(const QList<RepoSummary> &repos, const QString &query) const
{
    // A plain match until the GitHub client brings its own ranking: slug or description contains the query.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return repos;
    QList<RepoSummary> out;
    for (const RepoSummary &r : repos) {
        if (r.slug().toLower().contains(q) || r.description.toLower().contains(q))
            out.append(r);
    }
    return out;
}

QCoro::Task<QList<RepoSummary>> NoGitHubLink::listRepositories()
{
    co_return QList<RepoSummary> {};
}

QCoro::Task<QList<RepoSummary>> NoGitHubLink::searchRepositories(QString)
{
    co_return QList<RepoSummary> {};
}

QCoro::Task<QList<BranchSummary>> NoGitHubLink::listBranches(QString, QString, QString)
{
    co_return QList<BranchSummary> {};
}
