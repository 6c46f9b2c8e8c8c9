// The release readiness check: the pick lists, the check that reads the pull request, its Linear
// issues and the project notes, the findings snapshot and the Slack channels. It only reads.
#pragma once

#include "base/async/TaskHandle.h"
#include "integrations/github/GitHubRepoLogic.h"
#include "integrations/github/GitHubToolLogic.h"
#include "readiness/ReleaseReadinessLogic.h"
#include "readiness/ReleaseReadinessPorts.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <optional>

class Clock;
class SpotlightViewModel;

/// @brief The state and the work of one panel's release readiness check. Main thread only.
///
/// Late results never reach the fields: the check compares its generation (replaced by every
/// cancel) and its stop token after every await; a pull-request list is kept only for the
/// repository and state it was asked for; and only the newest load of each kind (repositories,
/// pull requests, channels) writes its list and its loading flag.
class ReleaseReadinessModel : public QObject {
    Q_OBJECT
    /// The screen the sheet shows.
    Q_PROPERTY(Phase phase READ phase WRITE setPhase NOTIFY phaseChanged)
    /// Issue keys typed by the user, scanned together with the pull request's text.
    Q_PROPERTY(QString extraIssues READ extraIssues WRITE setExtraIssues NOTIFY extraIssuesChanged)
    /// The project-note search; blank searches the pull request's title.
    Q_PROPERTY(QString noteQuery READ noteQuery WRITE setNoteQuery NOTIFY noteQueryChanged)
    /// Why the check could not start or stopped; null when none.
    Q_PROPERTY(QVariant error READ errorValue NOTIFY errorChanged)
    /// Always three rows, GitHub, Linear, Obsidian: maps of "id", "status", "evidence".
    Q_PROPERTY(QVariantList sources READ sourceRows NOTIFY sourcesChanged)
    Q_PROPERTY(QStringList blockers READ blockers NOTIFY blockersChanged)
    /// Open questions and what could not be verified.
    Q_PROPERTY(QStringList unknowns READ unknowns NOTIFY unknownsChanged)
    /// The findings snapshot, then the user's update text.
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    /// When the last check finished; invalid when none has.
    Q_PROPERTY(QDateTime checkedAt READ checkedAtValue NOTIFY checkedAtChanged)
    /// Slack channels for the update: maps of "id", "name".
    Q_PROPERTY(QVariantList channels READ channelRows NOTIFY channelsChanged)
    /// The chosen channel's id; empty when none.
    Q_PROPERTY(QString channelID READ channelID WRITE setChannelID NOTIFY channelIDChanged)
    /// The channel map whose id is channelID; null when none.
    Q_PROPERTY(QVariant selectedChannel READ selectedChannelValue NOTIFY selectedChannelChanged)
    /// Why channels are missing or the update was not handed over; null when none.
    Q_PROPERTY(QVariant channelError READ channelErrorValue NOTIFY channelErrorChanged)
    Q_PROPERTY(bool loadingChannels READ loadingChannels NOTIFY loadingChannelsChanged)
    /// The repository search; may hold a pasted pull-request address.
    Q_PROPERTY(QString repoQuery READ repoQuery WRITE setRepoQuery NOTIFY repoQueryChanged)
    /// The repositories in GitHub's order: maps of the repository's fields and "slug".
    Q_PROPERTY(QVariantList repos READ repoRows NOTIFY reposChanged)
    Q_PROPERTY(bool loadingRepos READ loadingRepos NOTIFY loadingReposChanged)
    /// Why the repository list is missing or empty; null when none.
    Q_PROPERTY(QVariant repoError READ repoErrorValue NOTIFY repoErrorChanged)
    /// The chosen repository's map; null when none.
    Q_PROPERTY(QVariant repo READ repoValue NOTIFY repoChanged)
    /// The chosen repository's pull requests in the chosen state: maps of the summary's fields.
    Q_PROPERTY(QVariantList pulls READ pullRows NOTIFY pullsChanged)
    Q_PROPERTY(bool loadingPulls READ loadingPulls NOTIFY loadingPullsChanged)
    /// Why the pull-request list could not be loaded; null when none.
    Q_PROPERTY(QVariant pullError READ pullErrorValue NOTIFY pullErrorChanged)
    /// "open", "closed" or "all"; the screen calls loadPullRequests after changing it.
    Q_PROPERTY(QString pullState READ pullStateName WRITE setPullStateName NOTIFY pullStateChanged)

public:
    enum class Phase { setup, checking, findings, draft };
    Q_ENUM(Phase)

    /// @brief One evidence row.
    struct Source {
        QString id;
        QString status;
        QString evidence;
        friend bool operator==(const Source &, const Source &) = default;
    };
    using Channel = ReleaseReadinessPorts::Channel;
    using RepoSummary = GitHubRepoLogic::RepoSummary;
    using PullRequestSummary = GitHubToolLogic::PullRequestSummary;
    using StateFilter = GitHubToolLogic::StateFilter;

    /// Every field at its initial value; nothing starts. `clock` (none: the system clock) stamps
    /// the snapshot and the evidence.
    explicit ReleaseReadinessModel(QObject *parent = nullptr, Clock *clock = nullptr);
    ~ReleaseReadinessModel() override;

    /// The view model's one model, made on first use as its child and never replaced; a new
    /// conversation cancels its work.
    [[nodiscard]] static ReleaseReadinessModel &of(SpotlightViewModel &viewModel);

    /// Replaces Linear and Slack; empty members are their not-connected paths.
    void setPorts(ReleaseReadinessPorts ports);
    [[nodiscard]] const ReleaseReadinessPorts &ports() const { return m_ports; }

    [[nodiscard]] Phase phase() const { return m_phase; }
    void setPhase(Phase phase);
    [[nodiscard]] QString extraIssues() const { return m_extraIssues; }
    void setExtraIssues(const QString &text);
    [[nodiscard]] QString noteQuery() const { return m_noteQuery; }
    void setNoteQuery(const QString &text);
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    [[nodiscard]] QList<Source> sources() const { return m_sources; }
    [[nodiscard]] QStringList blockers() const { return m_blockers; }
    [[nodiscard]] QStringList unknowns() const { return m_unknowns; }
    [[nodiscard]] QString draft() const { return m_draft; }
    void setDraft(const QString &text);
    [[nodiscard]] std::optional<QDateTime> checkedAt() const { return m_checkedAt; }
    [[nodiscard]] QList<Channel> channels() const { return m_channels; }
    [[nodiscard]] QString channelID() const { return m_channelID; }
    void setChannelID(const QString &id);
    [[nodiscard]] std::optional<Channel> selectedChannel() const;
    [[nodiscard]] std::optional<QString> channelError() const { return m_channelError; }
    [[nodiscard]] bool loadingChannels() const { return m_loadingChannels; }
    [[nodiscard]] QString repoQuery() const { return m_repoQuery; }
    void setRepoQuery(const QString &text);
    [[nodiscard]] QList<RepoSummary> repos() const { return m_repos; }
    [[nodiscard]] bool loadingRepos() const { return m_loadingRepos; }
    [[nodiscard]] std::optional<QString> repoError() const { return m_repoError; }
    [[nodiscard]] std::optional<RepoSummary> repo() const { return m_repo; }
    [[nodiscard]] QList<PullRequestSummary> pulls() const { return m_pulls; }
    [[nodiscard]] bool loadingPulls() const { return m_loadingPulls; }
    [[nodiscard]] std::optional<QString> pullError() const { return m_pullError; }
    [[nodiscard]] StateFilter pullState() const { return m_pullState; }
    void setPullState(StateFilter state);

    /// A pick screen is shown: loads the repositories unless loaded, then the chosen repository's
    /// pull requests when none are listed, none failed and none are loading.
    Q_INVOKABLE void prepare();
    /// Loads the repositories; returns at once while a load runs and, unless `force`, when listed.
    Q_INVOKABLE void loadRepositories(bool force);
    /// Chooses the repository, remembers it ("releaseReadinessLastRepo") and loads its pull requests.
    void chooseRepository(const RepoSummary &repository);
    /// The same for the listed repository of that owner and name (nothing when none is listed).
    Q_INVOKABLE void chooseRepository(const QString &owner, const QString &name);
    /// Drops the chosen repository and its pull-request list (and stops that list's load).
    Q_INVOKABLE void clearRepositoryChoice();
    /// Loads the pull requests of the chosen repository in pullState.
    Q_INVOKABLE void loadPullRequests();
    /// Begins a check of the pull request (see the class comment for how it ends).
    void start(const ReleaseReadinessLogic::PullRequest &pullRequest);
    /// Starts the pull request of the pasted address in repoQuery; nothing when it is none.
    Q_INVOKABLE void startPastedLink();
    /// Starts the listed pull request at `index`; an unreadable repository sets `error`.
    Q_INVOKABLE void startListed(int index);
    /// Stops all work; only `checking` goes back to `setup`; lists, findings and texts stay.
    Q_INVOKABLE void cancel();
    /// Loads the Slack channels; a no-op while a load runs.
    Q_INVOKABLE void loadChannels();
    /// "/release" with its argument: cancel, setup, the trimmed text as the repository search, and
    /// no chosen repository when that text is not empty.
    void prepareForCommand(const QString &argument);
    /// The update as a Slack draft for the selected channel: untrimmed text, "#" + name, no thread.
    [[nodiscard]] std::optional<SlackMessageDraft> reviewDraft() const;
    /// Hands a draft to the panel's Slack review; a refusal lands in channelError.
    void handOff(const SlackMessageDraft &draft);

Q_SIGNALS:
    void phaseChanged();
    void extraIssuesChanged();
    void noteQueryChanged();
    void errorChanged();
    void sourcesChanged();
    void blockersChanged();
    void unknownsChanged();
    void draftChanged();
    void checkedAtChanged();
    void channelsChanged();
    void channelIDChanged();
    void selectedChannelChanged();
    void channelErrorChanged();
    void loadingChannelsChanged();
    void repoQueryChanged();
    void reposChanged();
    void loadingReposChanged();
    void repoErrorChanged();
    void repoChanged();
    void pullsChanged();
    void loadingPullsChanged();
    void pullErrorChanged();
    void pullStateChanged();

private:
    /// What one check carries from step to step.
    struct Run {
        ReleaseReadinessLogic::PullRequest pullRequest;
        QUuid generation;
        QString extraIssues;
        QString noteQuery;
        QString title;
    };

    [[nodiscard]] QVariant errorValue() const;
    [[nodiscard]] QVariantList sourceRows() const;
    [[nodiscard]] QDateTime checkedAtValue() const;
    [[nodiscard]] QVariantList channelRows() const;
    [[nodiscard]] QVariant selectedChannelValue() const;
    [[nodiscard]] QVariant channelErrorValue() const;
    [[nodiscard]] QVariantList repoRows() const;
    [[nodiscard]] QVariant repoErrorValue() const;
    [[nodiscard]] QVariant repoValue() const;
    [[nodiscard]] QVariantList pullRows() const;
    [[nodiscard]] QVariant pullErrorValue() const;
    [[nodiscard]] QString pullStateName() const;
    void setPullStateName(const QString &name);

    void setError(std::optional<QString> error);
    void setRepoError(std::optional<QString> error);
    void setPullError(std::optional<QString> error);
    void setChannelError(std::optional<QString> error);
    void setLoadingRepos(bool loading);
    void setLoadingPulls(bool loading);
    void setLoadingChannels(bool loading);
    void setRepos(QList<RepoSummary> repos);
    void setPulls(QList<PullRequestSummary> pulls);
    void setChannels(QList<Channel> channels);
    void setCheckedAt(std::optional<QDateTime> when);
    void setSourceStatus(int row, const QString &status);
    void setSourceEvidence(int row, const QString &evidence);
    void appendBlocker(const QString &line);
    void appendUnknown(const QString &line);
    [[nodiscard]] QDateTime now() const;
    /// True while the run may still write: the model lives, its task was not stopped and its
    /// generation is the model's.
    [[nodiscard]] static bool isCurrent(const QPointer<ReleaseReadinessModel> &self, const Run &run, const std::stop_token &stop);

    // The check, one step after the other (ReleaseReadinessCheck.cpp).
    static QCoro::Task<void> runCheck(QPointer<ReleaseReadinessModel> self, Run run, std::stop_token stop);
    static QCoro::Task<std::optional<QString>> readGitHubEvidence(QPointer<ReleaseReadinessModel> self, Run *run, std::stop_token stop);
    static QCoro::Task<std::optional<QStringList>> readLinearEvidence(
        QPointer<ReleaseReadinessModel> self, Run run, QString reference, std::stop_token stop);
    static QCoro::Task<void> readProjectNotes(
        QPointer<ReleaseReadinessModel> self, Run run, QStringList linkedWork, std::stop_token stop);
    void finishCheck(const Run &run, const QStringList &linkedWork, const QStringList &notePaths);

    static QCoro::Task<void> runRepositoryLoad(QPointer<ReleaseReadinessModel> self, quint64 ticket, std::stop_token stop);
    static QCoro::Task<void> runPullLoad(
        QPointer<ReleaseReadinessModel> self, quint64 ticket, RepoSummary repository, StateFilter state, std::stop_token stop);
    static QCoro::Task<void> runChannelLoad(QPointer<ReleaseReadinessModel> self, quint64 ticket, std::stop_token stop);

    Clock *m_clock;
    ReleaseReadinessPorts m_ports;

    Phase m_phase = Phase::setup;
    QString m_extraIssues;
    QString m_noteQuery;
    std::optional<QString> m_error;
    QList<Source> m_sources;
    QStringList m_blockers;
    QStringList m_unknowns;
    QString m_draft;
    std::optional<QDateTime> m_checkedAt;
    QList<Channel> m_channels;
    QString m_channelID;
    std::optional<QString> m_channelError;
    bool m_loadingChannels = false;
    QString m_repoQuery;
    QList<RepoSummary> m_repos;
    bool m_loadingRepos = false;
    std::optional<QString> m_repoError;
    std::optional<RepoSummary> m_repo;
    QList<PullRequestSummary> m_pulls;
    bool m_loadingPulls = false;
    std::optional<QString> m_pullError;
    StateFilter m_pullState = StateFilter::open;

    TaskHandle m_task;
    TaskHandle m_channelTask;
    TaskHandle m_repoTask;
    TaskHandle m_pullTask;
    QUuid m_generation = QUuid::createUuid();
    // The newest load of each kind; an older one writes nothing, not even its loading flag.
    quint64 m_repoTicket = 0;
    quint64 m_pullTicket = 0;
    quint64 m_channelTicket = 0;
};
