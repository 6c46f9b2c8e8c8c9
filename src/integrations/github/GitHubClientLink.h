// The repository browser's GitHub: the connection from the keyring and the stored login, the lists
// from the GitHub client, and its ranking of repositories for a typed query.
#pragma once

#include "integrations/git/GitHubLink.h"
#include "integrations/github/GitHubRepoLogic.h"

/// Main thread: the lists go through GitHubClient.
class GitHubClientLink final : public GitHubLink {
public:
    std::optional<QString> token() override;
    std::optional<QString> viewerLogin() override;
    QCoro::Task<QList<RepoSummary>> listRepositories() override;
    QCoro::Task<QList<RepoSummary>> searchRepositories(QString query) override;
    QCoro::Task<QList<BranchSummary>> listBranches(QString owner, QString name, QString defaultBranch) override;
    /// GitHubRepoLogic's ranking: exact slug, exact name, name prefix, owner, name, description.
    [[nodiscard]] QList<RepoSummary> rank(const QList<RepoSummary> &repos, const QString &query) const override;

    /// The browser's record of a client record, and back.
    [[nodiscard]] static RepoSummary browserRecord(const GitHubRepoLogic::RepoSummary &repo);
    [[nodiscard]] static GitHubRepoLogic::RepoSummary clientRecord(const RepoSummary &repo);
};
