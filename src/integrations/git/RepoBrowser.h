// The repository browser: GitHub repositories and the checkouts on disk, filtered as the user types, with
// push states, descriptions and the row actions (branches, clone, checkout, push). Main thread; disk and git
// work runs off it, and a result is applied only while the browser is still open and its task current.
#pragma once

#include "integrations/git/GitHubLink.h"
#include "integrations/git/LocalRepoScanner.h"
#include "integrations/git/RepoBrowserState.h"

#include "base/async/TaskHandle.h"

#include <QObject>

#include <functional>

class Clock;
class Settings;

/// The stored descriptions of checkouts. The least form, NoRepoDigests, has none. Called on the
/// main thread; a store reads and writes its file elsewhere.
class RepoDigestStore {
public:
    virtual ~RepoDigestStore();
    /// The stored description of each path that has one.
    virtual QCoro::Task<QHash<QString, RepoDigest>> stored(QStringList paths) = 0;
    /// Drops the descriptions of paths not in `keep`.
    virtual QCoro::Task<void> prune(QStringList keep) = 0;
    /// Describes the checkouts whose evidence changed, calling `apply` for each new description.
    virtual QCoro::Task<void> refresh(
        QList<LocalRepoLogic::LocalRepo> repos, std::function<void(QString, RepoDigest)> apply, std::stop_token stop)
        = 0;
};

class NoRepoDigests final : public RepoDigestStore {
public:
    QCoro::Task<QHash<QString, RepoDigest>> stored(QStringList) override;
    QCoro::Task<void> prune(QStringList) override;
    QCoro::Task<void> refresh(
        QList<LocalRepoLogic::LocalRepo>, std::function<void(QString, RepoDigest)>, std::stop_token) override;
};

class RepoBrowser : public QObject {
    Q_OBJECT

public:
    enum class Phase { closed, loading, needsToken, browsing };

    struct Dependencies {
        GitHubLink *github = nullptr;
        Settings *settings = nullptr;
        Clock *clock = nullptr;
        RepoDigestStore *digests = nullptr;
        /// The checkouts on disk; runs off the main thread. Defaults to the scan with the recent repositories.
        std::function<LocalRepoScanner::ScanResult()> discover;
    };

    /// The GitHub search waits this long for a newer query.
    static constexpr std::chrono::milliseconds kSearchDebounce { 400 };

    explicit RepoBrowser(Dependencies dependencies, QObject *parent = nullptr);
    ~RepoBrowser() override;

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] const RepoBrowserContext &context() const { return m_context; }

    /// Publishes loading and loads the browser with `query` applied.
    void open(const QString &query);
    /// Cancels every task and closes the browser.
    void close();
    void updateQuery(const QString &text);
    void rescanLocalRepos();
    void markActiveLocalRepo();
    /// Shows a short message under the list while browsing.
    void setNotice(const QString &text);
    void refreshLocalRepoDetails(QList<LocalRepoLogic::LocalRepo> repos);
    void applyRepoDigest(const QString &path, const RepoDigest &digest);

    void toggleRepoExpansion(const RepoRow &row);
    void cloneFromBrowser(const RepoSummary &repo);
    void checkoutBranch(const QString &branch, const RepoRow &row);
    void pushLocalRepo(const LocalRepoRow &row);

    /// Clones into a free folder of the clone folder; the folder (or nothing) and the message to show.
    QCoro::Task<std::pair<std::optional<QString>, QString>> cloneRepository(
        RepoSummary repo, std::optional<QString> token);

Q_SIGNALS:
    /// The phase or the context changed.
    void changed();

private:
    QCoro::Task<void> loadRepoBrowser(QString query, std::stop_token stop);
    QCoro::Task<void> searchRemoteRepositories(QString query, std::stop_token stop);
    QCoro::Task<void> runDetails(QList<LocalRepoLogic::LocalRepo> repos, std::stop_token stop);
    QCoro::Task<void> runRescan(std::stop_token stop);
    void publish();
    [[nodiscard]] bool isBrowsing() const { return m_phase == Phase::browsing; }
    QCoro::Task<void> applyCachedDigests(QList<LocalRepoLogic::LocalRepo> repos);

    Dependencies m_deps;
    Phase m_phase = Phase::closed;
    RepoBrowserContext m_context;
    TaskHandle m_flowTask;
    TaskHandle m_searchTask;
    TaskHandle m_branchTask;
    TaskHandle m_actionTask;
    TaskHandle m_detailTask;
};
