// The "/pr" flow: finds the checkout, reads it with git, drafts title and body with a language model, lets
// the user pick or clone another repository, publishes the reviewed draft (issue, pull request, update of an
// open pull request or direct push) and keeps the flow's action-ledger record. Main thread; git runs off it.
#pragma once

#include "integrations/github/pr/PRFlowState.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

class ActionLedger;
struct ActionRecord;
class RepoBrowser;
class Settings;

class PullRequestSheet;
class ReviewFlows;
Q_MOC_INCLUDE("integrations/github/pr/PullRequestSheet.h")

class PullRequestFlow : public QObject {
    Q_OBJECT
    /// The card's model for the screens.
    Q_PROPERTY(PullRequestSheet *sheet READ sheet CONSTANT)

public:
    /// @brief What a screen read gave the flow.
    struct ScreenRead {
        QString text;
        QStringList detectedSecrets; ///< rule labels only
    };
    /// @brief The checkout as git reports it.
    struct PreparedRepo {
        QString root;
        QString owner;
        QString name;
        QString base;
        QString currentBranch;
        QStringList changed;
        bool hasChanges = false;
        bool canOpenPR = false;
        bool canPushToBase = false;
        QString diff;
    };
    using RemoteRows = std::pair<QList<RepoRow>, QHash<QString, QString>>;

    /// Each left empty answers "nothing" (no screen read, no application, no attribution, no event).
    struct Dependencies {
        Settings *settings = nullptr;
        ActionLedger *ledger = nullptr;
        /// The stored GitHub token; defaults to the keyring item.
        std::function<std::optional<QString>()> token;
        /// The application that was frontmost when the panel opened: process id and identifier.
        std::function<std::optional<std::pair<qint32, QString>>()> lastTargetApp;
        /// The repository the application shows (runs off the main thread); defaults to the last used one.
        std::function<std::optional<QString>(std::optional<qint32>, std::optional<QString>)> resolveRepository;
        /// The running screen read within its budget.
        std::function<QCoro::Task<std::optional<ScreenRead>>(std::stop_token)> awaitScreen;
        /// The whole answer of the background model; defaults to the default model.
        std::function<QCoro::Task<QString>(QString)> complete;
        /// The user's GitHub repositories and the map of local checkouts.
        std::function<QCoro::Task<RemoteRows>()> loadRemoteRows;
        /// Clones a repository; the folder (or nothing) and the message to show.
        std::function<QCoro::Task<std::pair<std::optional<QString>, QString>>(RepoSummary, std::optional<QString>)>
            cloneRepository;
        /// Forgets the per-turn resolution of the repository on screen.
        std::function<void()> resetFocusedRepo;
        /// The number of catalogs the current turn attached, and whether its context was corrected.
        std::function<std::optional<std::pair<int, bool>>()> turnAttribution;
        std::function<void()> clearContextCorrection;
        std::function<void(int sources, bool corrected)> workflowCompleted;
        std::function<void()> actionFailed;
        /// The repository browser whose rows can designate the checkout.
        QPointer<RepoBrowser> browser;
        /// Closes the repository browser.
        std::function<void()> closeBrowser;
        std::function<QDateTime()> now;
    };

    explicit PullRequestFlow(Dependencies dependencies, QObject *parent = nullptr);
    ~PullRequestFlow() override;
    /// The "/pr" flow of a panel's review flows, made on first use with the least forms.
    [[nodiscard]] static PullRequestFlow &of(ReviewFlows &flows);

    /// The composition root's services (the flow starts with the least forms).
    void setDependencies(Dependencies dependencies) { m_deps = std::move(dependencies); }
    [[nodiscard]] PullRequestSheet *sheet() const { return m_sheet; }

    [[nodiscard]] const std::optional<PRFlowState> &prFlow() const { return m_prFlow; }
    [[nodiscard]] const std::optional<QUuid> &prLedgerID() const { return m_prLedgerID; }
    [[nodiscard]] const QString &pendingPRDescription() const { return m_pendingPRDescription; }
    [[nodiscard]] bool isRunning() const { return m_prFlowTask.isRunning(); }

    /// "/pr" with the text typed after it.
    void startPullRequestCommand(const QString &description);
    /// Starts (or restarts) the flow on a folder inside a checkout.
    void startPullRequestFlow(const QString &repoPath);
    void choosePullRequestRepository();
    void updatePullRequestRepoPicker(const QString &query);
    void pickPullRequestRepository(const RepoRow &row);
    void cancelPullRequestRepoPicker();
    void publishPullRequest(const QString &title, const QString &body, const QString &branch, const PRMode &mode);
    void dismissPullRequestFlow();

    /// Shows a state as it is, starting nothing (sample states of the previews and screen tests).
    void present(std::optional<PRFlowState> state) { setFlow(std::move(state)); }

    /// The repository browser's row actions.
    void useRepoRowForPR(const RepoRow &row);
    void startPRFromRepoRow(const RepoRow &row);
    void useLocalRepoForPR(const LocalRepoRow &row);

    /// Reads the checkout that holds `path`; throws GitService::GitError.
    [[nodiscard]] static PreparedRepo prepareRepository(const QString &path);
    /// The commit message of a draft: the title, and the trimmed body after a blank line when there is one.
    [[nodiscard]] static QString commitMessage(const QString &title, const QString &body);

Q_SIGNALS:
    void prFlowChanged();

private:
    void setFlow(std::optional<PRFlowState> state);
    void startStep(std::function<QCoro::Task<void>(QPointer<PullRequestFlow>, std::stop_token)> body);
    [[nodiscard]] std::optional<QString> storedToken() const;
    [[nodiscard]] QDateTime now() const;
    void designate(const QString &path, const std::optional<QString> &slug);
    void recordPublication(const PRContext &context);
    void finishLedger(const std::function<void(ActionRecord &)> &change);

    static QCoro::Task<void> runPullRequestStart(QPointer<PullRequestFlow> self, std::optional<qint32> pid,
        std::optional<QString> app, std::stop_token stop);
    static QCoro::Task<void> preparePullRequest(QPointer<PullRequestFlow> self, QString path, std::stop_token stop);
    static QCoro::Task<void> loadRepoPickerRows(QPointer<PullRequestFlow> self, std::stop_token stop);
    static QCoro::Task<void> cloneAndUsePickedRepository(
        QPointer<PullRequestFlow> self, RepoSummary repo, std::optional<QString> token, std::stop_token stop);
    static QCoro::Task<void> runPublish(QPointer<PullRequestFlow> self, PRContext context, std::stop_token stop);

    Dependencies m_deps;
    std::optional<PRFlowState> m_prFlow;
    TaskHandle m_prFlowTask;
    std::optional<QUuid> m_prLedgerID;
    QString m_pendingPRDescription;
    PullRequestSheet *m_sheet = nullptr;
};
