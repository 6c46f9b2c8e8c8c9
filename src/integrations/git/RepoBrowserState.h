// The repository browser's state: the GitHub rows and the local checkout rows, filtered for the typed text,
// and the small texts shown after git work.
#pragma once

#include "integrations/git/GitHubLink.h"
#include "integrations/git/GitService.h"
#include "integrations/git/LocalRepoLogic.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

/// A one-line description of a checkout.
struct RepoDigest {
    QString summary;
    std::optional<QString> stack;
    friend bool operator==(const RepoDigest &, const RepoDigest &) = default;
};

struct RepoRow {
    RepoSummary repo;
    std::optional<QString> localPath;
    [[nodiscard]] QString key() const { return repo.slug(); }
    friend bool operator==(const RepoRow &, const RepoRow &) = default;
};

struct LocalRepoRow {
    LocalRepoLogic::LocalRepo repo;
    std::optional<RepoDigest> digest;
    std::optional<GitService::PushState> pushState;
    bool isActive = false;
    bool isPushing = false;
    friend bool operator==(const LocalRepoRow &, const LocalRepoRow &) = default;
};

struct RepoBrowserContext {
    QList<RepoRow> all;
    QList<RepoRow> visible;
    QString query;
    QHash<QString, QString> localBySlug; ///< lower-cased "owner/name" to folder
    std::optional<QString> expandedSlug;
    QList<BranchSummary> branches;
    bool isLoadingBranches = false;
    bool isSearchingRemote = false;
    std::optional<QString> cloningSlug;
    std::optional<QString> notice;
    bool isLoadingRemote = false;
    std::optional<QString> remoteError;
    QList<LocalRepoRow> localRepos;
    QList<LocalRepoRow> localVisible;
    bool isScanningDisk = false;
    QStringList unreadableRoots;
    std::optional<QString> viewerLogin;

    /// Recomputes `visible` from `all` for `query` with the link's ranking.
    void refilterRemote(const GitHubLink &link);
    /// Recomputes `localVisible` from `localRepos` for `query`.
    void refilterLocal();
    /// Records that `path` is the checkout of `slug` (rows whose key equals `slug` exactly get it).
    void linkLocalCheckout(const QString &slug, const QString &path);
    /// Applies `change` to every local row (in both lists) whose path is `path`.
    template <typename F> void updateLocalRows(const QString &path, F change)
    {
        for (auto *list : { &localRepos, &localVisible }) {
            for (LocalRepoRow &row : *list) {
                if (row.repo.path == path)
                    change(row);
            }
        }
    }
};

namespace RepoBrowserText {

/// "~" + the rest for home itself or a path under home + "/"; otherwise the path unchanged.
QString abbreviatedHomePath(const QString &path);
/// "Pushed <label> to <upstream or origin/branch>." with the uncommitted-files sentence when it applies.
QString pushSummaryText(const QString &label, const GitService::PushState &state);

} // namespace RepoBrowserText

/// Rows keyed by slug; the first row of a key wins.
QHash<QString, RepoRow> indexRows(const QList<std::pair<QString, RepoRow>> &pairs);

/// The user's GitHub repositories as rows, each with its local checkout from the slug map built concurrently
/// from the checkouts on disk (`localMap` runs off the main thread). Throws the list's error.
QCoro::Task<std::pair<QList<RepoRow>, QHash<QString, QString>>> loadRepositoryRows(
    GitHubLink &link, std::function<QHash<QString, QString>()> localMap);
