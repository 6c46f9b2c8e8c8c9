// What the repository browser needs of GitHub: the connection (token, login) and the repository, search and
// branch lists. The GitHub client implements it; NoGitHubLink, the least form, answers "not connected" and
// empty lists, so the browser works with local checkouts alone.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct RepoSummary {
    QString owner;
    QString name;
    QString description;
    QString language;
    bool isPrivate = false;
    bool isFork = false;
    bool isArchived = false;
    QString defaultBranch;
    std::optional<QDateTime> pushedAt;
    QString webURL;

    [[nodiscard]] QString slug() const { return owner + u'/' + name; }
    friend bool operator==(const RepoSummary &, const RepoSummary &) = default;
};

struct BranchSummary {
    QString name;
    bool isProtected = false;
    QString headCommit;
    bool isDefault = false;

    friend bool operator==(const BranchSummary &, const BranchSummary &) = default;
};

class GitHubLink {
public:
    virtual ~GitHubLink();

    /// The connected GitHub token, read at the moment it is needed; nothing when GitHub is not connected.
    [[nodiscard]] virtual std::optional<QString> token() = 0;
    /// The connected account's login.
    [[nodiscard]] virtual std::optional<QString> viewerLogin() = 0;
    /// The user's repositories, most recently pushed first. Throws an exception whose what() the user sees.
    virtual QCoro::Task<QList<RepoSummary>> listRepositories() = 0;
    /// At most 30 repositories for a search text. Throws like listRepositories.
    virtual QCoro::Task<QList<RepoSummary>> searchRepositories(QString query) = 0;
    /// At most 100 branches of a repository. Throws like listRepositories.
    virtual QCoro::Task<QList<BranchSummary>> listBranches(QString owner, QString name, QString defaultBranch) = 0;
    /// The repositories that match a query, best first; an empty query keeps all in their order.
    [[nodiscard]] virtual QList<RepoSummary> rank(const QList<RepoSummary> &repos, const QString &query) const;
};

/// GitHub not connected: no token, no login, no repositories.
class NoGitHubLink final : public GitHubLink {
public:
    std::optional<QString> token() override { return std::nullopt; }
    std::optional<QString> viewerLogin() override { return std::nullopt; }
    QCoro::Task<QList<RepoSummary>> listRepositories() override;
    QCoro::Task<QList<RepoSummary>> searchRepositories(QString query) override;
    QCoro::Task<QList<BranchSummary>> listBranches(QString owner, QString name, QString defaultBranch) override;
};
