/*
 * Keeps the dock's Linear issues in step with a chosen scope and assignee filter, and sends inline
 * edits back to Linear. A refresh turns scope and filter into one read, fetches a page of issues
 * together with the teams, keeps the page in m_fetched and publishes the filtered, shortened rows
 * as m_issues. An edit changes m_fetched first, republishes, and puts the row back when the write
 * fails. Issue loads, detail loads and edits carry the generation that was current at their start,
 * so an answer that arrives after a reset cannot alter the newer list. Rows, spinner, problem and
 * in-flight ids go out through publish helpers that stay silent when the value is unchanged.
 */
#include "integrations/linear/LinearIssueFeed.h"

#include "conversation/ledger/ActionLedger.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearWorkspace.h"

#include <QtCore/QCollator>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLinearFeed, "tamsorvell.pravel.linear-feed")

namespace {

/// What a failed Linear read or write says.
QString linearFeedErrorText(const std::exception_ptr &failure)
{
    // The fixed sentence is handed over as the fallback text; callers log or show whatever comes
    // back.
    return exceptionMessage(failure, u"Linear returned an unexpected response."_s);
}

// Builds the title of an edit for the action ledger: "ABC-12" and "Done" give "ABC-12 → Done".
QString arrowed(const QString &left, const QString &right)
{
    return left + u" \u2192 "_s + right;
}

} // namespace

LinearIssueFeed::LinearIssueFeed(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(dependencies)
{
    // Settings, clock and workspace are filled in before anything below reads them. A null ledger
    // stays null here and is resolved in ledger() at each use.
    if (!m_deps.settings)
        m_deps.settings = &Settings::shared();
    if (!m_deps.clock)
        m_deps.clock = &systemClock();
    if (!m_deps.workspace)
        m_deps.workspace = &LinearWorkspace::shared();
    m_scope = LinearWorkScope::fromStored(
        Settings::convert<QString>(m_deps.settings->storedValue(SettingsKeys::workDockLinearScope)));
    const std::optional<QString> storedFilter
        = Settings::convert<QString>(m_deps.settings->storedValue(SettingsKeys::workDockLinearAssignee));
    // An absent or unknown stored filter falls back to `mine`.
    m_assigneeFilter = LinearWorkAssignees::fromRaw(storedFilter.value_or(QString())).value_or(LinearWorkAssignee::mine);
    // Taken last, since the three texts derive from the scope and filter restored above. They are
    // the baseline that notifyTexts() compares with, so the first signal goes out on a real
    // change.
    m_lastEmptyText = emptyText();
    m_lastAssigneeLabel = assigneeLabel();
    m_lastScopeLabel = scopeLabel();
}

LinearIssueFeed::~LinearIssueFeed()
{
    // Stopped while the feed is whole: a task that ends at once still finds every member.
    m_refreshTask.cancel();
    m_menuTask.cancel();
    m_untracked.cancelAll();
}

LinearIssueFeed &LinearIssueFeed::shared()
{
    // Allocated once and not deleted, so the destructor does not run for this instance at program
    // exit.
    static auto *feed = new LinearIssueFeed(Dependencies {});
    return *feed;
}

QDateTime LinearIssueFeed::now() const
{
    return m_deps.clock->wallNow();
}

ActionLedger &LinearIssueFeed::ledger() const
{
    return m_deps.ledger ? *m_deps.ledger : ActionLedger::shared();
}

// A known organization name counts as the connection; refresh, menus, details and edits all stop
// here without one.
bool LinearIssueFeed::isConnected() const
{
    return m_deps.workspace->organizationName().has_value();
}

bool LinearIssueFeed::isBusy() const
{
    // The two handles cover the issue and menu loads; detail loads and edits run in m_untracked
    // and are counted by m_pendingWork.
    return m_refreshTask.isRunning() || m_menuTask.isRunning() || m_pendingWork > 0;
}

// Derived values.

QString LinearIssueFeed::scopeLabel() const
{
    // The label is worked out against the names of all loaded projects, so it can change when the
    // menus arrive. That is why runMenus() and reset() call notifyTexts().
    if (const LinearWorkScope::Project *project = m_scope.asProject()) {
        QStringList names;
        for (const LinearClient::Project &known : m_projects)
            names.append(known.name);
        return LinearClientLogic::phaseLabel(project->name, names);
    }
    if (const LinearWorkScope::Team *team = m_scope.asTeam())
        return team->name;
    return u"Everywhere"_s;
}

QString LinearIssueFeed::assigneeLabel() const
{
    return LinearWorkAssignees::label(m_assigneeFilter, issueCount());
}

QString LinearIssueFeed::filterLabel(const QString &assigneeRaw) const
{
    const std::optional<LinearWorkAssignee> assignee = LinearWorkAssignees::fromRaw(assigneeRaw);
    return assignee ? filterLabel(*assignee) : QString();
}

QString LinearIssueFeed::filterLabel(LinearWorkAssignee assignee) const
{
    // A filter that needs another read yields an empty list here, so its label is built with a
    // count of 0.
    return LinearWorkAssignees::label(assignee, int(visibleIssues(assignee).size()));
}

QList<LinearClientLogic::StatusGroup> LinearIssueFeed::statusGroups() const
{
    return LinearClientLogic::statusGroups(m_issues);
}

std::optional<LinearClient::IssueSummary> LinearIssueFeed::fetchedIssue(const QString &issueID) const
{
    for (const LinearClient::IssueSummary &row : m_fetched) {
        if (row.id == issueID)
            return row;
    }
    return std::nullopt;
}

// Narrows fetched rows to one assignee filter without a request. The rows must come from the read
// that this scope and filter map to, as the first test trusts the read to have done the filtering.
QList<LinearClient::IssueSummary> LinearIssueFeed::filterByAssignee(
    const QList<LinearClient::IssueSummary> &rows, LinearWorkAssignee filter) const
{
    // Linear already limited this read to the viewer's issues, so no name comparison is needed.
    if (LinearWorkRead::of(m_scope, filter).kind == LinearWorkRead::Kind::assignedToViewer)
        return rows;
    if (filter == LinearWorkAssignee::anyone)
        return rows;
    QList<LinearClient::IssueSummary> kept;
    if (filter == LinearWorkAssignee::unassigned) {
        for (const LinearClient::IssueSummary &row : rows) {
            // A missing name and an empty one both mean nobody is assigned.
            if (!row.assignee || row.assignee->isEmpty())
                kept.append(row);
        }
        return kept;
    }
    const std::optional<QString> &user = m_deps.workspace->userName();
    // With the viewer's name unknown there is nothing to compare with, so the rows pass unfiltered
    // rather than all vanishing.
    if (!user || user->isEmpty())
        return rows;
    const QCollator &collator = LinearClientLogic::collator();
    for (const LinearClient::IssueSummary &row : rows) {
        // Rows are matched by display name under the shared collator's notion of equality, not
        // byte for byte.
        if (row.assignee && !row.assignee->isEmpty() && collator.compare(*row.assignee, *user) == 0)
            kept.append(row);
    }
    return kept;
}

QList<LinearClient::IssueSummary> LinearIssueFeed::dockRows(LinearWorkAssignee filter) const
{
    // Filtering comes before the cut to rowLimit. Of 50 fetched rows at most 12 are shown, and
    // when an edit takes one out of m_fetched, a row that was cut off before can move up.
    return LinearClientLogic::openIssues(filterByAssignee(m_fetched, filter), rowLimit);
}

QList<LinearClient::IssueSummary> LinearIssueFeed::visibleIssues(LinearWorkAssignee assignee) const
{
    if (assignee == m_assigneeFilter)
        return m_issues;
    // m_fetched holds the answer to the current read. Filtering it for a filter that needs a
    // different read would give a wrong list, so the result is empty instead.
    if (LinearWorkRead::of(m_scope, assignee) != currentRead())
        return {};
    return dockRows(assignee);
}

QList<LinearClient::WorkflowState> LinearIssueFeed::states(const LinearClient::IssueSummary &row) const
{
    // Without a team key there is no way to look up the states; an unknown key gives an empty list
    // as well.
    if (!row.teamKey)
        return {};
    return m_statesByTeam.value(*row.teamKey);
}

bool LinearIssueFeed::moreStates(const LinearClient::IssueSummary &row) const
{
    if (!row.teamKey)
        return false;
    return std::any_of(m_teams.cbegin(), m_teams.cend(),
        [&row](const LinearClient::Team &team) { return team.key == *row.teamKey && team.moreStates; });
}

// Finds the state by name among the loaded states of the row's team. The result is empty when the
// row has no state, its team is not loaded, or the state lies beyond the bounded list.
std::optional<LinearClient::WorkflowState> LinearIssueFeed::currentState(const LinearClient::IssueSummary &row) const
{
    if (!row.state)
        return std::nullopt;
    for (const LinearClient::WorkflowState &state : states(row)) {
        if (state.name == *row.state)
            return state;
    }
    return std::nullopt;
}

// Publishing.

void LinearIssueFeed::publishIssues(QList<LinearClient::IssueSummary> rows)
{
    if (rows == m_issues)
        return;
    // The value is stored before the signal, so a slot that reads issues() or issueCount() sees
    // the new rows. The texts follow because the assignee label contains the row count.
    m_issues = std::move(rows);
    Q_EMIT issuesChanged();
    notifyTexts();
}

void LinearIssueFeed::publishLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
    // The empty-list text depends on the loading flag.
    notifyTexts();
}

void LinearIssueFeed::publishProblem(std::optional<QString> problem)
{
    if (problem == m_problem)
        return;
    m_problem = std::move(problem);
    Q_EMIT problemChanged();
}

void LinearIssueFeed::publishUpdating(QSet<QString> updating)
{
    if (updating == m_updating)
        return;
    m_updating = std::move(updating);
    Q_EMIT updatingChanged();
}

// Recomputes the three derived texts and signals those that differ from the last announced ones.
// Call it after a change to scope, filter, row count, loading flag or project names; otherwise
// bound views keep the old text.
void LinearIssueFeed::notifyTexts()
{
    if (const QString text = emptyText(); text != m_lastEmptyText) {
        m_lastEmptyText = text;
        Q_EMIT emptyTextChanged();
    }
    if (const QString text = assigneeLabel(); text != m_lastAssigneeLabel) {
        m_lastAssigneeLabel = text;
        Q_EMIT assigneeLabelChanged();
    }
    if (const QString text = scopeLabel(); text != m_lastScopeLabel) {
        m_lastScopeLabel = text;
        Q_EMIT scopeLabelChanged();
    }
}

// Loads.

void LinearIssueFeed::refresh(bool force)
{
    if (!isConnected()) {
        reset();
        return;
    }
    loadMenus(force);
    const LinearWorkRead read = currentRead();
    // Only a successful load sets m_lastRead. An unforced call 119 seconds after it, for the same
    // read, returns here; at 120 seconds, or with another scope or filter that changes the read,
    // it fetches again.
    if (m_lastRead && m_lastRead->read == read && !force && m_lastRead->at.secsTo(now()) < issuesFreshSeconds)
        return;
    m_refreshTask.cancel();
    // Raised after the cancel, so a replaced load that still gets an answer finds its number
    // outdated and publishes nothing.
    const quint64 generation = ++m_refreshGeneration;
    // The spinner is for an empty list; with rows on show the reload runs quietly behind them.
    const bool spinner = m_issues.isEmpty();
    QPointer<LinearIssueFeed> self(this);
    m_refreshTask = TaskHandle::start([self, generation, spinner, read](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await self->runLoad(generation, spinner, read, stop);
    });
}

QCoro::Task<QList<LinearClient::IssueSummary>> LinearIssueFeed::readIssues(
    LinearWorkRead read, int first, std::stop_token stop)
{
    // The workspace kind leaves the switch and uses the recent issues below, which keeps a
    // co_return at the end of every path.
    switch (read.kind) {
    case LinearWorkRead::Kind::project:
        co_return co_await LinearClient::projectIssues(read.id, first, stop);
    case LinearWorkRead::Kind::team:
        co_return co_await LinearClient::teamIssues(read.id, first, stop);
    case LinearWorkRead::Kind::assignedToViewer:
        co_return co_await LinearClient::assignedIssues(first, stop);
    case LinearWorkRead::Kind::workspace:
        break;
    }
    co_return co_await LinearClient::recentIssues(first, stop);
}

// Reads issues and teams side by side and publishes them together. If either read fails, neither
// result is used: the rows on show stay and the problem text is set.
QCoro::Task<void> LinearIssueFeed::runLoad(quint64 generation, bool spinner, LinearWorkRead read, std::stop_token stop)
{
    QPointer<LinearIssueFeed> self(this);
    if (spinner)
        publishLoading(true);
    // Both reads start before either is awaited; a failure of the first stops the second.
    std::stop_source children;
    // Passes a stop of the whole load on to both reads, while `children` can also be stopped alone
    // when the first read fails. It is declared after `children`, so it is destroyed first and its
    // callback cannot outlive what it refers to.
    std::stop_callback linked(stop, [&children] { children.request_stop(); });
    auto issuesTask = readIssues(read, issuePage, children.get_token());
    auto teamsTask = LinearClient::teams(LinearClient::teamBound, children.get_token());
    std::exception_ptr failure;
    QList<LinearClient::IssueSummary> rows;
    LinearClient::Listed<LinearClient::Team> teams;
    try {
        rows = co_await issuesTask;
    } catch (...) {
        failure = std::current_exception();
        children.request_stop();
    }
    // Awaited even after the issue read failed, so the teams read has ended before this coroutine
    // does.
    try {
        teams = co_await teamsTask;
    } catch (...) {
        // The first failure wins. The teams read may fail merely because it was stopped above, and
        // keeping that cancellation instead would hide the real error from the check below.
        if (!failure)
            failure = std::current_exception();
    }
    // The feed may have been destroyed during the awaits; no member may be touched before this
    // check.
    if (!self)
        co_return;
    const bool current = generation == m_refreshGeneration;
    // An outdated load leaves the spinner alone, since it now belongs to the newer load or has
    // been lowered by the reset. A cancelled load that is still current lowers it, and reports no
    // problem.
    if (!current || stop.stop_requested() || (failure && isCancellation(failure))) {
        if (current)
            publishLoading(false);
        co_return;
    }
    if (failure) {
        const QString text = linearFeedErrorText(failure);
        qCCritical(lcLinearFeed, "Issue load failed: %s", qPrintable(text));
        publishProblem(text);
        publishLoading(false);
        co_return;
    }

    m_fetched = std::move(rows);
    const QCollator &collator = LinearClientLogic::collator();
    // Sorted as a copy, because the loop below walks the teams in the order Linear gave them.
    QList<LinearClient::Team> ordered = teams.items;
    std::stable_sort(ordered.begin(), ordered.end(),
        [&collator](const LinearClient::Team &a, const LinearClient::Team &b) { return collator.compare(a.name, b.name) < 0; });
    QHash<QString, QList<LinearClient::WorkflowState>> states;
    for (const LinearClient::Team &team : std::as_const(teams.items)) {
        // The first team with a given key keeps its states; a later duplicate is ignored.
        if (states.contains(team.key))
            continue;
        QList<LinearClient::WorkflowState> sorted = team.states;
        std::stable_sort(sorted.begin(), sorted.end(), LinearClientLogic::stateOrder);
        states.insert(team.key, sorted);
    }
    // Teams, states and the "more" flag change under a single signal, so all three are set before
    // it goes out.
    if (ordered != m_teams || states != m_statesByTeam || teams.more != m_moreTeams) {
        m_teams = std::move(ordered);
        m_moreTeams = teams.more;
        m_statesByTeam = std::move(states);
        Q_EMIT teamsChanged();
    }
    // Rows come before the lowered spinner. In the other order the dock could briefly show the
    // text of an empty, finished list.
    publishIssues(dockRows(m_assigneeFilter));
    publishProblem(std::nullopt);
    m_lastRead = LastRead { read, now() };
    publishLoading(false);
}

void LinearIssueFeed::loadMenus(bool force)
{
    if (!isConnected())
        return;
    // A running menu load is left to finish, even when `force` is set.
    if (m_menuTask.isRunning())
        return;
    // Freshness counts only if the last load brought something. After a useful load an unforced
    // call is skipped for 900 seconds; after an empty one the next call asks again.
    if (!force && m_menusLoaded && m_lastMenuLoad && m_lastMenuLoad->secsTo(now()) < menusFreshSeconds)
        return;
    QPointer<LinearIssueFeed> self(this);
    m_menuTask = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await self->runMenus(stop);
    });
}

// Reads projects and users side by side. Each has its own try block, so one failing read does not
// cost the other's result, and no problem text is shown for either.
QCoro::Task<void> LinearIssueFeed::runMenus(std::stop_token stop)
{
    QPointer<LinearIssueFeed> self(this);
    auto projectsTask = LinearClient::projects(LinearClient::projectBound, stop);
    auto usersTask = LinearClient::users(LinearClient::userBound, stop);
    // A failed read counts as no answer.
    QList<LinearClient::Project> projects;
    QList<LinearClient::User> users;
    bool moreProjects = false;
    bool moreMembers = false;
    try {
        LinearClient::Listed<LinearClient::Project> listed = co_await projectsTask;
        projects = std::move(listed.items);
        moreProjects = listed.more;
    } catch (...) {
    }
    try {
        LinearClient::Listed<LinearClient::User> listed = co_await usersTask;
        users = std::move(listed.items);
        moreMembers = listed.more;
    } catch (...) {
    }
    // A cancelled load publishes nothing and leaves the time of the last load as it was.
    if (!self || stop.stop_requested())
        co_return;
    QList<Member> members;
    for (const LinearClient::User &user : users)
        members.append(Member { user.id, user.name });
    const QCollator &collator = LinearClientLogic::collator();
    std::stable_sort(members.begin(), members.end(),
        [&collator](const Member &a, const Member &b) { return collator.compare(a.name, b.name) < 0; });
    QList<LinearClient::Project> open = LinearClientLogic::openProjects(std::move(projects));
    // Two empty lists, which is also how two failed reads look, do not count as loaded, so
    // loadMenus() will not treat them as fresh.
    m_menusLoaded = !open.isEmpty() || !members.isEmpty();
    m_lastMenuLoad = now();
    if (open != m_projects || members != m_members || moreProjects != m_moreProjects || moreMembers != m_moreMembers) {
        m_projects = std::move(open);
        m_moreProjects = moreProjects;
        m_moreMembers = moreMembers;
        m_members = std::move(members);
        Q_EMIT menusChanged();
        // The scope label may shorten a project's name differently now that the project names have
        // changed.
        notifyTexts();
    }
}

// Choices.

void LinearIssueFeed::setScope(const LinearWorkScope &scope)
{
    if (scope == m_scope)
        return;
    // The scope is set before the reset and the refresh because both derive from m_scope. The
    // reset empties the list, so the forced load that follows shows the spinner.
    m_scope = scope;
    m_deps.settings->setStoredValue(SettingsKeys::workDockLinearScope, scope.id());
    Q_EMIT scopeChanged();
    notifyTexts();
    resetIssues();
    refresh(true);
}

void LinearIssueFeed::setScopeID(const QString &stored)
{
    setScope(LinearWorkScope::fromStored(stored));
}

void LinearIssueFeed::setAssigneeFilter(LinearWorkAssignee assignee)
{
    if (assignee == m_assigneeFilter)
        return;
    // Taken before the filter changes, to tell whether the rows already fetched can serve the new
    // filter.
    const LinearWorkRead before = currentRead();
    m_assigneeFilter = assignee;
    m_deps.settings->setStoredValue(SettingsKeys::workDockLinearAssignee, LinearWorkAssignees::rawValue(assignee));
    Q_EMIT assigneeFilterChanged();
    publishProblem(std::nullopt);
    // Same read: the rows are filtered again locally and no request is sent.
    if (currentRead() == before) {
        publishIssues(dockRows(assignee));
        // Needed even after publishIssues(), which returns early when both filters show the same
        // rows although the label's word has changed.
        notifyTexts();
        return;
    }
    notifyTexts();
    // The new filter needs other rows, so the old ones are dropped at once instead of standing
    // under the wrong label until the answer comes.
    resetIssues();
    refresh(true);
}

void LinearIssueFeed::setAssigneeFilterRaw(const QString &raw)
{
    if (const std::optional<LinearWorkAssignee> assignee = LinearWorkAssignees::fromRaw(raw))
        setAssigneeFilter(*assignee);
}

void LinearIssueFeed::loadDetail(const LinearClient::IssueSummary &row)
{
    loadMenus(false);
    if (!isConnected())
        return;
    // A loaded issue is not read again until a reset clears it. A failed one is in neither set, so
    // a later call tries again.
    if (m_details.contains(row.id) || m_loadingDetail.contains(row.id))
        return;
    m_loadingDetail.insert(row.id);
    m_detailProblem.remove(row.id);
    Q_EMIT detailsChanged();
    ++m_pendingWork;
    QPointer<LinearIssueFeed> self(this);
    // The task copies id and identifier, as `row` is a reference that may be gone by the time the
    // answer arrives. The epoch records which list the row belonged to.
    m_untracked.track(TaskHandle::start([self, id = row.id, identifier = row.identifier,
                                            epoch = m_resetGeneration](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        std::optional<LinearClient::Issue> issue;
        std::exception_ptr failure;
        try {
            auto read = LinearClient::issue(identifier, stop);
            issue = co_await read;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // Lowered before the epoch check: the count follows tasks, not lists, and returning first
        // would leave isBusy() true for good.
        --self->m_pendingWork;
        // A reset since the request began: the row belongs to a list that is gone.
        if (self->m_resetGeneration != epoch)
            co_return;
        if (issue)
            self->m_details.insert(id, std::move(*issue));
        else if (!isCancellation(failure))
            self->m_detailProblem.insert(id, linearFeedErrorText(failure));
        self->m_loadingDetail.remove(id);
        Q_EMIT self->detailsChanged();
    }));
}

// Drops the issue list and what hangs on it, but keeps teams, menus, scope and filter. Details and
// edits in flight run on; the raised reset generation tells them that their list is gone.
void LinearIssueFeed::resetIssues()
{
    m_refreshTask.cancel();
    // Makes a load that is still winding down outdated, so it cannot publish into the emptied
    // list.
    ++m_refreshGeneration;
    ++m_resetGeneration;
    m_fetched.clear();
    publishIssues({});
    publishUpdating({});
    publishProblem(std::nullopt);
    publishLoading(false);
    // Without this, the next unforced refresh of the same read could count as fresh and leave the
    // list empty.
    m_lastRead.reset();
    if (!m_details.isEmpty() || !m_loadingDetail.isEmpty() || !m_detailProblem.isEmpty()) {
        m_details.clear();
        m_loadingDetail.clear();
        m_detailProblem.clear();
        Q_EMIT detailsChanged();
    }
}

// Used when the connection is gone: clears teams and menus on top of the issues. The chosen scope
// and filter stay, in memory and in the settings.
void LinearIssueFeed::reset()
{
    resetIssues();
    if (!m_teams.isEmpty() || !m_statesByTeam.isEmpty()) {
        m_statesByTeam.clear();
        m_teams.clear();
        m_moreTeams = false;
        Q_EMIT teamsChanged();
    }
    m_menuTask.cancel();
    m_menusLoaded = false;
    m_lastMenuLoad.reset();
    if (!m_projects.isEmpty() || !m_members.isEmpty()) {
        m_projects.clear();
        m_moreProjects = false;
        m_moreMembers = false;
        m_members.clear();
        Q_EMIT menusChanged();
    }
    // The project names are gone, which may change a project scope's label.
    notifyTexts();
}

// Inline edits.

bool LinearIssueFeed::leavesView(const QString &assigneeID) const
{
    switch (m_assigneeFilter) {
    case LinearWorkAssignee::unassigned:
        return true;
    case LinearWorkAssignee::mine: {
        const std::optional<QString> &user = m_deps.workspace->userID();
        return !user || *user != assigneeID;
    }
    case LinearWorkAssignee::anyone:
        break;
    }
    return false;
}

QCoro::Task<LinearClient::WriteResult> LinearIssueFeed::sendUpdate(
    QString issueID, QJsonObject input, std::stop_token stop)
{
    // An update with no fields is refused before any request. The exception reaches the catch in
    // applyEdit(), which restores the row and shows the sentence.
    if (input.isEmpty())
        throw LinearClient::LinearError::writeRejected(u"update"_s);
    co_return co_await LinearClient::updateIssue(issueID, input, stop);
}

// Packs an edit into a function that applyEdit() calls later; nothing is sent here. Id and input
// are held by value, so they do not depend on the caller's row.
LinearIssueFeed::Mutation LinearIssueFeed::updateStep(QString issueID, QJsonObject input)
{
    return [issueID, input](std::stop_token stop) { return sendUpdate(issueID, input, stop); };
}

void LinearIssueFeed::setState(const LinearClient::IssueSummary &row, const LinearClient::WorkflowState &state)
{
    // Choosing the current state sends nothing. When the current state cannot be found among the
    // loaded ones, the edit goes ahead.
    if (const auto current = currentState(row); current && current->id == state.id)
        return;
    LinearClient::IssueSummary optimistic = row;
    optimistic.state = state.name;
    // An empty type becomes "no value", so the row does not carry an empty string as its type.
    optimistic.stateType = state.type.isEmpty() ? std::nullopt : std::optional(state.type);
    optimistic.updatedAt = now();
    applyEdit(row, optimistic, arrowed(row.identifier, state.name), false,
        updateStep(row.id, QJsonObject { { u"stateId"_s, state.id } }));
}

void LinearIssueFeed::setPriority(const LinearClient::IssueSummary &row, LinearClientLogic::Priority priority)
{
    if (LinearClientLogic::priorityFromLabel(row.priorityLabel) == priority)
        return;
    const QString label = LinearClientLogic::priorityLabel(priority);
    LinearClient::IssueSummary optimistic = row;
    optimistic.priorityLabel = label;
    optimistic.updatedAt = now();
    // The row shows the label, while Linear is sent the number behind the enum value.
    applyEdit(row, optimistic, arrowed(row.identifier + u" priority"_s, label), false,
        updateStep(row.id, QJsonObject { { u"priority"_s, int(priority) } }));
}

void LinearIssueFeed::setAssignee(const QString &userID, const QString &userName, const LinearClient::IssueSummary &row)
{
    if (row.assignee && *row.assignee == userName)
        return;
    LinearClient::IssueSummary optimistic = row;
    optimistic.assignee = userName;
    optimistic.updatedAt = now();
    applyEdit(row, optimistic, arrowed(row.identifier, userName), leavesView(userID),
        updateStep(row.id, QJsonObject { { u"assigneeId"_s, userID } }));
}

void LinearIssueFeed::setProject(const LinearClient::Project &project, const LinearClient::IssueSummary &row)
{
    if (row.projectName && *row.projectName == project.name)
        return;
    LinearClient::IssueSummary optimistic = row;
    optimistic.projectName = project.name;
    optimistic.updatedAt = now();
    const LinearWorkScope::Project *scoped = m_scope.asProject();
    // The row leaves the list only when a project scope is active and the new project has another
    // name; under a team or workspace scope it stays.
    const bool leaves = scoped && scoped->name != project.name;
    QJsonObject input;
    // A project without an id leaves the input empty, which sendUpdate() refuses, so the row comes
    // back.
    if (!project.id.isEmpty())
        input.insert(u"projectId"_s, project.id);
    applyEdit(row, optimistic, arrowed(row.identifier, project.name), leaves, updateStep(row.id, input));
}

// Shared path of the four edits: change the row locally, mark it as in flight, send the write,
// then record the success or undo the change. `leaves` removes the row instead of replacing it.
void LinearIssueFeed::applyEdit(const LinearClient::IssueSummary &row, LinearClient::IssueSummary optimistic,
    QString change, bool leaves, Mutation mutation)
{
    if (!isConnected())
        return;
    // One edit per issue at a time. A second would take the first one's unconfirmed values as its
    // `previous` and could restore them on failure.
    if (m_updating.contains(row.id))
        return;
    const auto at = std::find_if(
        m_fetched.begin(), m_fetched.end(), [&row](const LinearClient::IssueSummary &entry) { return entry.id == row.id; });
    if (at == m_fetched.end())
        return;
    // Taken from the list rather than from `row`, which may be an older copy held by the caller.
    const LinearClient::IssueSummary previous = *at;
    if (leaves)
        m_fetched.erase(at);
    else
        *at = std::move(optimistic);
    // Worked on as a copy, because publishUpdating() compares with m_updating and would see no
    // change if the set were altered in place.
    QSet<QString> updating = m_updating;
    updating.insert(row.id);
    publishUpdating(std::move(updating));
    publishProblem(std::nullopt);
    publishIssues(dockRows(m_assigneeFilter));
    ++m_pendingWork;
    QPointer<LinearIssueFeed> self(this);
    m_untracked.track(TaskHandle::start([self, row, previous, change, mutation = std::move(mutation),
                                            epoch = m_resetGeneration](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        std::optional<LinearClient::WriteResult> receipt;
        std::exception_ptr failure;
        try {
            auto step = mutation(stop);
            receipt = co_await step;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        --self->m_pendingWork;
        // After a reset the list is another scope's or connection's: nothing of this row goes back.
        const bool sameList = self->m_resetGeneration == epoch;
        // A success is recorded even after a reset, since the write has reached Linear whatever
        // the dock now shows.
        if (receipt) {
            ActionRecord record = ActionRecord::make(
                ActionRecord::Service::linear, change, row.title, ActionRecord::State::completed, self->now());
            // The link from the answer is preferred; the row's own link is the fallback.
            record.link = receipt->url ? receipt->url : row.url;
            self->ledger().add(std::move(record));
        } else {
            const QString text = linearFeedErrorText(failure);
            qCCritical(lcLinearFeed, "Issue edit failed: %s", qPrintable(text));
            if (sameList) {
                const auto back = std::find_if(self->m_fetched.begin(), self->m_fetched.end(),
                    [&row](const LinearClient::IssueSummary &entry) { return entry.id == row.id; });
                // The row is present if it was replaced in place, or if a refresh brought it back
                // meanwhile. If the edit had removed it, it is appended, and dockRows() builds the
                // shown list anew.
                if (back != self->m_fetched.end())
                    *back = previous;
                else
                    self->m_fetched.append(previous);
                self->publishIssues(self->dockRows(self->m_assigneeFilter));
            }
            // The failure is shown even when the list has changed, as long as there is a
            // connection.
            if (self->isConnected())
                self->publishProblem(text);
        }
        // After a reset the set of in-flight ids was already emptied and now belongs to the new
        // list, so it is left alone.
        if (sameList) {
            QSet<QString> updating = self->m_updating;
            updating.remove(row.id);
            self->publishUpdating(std::move(updating));
        }
    }));
}
