// The store behind the dock's Linear section: the chosen scope and assignee filter (kept in the
// user defaults), the open issues of that scope and the short list the dock shows, the teams with
// their workflow states, the open projects and the users for the rows' menus, full issues loaded
// when a row is expanded, and the inline edits of a row's status, priority, assignee and project.
#pragma once

#include "integrations/linear/LinearClientLogic.h"
#include "integrations/linear/LinearRecords.h"
#include "integrations/linear/LinearWork.h"

#include "base/async/RunningTasks.h"
#include "base/async/TaskHandle.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <optional>

class ActionLedger;
class Clock;
class LinearWorkspace;
class Settings;

/// @brief The Linear issue feed. Main thread; one shared instance drives the dock.
///
/// Every issue load and every reset raises a generation; a load publishes only while its
/// generation is current, so an answer for an earlier scope, filter or connection is dropped.
/// Detail loads and edit roll-backs that end after a reset leave the new list alone.
class LinearIssueFeed : public QObject {
    Q_OBJECT
    /// The scope's stored form ("everywhere", "project:…", "team:…").
    Q_PROPERTY(QString scopeID READ scopeID NOTIFY scopeChanged)
    /// "Everywhere", the team's name, or the project's short label among the loaded projects.
    Q_PROPERTY(QString scopeLabel READ scopeLabel NOTIFY scopeLabelChanged)
    /// "mine", "anyone" or "unassigned".
    Q_PROPERTY(QString assigneeFilter READ assigneeFilterRaw NOTIFY assigneeFilterChanged)
    /// The assignee pill's label: the filter's word with the count of the rows shown.
    Q_PROPERTY(QString assigneeLabel READ assigneeLabel NOTIFY assigneeLabelChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool hasProblem READ hasProblem NOTIFY problemChanged)
    /// The description of the last failed issue load or inline edit; empty when there is none.
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
    /// The dock list's line while it is empty or loading.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    /// The number of rows the dock shows (at most 12).
    Q_PROPERTY(int issueCount READ issueCount NOTIFY issuesChanged)

public:
    /// @brief A user offered by the assignee menu.
    struct Member {
        QString id;
        QString name;
        friend bool operator==(const Member &, const Member &) = default;
    };

    struct Dependencies {
        Settings *settings = nullptr;
        Clock *clock = nullptr;
        /// Where successful edits are recorded; ActionLedger::shared() (taken on first use) when null.
        ActionLedger *ledger = nullptr;
        /// The connection record; LinearWorkspace::shared() when null.
        LinearWorkspace *workspace = nullptr;
    };

    /// Issues of an unchanged read fresh for this long are not fetched again unless forced.
    static constexpr qint64 issuesFreshSeconds = 120;
    /// The menus are reloaded after this long unless forced.
    static constexpr qint64 menusFreshSeconds = 900;
    static constexpr int issuePage = 50;
    /// Rows the dock shows at most.
    static constexpr int rowLimit = 12;

    explicit LinearIssueFeed(Dependencies dependencies, QObject *parent = nullptr);
    ~LinearIssueFeed() override;

    /// Created on first use; requests nothing until asked.
    [[nodiscard]] static LinearIssueFeed &shared();

    // Published values.
    [[nodiscard]] const LinearWorkScope &scope() const { return m_scope; }
    [[nodiscard]] LinearWorkAssignee assigneeFilter() const { return m_assigneeFilter; }
    /// The rows the dock shows: open, in work order, at most 12, fitting the filter.
    [[nodiscard]] const QList<LinearClient::IssueSummary> &issues() const { return m_issues; }
    /// Ordered by name.
    [[nodiscard]] const QList<LinearClient::Team> &teams() const { return m_teams; }
    /// Each team's workflow states in state order, by team key.
    [[nodiscard]] const QHash<QString, QList<LinearClient::WorkflowState>> &statesByTeam() const
    {
        return m_statesByTeam;
    }
    /// Issue ids with an inline edit in flight.
    [[nodiscard]] const QSet<QString> &updating() const { return m_updating; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
    /// Full issues by issue id.
    [[nodiscard]] const QHash<QString, LinearClient::Issue> &details() const { return m_details; }
    [[nodiscard]] const QSet<QString> &loadingDetail() const { return m_loadingDetail; }
    [[nodiscard]] const QHash<QString, QString> &detailProblem() const { return m_detailProblem; }
    /// The workspace's open projects, started first, then by name.
    [[nodiscard]] const QList<LinearClient::Project> &projects() const { return m_projects; }
    /// The workspace's users, by name.
    [[nodiscard]] const QList<Member> &members() const { return m_members; }
    /// Whether Linear holds more teams, projects or users than the bounded reads brought.
    [[nodiscard]] bool moreTeams() const { return m_moreTeams; }
    [[nodiscard]] bool moreProjects() const { return m_moreProjects; }
    [[nodiscard]] bool moreMembers() const { return m_moreMembers; }

    // Derived values the dock shows.
    [[nodiscard]] QString scopeID() const { return m_scope.id(); }
    [[nodiscard]] QString scopeLabel() const;
    [[nodiscard]] QString assigneeFilterRaw() const { return LinearWorkAssignees::rawValue(m_assigneeFilter); }
    [[nodiscard]] QString assigneeLabel() const;
    /// The label of a filter menu entry, with the number of rows that filter would show (none
    /// when that filter needs another read).
    Q_INVOKABLE QString filterLabel(const QString &assigneeRaw) const;
    [[nodiscard]] QString filterLabel(LinearWorkAssignee assignee) const;
    [[nodiscard]] bool hasProblem() const { return m_problem.has_value(); }
    [[nodiscard]] QString problemText() const { return m_problem.value_or(QString()); }
    [[nodiscard]] QString emptyText() const { return m_scope.emptyText(m_assigneeFilter, m_isLoading); }
    [[nodiscard]] int issueCount() const { return int(m_issues.size()); }
    /// The dock rows grouped by status.
    [[nodiscard]] QList<LinearClientLogic::StatusGroup> statusGroups() const;
    /// The fetched row with this issue id, when there is one (for a row's menus).
    [[nodiscard]] std::optional<LinearClient::IssueSummary> fetchedIssue(const QString &issueID) const;

    // Operations.
    /// Loads the menus and the issues of the current read, unless fresh enough. Without a
    /// connection it resets the feed and requests nothing.
    Q_INVOKABLE void refresh(bool force = false);
    void setScope(const LinearWorkScope &scope);
    /// setScope of a stored form (the dock's menus pass `LinearWorkScope::id`).
    Q_INVOKABLE void setScopeID(const QString &stored);
    void setAssigneeFilter(LinearWorkAssignee assignee);
    /// An unknown raw text does nothing.
    Q_INVOKABLE void setAssigneeFilterRaw(const QString &raw);
    /// The rows `assignee` would show now, without a request; empty when it needs another read.
    [[nodiscard]] QList<LinearClient::IssueSummary> visibleIssues(LinearWorkAssignee assignee) const;
    /// The workflow states of the row's team.
    [[nodiscard]] QList<LinearClient::WorkflowState> states(const LinearClient::IssueSummary &row) const;
    /// Whether the row's team holds more states than `states(row)`, cut at their bound.
    [[nodiscard]] bool moreStates(const LinearClient::IssueSummary &row) const;
    /// The row's state among its team's states (exact name).
    [[nodiscard]] std::optional<LinearClient::WorkflowState> currentState(const LinearClient::IssueSummary &row) const;
    /// Loads the full issue once into details().
    void loadDetail(const LinearClient::IssueSummary &row);
    /// Forgets everything loaded and cancels pending loads.
    Q_INVOKABLE void reset();
    /// Loads projects and users unless fresh enough.
    Q_INVOKABLE void loadMenus(bool force = false);

    // Inline edits: the row changes at once, comes back when Linear refuses, and a success is
    // recorded in the action ledger. One edit per issue at a time.
    void setState(const LinearClient::IssueSummary &row, const LinearClient::WorkflowState &state);
    void setPriority(const LinearClient::IssueSummary &row, LinearClientLogic::Priority priority);
    void setAssignee(const QString &userID, const QString &userName, const LinearClient::IssueSummary &row);
    void setProject(const LinearClient::Project &project, const LinearClient::IssueSummary &row);

    /// A load, menu load, detail load or edit runs.
    [[nodiscard]] bool isBusy() const;

Q_SIGNALS:
    void scopeChanged();
    void scopeLabelChanged();
    void assigneeFilterChanged();
    void assigneeLabelChanged();
    void issuesChanged();
    void teamsChanged();
    void updatingChanged();
    void isLoadingChanged();
    void problemChanged();
    void emptyTextChanged();
    /// details, loadingDetail or detailProblem.
    void detailsChanged();
    /// projects or members.
    void menusChanged();

private:
    using Mutation = std::function<QCoro::Task<LinearClient::WriteResult>(std::stop_token)>;
    struct LastRead {
        LinearWorkRead read;
        QDateTime at;
    };

    void resetIssues();
    void applyEdit(const LinearClient::IssueSummary &row, LinearClient::IssueSummary optimistic, QString change,
        bool leaves, Mutation mutation);
    [[nodiscard]] static Mutation updateStep(QString issueID, QJsonObject input);
    static QCoro::Task<LinearClient::WriteResult> sendUpdate(QString issueID, QJsonObject input, std::stop_token stop);
    QCoro::Task<void> runLoad(quint64 generation, bool spinner, LinearWorkRead read, std::stop_token stop);
    QCoro::Task<void> runMenus(std::stop_token stop);
    [[nodiscard]] static QCoro::Task<QList<LinearClient::IssueSummary>> readIssues(
        LinearWorkRead read, int first, std::stop_token stop);
    [[nodiscard]] QList<LinearClient::IssueSummary> filterByAssignee(
        const QList<LinearClient::IssueSummary> &rows, LinearWorkAssignee filter) const;
    [[nodiscard]] QList<LinearClient::IssueSummary> dockRows(LinearWorkAssignee filter) const;
    [[nodiscard]] LinearWorkRead currentRead() const { return LinearWorkRead::of(m_scope, m_assigneeFilter); }
    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] bool leavesView(const QString &assigneeID) const;
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] ActionLedger &ledger() const;

    // Setters that notify only on a change.
    void publishIssues(QList<LinearClient::IssueSummary> rows);
    void publishLoading(bool loading);
    void publishProblem(std::optional<QString> problem);
    void publishUpdating(QSet<QString> updating);
    void notifyTexts();

    Dependencies m_deps;
    LinearWorkScope m_scope;
    LinearWorkAssignee m_assigneeFilter = LinearWorkAssignee::mine;
    QList<LinearClient::IssueSummary> m_issues;
    QList<LinearClient::IssueSummary> m_fetched;
    QList<LinearClient::Team> m_teams;
    bool m_moreTeams = false;
    QHash<QString, QList<LinearClient::WorkflowState>> m_statesByTeam;
    QSet<QString> m_updating;
    bool m_isLoading = false;
    std::optional<QString> m_problem;
    QHash<QString, LinearClient::Issue> m_details;
    QSet<QString> m_loadingDetail;
    QHash<QString, QString> m_detailProblem;
    QList<LinearClient::Project> m_projects;
    QList<Member> m_members;
    bool m_moreProjects = false;
    bool m_moreMembers = false;
    bool m_menusLoaded = false;
    TaskHandle m_menuTask;
    std::optional<QDateTime> m_lastMenuLoad;
    std::optional<LastRead> m_lastRead;
    TaskHandle m_refreshTask;
    quint64 m_refreshGeneration = 0;
    /// Counts resetIssues(): a detail or an edit that began before the last reset belongs to a
    /// list that is gone.
    quint64 m_resetGeneration = 0;
    /// Detail loads and edits: not cancelled by a refresh or a reset.
    RunningTasks m_untracked;
    /// Detail loads and edits whose tasks have not ended.
    int m_pendingWork = 0;
    QString m_lastEmptyText;
    QString m_lastAssigneeLabel;
    QString m_lastScopeLabel;
};
