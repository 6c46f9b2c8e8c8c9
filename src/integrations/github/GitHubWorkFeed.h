// The store behind the dock's GitHub section: for one chosen repository its open issues (the user's
// first) or the user's open pull requests and those waiting on the user's review, the repository list of
// the picker, and per expanded row its details and comments; closing an issue from the dock.
#pragma once

#include "integrations/github/GitHubFeedRows.h"
#include "integrations/github/GitHubRepoLogic.h"
#include "integrations/github/GitHubToolLogic.h"

#include "base/async/RunningTasks.h"
#include "base/async/TaskHandle.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <map>
#include <optional>

class ActionLedger;
class Clock;
class Settings;

enum class GitHubWorkKind { issues, pullRequests };

namespace GitHubWorkKinds {
/// "issues" or "pullRequests".
[[nodiscard]] QString raw(GitHubWorkKind kind);
/// Only the two raw texts read.
[[nodiscard]] std::optional<GitHubWorkKind> fromRaw(const QString &text);
/// "Issues" or "Pull requests", with two spaces and the count when it is known and at least 1.
[[nodiscard]] QString label(GitHubWorkKind kind, int count, bool countUnknown);
/// The text of an empty list.
[[nodiscard]] QString emptyText(GitHubWorkKind kind, const QString &repository, bool isLoading);
} // namespace GitHubWorkKinds

/// @brief The GitHub work feed. Main thread; one shared instance drives the dock.
///
/// Every refresh raises a generation; a refresh task publishes only while its generation is current,
/// so an answer for an earlier selection or kind is dropped.
class GitHubWorkFeed : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoadingRepositories READ isLoadingRepositories NOTIFY changed)
    Q_PROPERTY(QString problem READ problemText NOTIFY changed)
    Q_PROPERTY(QString selection READ selectionText NOTIFY changed)

public:
    /// @brief A pull request's detail and comments, once both have loaded.
    struct Detail {
        GitHubToolLogic::PullRequestDetail detail;
        QList<GitHubToolLogic::CommentEntry> comments;
        friend bool operator==(const Detail &, const Detail &) = default;
    };

    struct Dependencies {
        Settings *settings = nullptr;
        Clock *clock = nullptr;
        ActionLedger *ledger = nullptr;
        /// Whether a GitHub token is stored; the keyring item "github-token" when empty.
        std::function<bool()> hasToken;
    };

    /// Rows fresh for this long are not fetched again unless forced.
    static constexpr qint64 rowsFreshSeconds = 120;
    /// The repository list is reloaded after this long unless forced.
    static constexpr qint64 repositoriesFreshSeconds = 900;
    static constexpr int issueLimit = 8;
    static constexpr int pullLimit = 4;

    explicit GitHubWorkFeed(Dependencies dependencies, QObject *parent = nullptr);
    ~GitHubWorkFeed() override;

    [[nodiscard]] static GitHubWorkFeed &shared();

    [[nodiscard]] const std::optional<QString> &selection() const { return m_selection; }
    [[nodiscard]] QString selectionText() const { return m_selection.value_or(QString()); }
    [[nodiscard]] GitHubWorkKind kind() const { return m_kind; }
    [[nodiscard]] const QList<GitHubRepoLogic::RepoSummary> &repositories() const { return m_repositories; }
    [[nodiscard]] bool isLoadingRepositories() const { return m_isLoadingRepositories; }
    [[nodiscard]] const QList<GitHubIssueLogic::Row> &issues() const { return m_issues; }
    [[nodiscard]] const QList<GitHubPRFeedLogic::Row> &pulls() const { return m_pulls; }
    [[nodiscard]] bool isConnected() const { return m_isConnected; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
    [[nodiscard]] QString problemText() const { return m_problem.value_or(QString()); }
    [[nodiscard]] const QHash<QString, QList<GitHubToolLogic::CommentEntry>> &issueComments() const
    {
        return m_issueComments;
    }
    [[nodiscard]] const QHash<QString, Detail> &pullDetails() const { return m_pullDetails; }
    [[nodiscard]] const QSet<QString> &loadingDetail() const { return m_loadingDetail; }
    [[nodiscard]] const QHash<QString, QString> &detailProblem() const { return m_detailProblem; }
    [[nodiscard]] const QSet<QString> &closing() const { return m_closing; }

    /// Sets whether a token is stored (the dock, each time it is revealed).
    void setConnected(bool connected);
    /// Re-reads whether a token is stored; reloads everything, or clears the connection.
    Q_INVOKABLE void updateConnection();
    /// Loads the repository list when due.
    Q_INVOKABLE void loadRepositories(bool force = false);
    /// Loads the rows of the current kind for the current selection when due.
    Q_INVOKABLE void refresh(bool force = false);
    /// Picks a repository ("owner/name", trimmed; empty clears the pick), stores it and reloads.
    Q_INVOKABLE void setSelection(const QString &selection);
    void setKind(GitHubWorkKind kind);
    /// Whether the rows of `kind` on show were loaded for the current selection.
    [[nodiscard]] bool hasLoaded(GitHubWorkKind kind) const;

    void loadIssueComments(const GitHubIssueLogic::Row &row);
    void loadPullDetail(const GitHubPRFeedLogic::Row &row);
    /// Closes the issue on GitHub; the row leaves the list at once and comes back if the close fails.
    void closeIssue(const GitHubIssueLogic::Row &row);

    /// A refresh, repository load, detail fetch or close runs.
    [[nodiscard]] bool isBusy() const;

Q_SIGNALS:
    void changed();

private:
    struct Load {
        QString repository;
        QDateTime at;
    };

    void clearConnection();
    void resetRows();
    void ensureLogin(const std::optional<QString> &login);
    QCoro::Task<void> runRefresh(bool spinner, quint64 generation, GitHubWorkKind kind,
        GitHubToolLogic::RepoRef repo, QString login, QString selection, std::stop_token stop);
    QCoro::Task<void> loadIssues(
        quint64 generation, GitHubToolLogic::RepoRef repo, QString login, std::stop_token stop);
    QCoro::Task<void> loadPulls(quint64 generation, GitHubToolLogic::RepoRef repo, std::stop_token stop);
    [[nodiscard]] bool isCurrent(quint64 generation, const std::stop_token &stop) const
    {
        return generation == m_generation && !stop.stop_requested();
    }
    [[nodiscard]] QDateTime now() const;

    Dependencies m_deps;
    std::optional<QString> m_selection;
    GitHubWorkKind m_kind = GitHubWorkKind::issues;
    QList<GitHubRepoLogic::RepoSummary> m_repositories;
    bool m_isLoadingRepositories = false;
    QList<GitHubIssueLogic::Row> m_issues;
    QList<GitHubPRFeedLogic::Row> m_pulls;
    bool m_isConnected = false;
    bool m_isLoading = false;
    std::optional<QString> m_problem;
    QHash<QString, QList<GitHubToolLogic::CommentEntry>> m_issueComments;
    QHash<QString, Detail> m_pullDetails;
    QSet<QString> m_loadingDetail;
    QHash<QString, QString> m_detailProblem;
    QSet<QString> m_closing;

    std::map<GitHubWorkKind, Load> m_loads;
    TaskHandle m_refreshTask;
    quint64 m_generation = 0;
    std::optional<QDateTime> m_lastRepositoryLoad;
    TaskHandle m_repositoryTask;
    /// Detail, comment, close and login tasks: not cancelled by a refresh or a reset.
    RunningTasks m_untracked;
};
