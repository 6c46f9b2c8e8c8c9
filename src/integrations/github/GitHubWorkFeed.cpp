/*
 * Keeps the issue and pull request rows, row details and repository list for one picked
 * repository, loading them in cancellable coroutine tasks. A refresh chooses the loader by the
 * current kind, raises the generation and hands over to runRefresh, which awaits the loader and
 * then records either the load time or the error. Results land in member fields, and the single
 * changed signal tells listeners to read them again. Nothing is fetched until setConnected or
 * updateConnection has turned the connection on. Tasks reach the feed through a QPointer and test
 * it after waiting, because the feed can be destroyed while a request is out.
 */
#include "integrations/github/GitHubWorkFeed.h"

#include "account/KeychainStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/github/GitHubClient.h"
#include "integrations/github/GitHubOAuth.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <exception>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcWorkFeed, "tamsorvell.pravel.github-work-feed")

namespace {

/// What a failed GitHub read or write says, with a plain line for a failure that carries no message.
QString workFeedErrorText(const std::exception_ptr &failure)
{
    return exceptionMessage(failure, u"GitHub returned an unexpected response."_s);
}

} // namespace

namespace GitHubWorkKinds {

// setKind stores this text and the constructor compares the stored value with the same spelling,
// so changing a literal here makes saved choices read as issues.
QString raw(GitHubWorkKind kind)
{
    return kind == GitHubWorkKind::pullRequests ? u"pullRequests"_s : u"issues"_s;
}

std::optional<GitHubWorkKind> fromRaw(const QString &text)
{
    if (text == u"issues")
        return GitHubWorkKind::issues;
    if (text == u"pullRequests")
        return GitHubWorkKind::pullRequests;
    return std::nullopt;
}

QString label(GitHubWorkKind kind, int count, bool countUnknown)
{
    const QString name = kind == GitHubWorkKind::issues ? u"Issues"_s : u"Pull requests"_s;
    if (countUnknown || count < 1)
        return name;
    return name + u"  "_s + QString::number(count);
}

QString emptyText(GitHubWorkKind kind, const QString &repository, bool isLoading)
{
    // Loading is tested first, so the text does not claim an empty list while the answer is still
    // on its way. The later lines differ because the issue list covers whatever is open, the pull
    // request list just what the user wrote or is asked to review.
    if (isLoading)
        return u"Checking "_s + repository + u"\u2026"_s;
    if (kind == GitHubWorkKind::issues)
        return u"No open issues in "_s + repository + u'.';
    return u"No pull requests in "_s + repository + u" involve you."_s;
}

} // namespace GitHubWorkKinds

// Fills missing dependencies with defaults, then restores the saved repository and kind. The
// pointers are borrowed: nothing here deletes them, so objects passed in must outlive the feed. No
// load starts here.
GitHubWorkFeed::GitHubWorkFeed(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.settings)
        m_deps.settings = &Settings::shared();
    if (!m_deps.clock)
        m_deps.clock = &systemClock();
    if (!m_deps.ledger)
        m_deps.ledger = &ActionLedger::shared();
    if (!m_deps.hasToken)
        m_deps.hasToken = [] { return KeychainStore::readString(KeychainStore::githubTokenItem).has_value(); };
    const QString stored = m_deps.settings->storedValue(SettingsKeys::workDockGitHubRepo).toString().trimmed();
    if (!stored.isEmpty() && GitHubToolLogic::parseRepoRef(stored))
        m_selection = stored;
    m_kind = m_deps.settings->storedValue(SettingsKeys::workDockGitHubKind).toString() == u"pullRequests"
        ? GitHubWorkKind::pullRequests
        : GitHubWorkKind::issues;
}

GitHubWorkFeed::~GitHubWorkFeed() = default;

GitHubWorkFeed &GitHubWorkFeed::shared()
{
    // Created on the first call and never deleted, so it is not torn down during static
    // destruction while other objects may still use it.
    static auto *feed = new GitHubWorkFeed(Dependencies {});
    return *feed;
}

QDateTime GitHubWorkFeed::now() const
{
    return m_deps.clock->wallNow();
}

bool GitHubWorkFeed::isBusy() const
{
    return m_refreshTask.isRunning() || m_repositoryTask.isRunning() || !m_loadingDetail.isEmpty()
        || !m_closing.isEmpty();
}

void GitHubWorkFeed::setConnected(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    Q_EMIT changed();
}

// Both loads are forced because data fetched under an earlier token may not match the current one.
// The signal goes out before them, so listeners learn of the connection first.
void GitHubWorkFeed::updateConnection()
{
    m_isConnected = m_deps.hasToken();
    Q_EMIT changed();
    if (m_isConnected) {
        loadRepositories(true);
        refresh(true);
    } else {
        clearConnection();
    }
}

void GitHubWorkFeed::clearConnection()
{
    resetRows();
    m_repositoryTask = TaskHandle();
    m_repositories.clear();
    m_isLoadingRepositories = false;
    m_lastRepositoryLoad.reset();
    Q_EMIT changed();
}

// Cancels the running refresh and raises the generation, so a run that still finishes after the
// cancel fails isCurrent and cannot write the old rows back.
void GitHubWorkFeed::resetRows()
{
    m_refreshTask.cancel();
    ++m_generation;
    m_issues.clear();
    m_pulls.clear();
    m_issueComments.clear();
    m_pullDetails.clear();
    m_loadingDetail.clear();
    m_detailProblem.clear();
    m_closing.clear();
    m_problem.reset();
    // A superseded run leaves this flag alone, so it has to be lowered here.
    m_isLoading = false;
    m_loads.clear();
    Q_EMIT changed();
}

void GitHubWorkFeed::loadRepositories(bool force)
{
    if (!m_isConnected)
        return;
    // A list loaded at 09:00:00 is reused at 09:14:59 (899 seconds) and reloaded from 09:15:00 on.
    // An empty list does not count as fresh, whatever its age.
    if (!force && m_lastRepositoryLoad && m_lastRepositoryLoad->secsTo(now()) < repositoriesFreshSeconds
        && !m_repositories.isEmpty())
        return;
    // Even a forced call starts no second request beside a running one.
    if (m_repositoryTask.isRunning())
        return;
    m_isLoadingRepositories = m_repositories.isEmpty();
    Q_EMIT changed();
    QPointer<GitHubWorkFeed> self(this);
    m_repositoryTask = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        std::optional<QList<GitHubRepoLogic::RepoSummary>> repos;
        std::exception_ptr failure;
        try {
            repos = co_await GitHubClient::listRepositories(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (repos) {
            self->m_repositories = std::move(*repos);
            // Stamped only on success, so a failure keeps the old list with its old time and does
            // not make it look fresh.
            self->m_lastRepositoryLoad = self->now();
        } else if (!isCancellation(failure)) {
            qCCritical(lcWorkFeed, "Repository list failed: %s", qPrintable(workFeedErrorText(failure)));
        }
        self->m_isLoadingRepositories = false;
        Q_EMIT self->changed();
    });
}

void GitHubWorkFeed::refresh(bool force)
{
    if (!m_isConnected) {
        clearConnection();
        return;
    }
    const auto repo = m_selection ? GitHubToolLogic::parseRepoRef(*m_selection) : std::nullopt;
    if (!repo) {
        resetRows();
        return;
    }
    // Freshness is kept per kind and tied to the repository: rows loaded at 10:00:00 are reused at
    // 10:01:59 (119 seconds) and fetched again at 10:02:00. This return comes before the cancel,
    // so a run already under way for the other kind goes on.
    if (const auto load = m_loads.find(m_kind); load != m_loads.end() && load->second.repository == *m_selection
        && !force && load->second.at.secsTo(now()) < rowsFreshSeconds)
        return;
    // Cancelling asks the old run to stop; the new number keeps it from publishing if it finishes
    // anyway. With run 4 active this becomes 5, and run 4 then fails isCurrent.
    m_refreshTask.cancel();
    const quint64 generation = ++m_generation;
    // Rows already on show stay during a reload, so the spinner is for an empty list only.
    const bool spinner = m_kind == GitHubWorkKind::issues ? m_issues.isEmpty() : m_pulls.isEmpty();
    const std::optional<QString> login = GitHubOAuth::storedLogin();
    ensureLogin(login);
    QPointer<GitHubWorkFeed> self(this);
    // Kind, repository and selection are copied now, because the user may switch them while the
    // task waits and the load must be recorded under what was asked.
    m_refreshTask = TaskHandle::start([self, spinner, generation, kind = m_kind, ref = *repo,
                                          login = login.value_or(QString()),
                                          selection = *m_selection](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await self->runRefresh(spinner, generation, kind, ref, login, selection, stop);
    });
}

// Looks up the account name when none is stored, without delaying the refresh that called it. That
// refresh goes on with an empty login and requests no assigned issues; once a name is found, a
// forced refresh loads the rows again.
void GitHubWorkFeed::ensureLogin(const std::optional<QString> &login)
{
    if (login)
        return;
    const auto token = KeychainStore::readString(KeychainStore::githubTokenItem);
    if (!token)
        return;
    QPointer<GitHubWorkFeed> self(this);
    m_untracked.track(TaskHandle::start([self, token = *token](std::stop_token stop) -> QCoro::Task<void> {
        const std::optional<QString> found = co_await GitHubOAuth::refreshLogin(token, stop);
        if (found && self)
            self->refresh(true);
    }));
}

// Carries one load from spinner to result. Parameters are taken by value since the coroutine can
// outlive the call that started it, and references could dangle after the first wait.
QCoro::Task<void> GitHubWorkFeed::runRefresh(bool spinner, quint64 generation, GitHubWorkKind kind,
    GitHubToolLogic::RepoRef repo, QString login, QString selection, std::stop_token stop)
{
    QPointer<GitHubWorkFeed> self(this);
    if (spinner) {
        m_isLoading = true;
        Q_EMIT changed();
    }
    std::exception_ptr failure;
    try {
        if (kind == GitHubWorkKind::issues)
            co_await loadIssues(generation, repo, login, stop);
        else
            co_await loadPulls(generation, repo, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!isCurrent(generation, stop) || (failure && isCancellation(failure))) {
        // A run cancelled while still the newest has no successor to lower the flag, so it does so
        // itself. If a newer run holds the generation, the flag is left to that one.
        if (generation == m_generation && m_isLoading) {
            m_isLoading = false;
            Q_EMIT changed();
        }
        co_return;
    }
    // A failure keeps the rows on show and leaves the load time as it was, so a first load that
    // failed does not count as fresh and the next refresh tries again.
    if (failure) {
        const QString text = workFeedErrorText(failure);
        qCCritical(lcWorkFeed, "Repository read failed: %s", qPrintable(text));
        m_problem = text;
    } else {
        m_problem.reset();
        m_loads[kind] = Load { selection, now() };
    }
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<void> GitHubWorkFeed::loadIssues(
    quint64 generation, GitHubToolLogic::RepoRef repo, QString login, std::stop_token stop)
{
    QPointer<GitHubWorkFeed> self(this);
    // Both requests start before either is awaited.
    auto allOpen = GitHubClient::listIssues(repo.owner, repo.name, std::nullopt, GitHubToolLogic::StateFilter::open, stop);
    std::optional<QCoro::Task<QList<GitHubToolLogic::IssueSummary>>> assignedTask;
    if (!login.isEmpty())
        assignedTask.emplace(
            GitHubClient::listIssues(repo.owner, repo.name, login, GitHubToolLogic::StateFilter::open, stop));
    std::exception_ptr failure;
    QList<GitHubToolLogic::IssueSummary> open;
    QList<GitHubToolLogic::IssueSummary> assigned;
    // An error is held back until both requests have been awaited, so neither is left running
    // unobserved. The first error is rethrown to runRefresh, a second one is dropped, and the rows
    // stay untouched.
    try {
        open = co_await allOpen;
    } catch (...) {
        failure = std::current_exception();
    }
    if (assignedTask) {
        try {
            assigned = co_await *assignedTask;
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!self || !isCurrent(generation, stop))
        co_return;
    m_issues = GitHubIssueLogic::ordered(GitHubIssueLogic::rows(assigned, open, login), issueLimit);
    Q_EMIT changed();
}

// Publishes twice: first the rows from the two searches, then the same rows with checks and
// reviews, so the list appears without waiting for the requests made per row.
QCoro::Task<void> GitHubWorkFeed::loadPulls(quint64 generation, GitHubToolLogic::RepoRef repo, std::stop_token stop)
{
    using GitHubToolLogic::Involvement;
    QPointer<GitHubWorkFeed> self(this);
    const auto state = GitHubToolLogic::StateFilter::open;
    auto authoredTask = GitHubClient::searchPullRequests(GitHubToolLogic::searchQuery(Involvement::authored, state, repo), stop);
    auto reviewTask
        = GitHubClient::searchPullRequests(GitHubToolLogic::searchQuery(Involvement::reviewRequested, state, repo), stop);
    std::exception_ptr failure;
    QList<GitHubToolLogic::PullRequestSummary> authored;
    QList<GitHubToolLogic::PullRequestSummary> review;
    try {
        authored = co_await authoredTask;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        review = co_await reviewTask;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!self || !isCurrent(generation, stop))
        co_return;
    m_pulls = GitHubPRFeedLogic::ordered(GitHubPRFeedLogic::rows(authored, review), pullLimit);
    Q_EMIT changed();

    // The status of each row: all details requested at once, failures dropped.
    const QList<GitHubPRFeedLogic::Row> shown = m_pulls;
    std::vector<std::pair<QString, QCoro::Task<GitHubToolLogic::PullRequestDetail>>> details;
    for (const GitHubPRFeedLogic::Row &row : shown) {
        if (const auto ref = GitHubToolLogic::parseRepoRef(row.summary.repoSlug))
            details.emplace_back(row.id(), GitHubClient::pullRequestDetail(ref->owner, ref->name, row.summary.number, stop));
    }
    QHash<QString, GitHubToolLogic::PullRequestDetail> found;
    for (auto &[id, task] : details) {
        try {
            GitHubToolLogic::PullRequestDetail detail = co_await task;
            found.insert(id, std::move(detail));
        } catch (...) {
        }
    }
    if (!self || !isCurrent(generation, stop))
        co_return;
    for (GitHubPRFeedLogic::Row &row : m_pulls) {
        if (const auto it = found.constFind(row.id()); it != found.cend()) {
            row.checks = it->checks;
            row.reviews = it->reviews;
        }
    }
    // Ordered a second time because the rows now carry checks and reviews that the first pass did
    // not have.
    m_pulls = GitHubPRFeedLogic::ordered(m_pulls, pullLimit);
    Q_EMIT changed();
}

void GitHubWorkFeed::setSelection(const QString &selection)
{
    const QString trimmed = selection.trimmed();
    const std::optional<QString> next = trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
    if (next == m_selection)
        return;
    m_selection = next;
    if (next)
        m_deps.settings->setStoredValue(SettingsKeys::workDockGitHubRepo, *next);
    else
        m_deps.settings->remove(SettingsKeys::workDockGitHubRepo);
    // The old repository's rows must go before the refresh; otherwise they would stay on show
    // under the new name and suppress its spinner.
    resetRows();
    refresh(true);
}

void GitHubWorkFeed::setKind(GitHubWorkKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_deps.settings->setStoredValue(SettingsKeys::workDockGitHubKind, GitHubWorkKinds::raw(kind));
    m_problem.reset();
    Q_EMIT changed();
    // Not forced: rows of both kinds are kept, so switching back within 120 seconds shows the
    // earlier ones without a request.
    refresh(false);
}

// Says nothing about age: rows past their fresh time still count, but a load recorded for another
// repository does not.
bool GitHubWorkFeed::hasLoaded(GitHubWorkKind kind) const
{
    const auto load = m_loads.find(kind);
    return m_selection && load != m_loads.end() && load->second.repository == *m_selection;
}

// Fetches an issue's comments once and keeps them under the row id until the rows are reset. A
// failed fetch stores a message instead, so another call retries and first removes that message.
void GitHubWorkFeed::loadIssueComments(const GitHubIssueLogic::Row &row)
{
    if (!m_isConnected || row.summary.comments < 1)
        return;
    const QString key = row.id();
    if (m_issueComments.contains(key) || m_loadingDetail.contains(key))
        return;
    const auto ref = GitHubToolLogic::parseRepoRef(row.summary.repoSlug);
    if (!ref)
        return;
    m_loadingDetail.insert(key);
    m_detailProblem.remove(key);
    Q_EMIT changed();
    QPointer<GitHubWorkFeed> self(this);
    m_untracked.track(
        TaskHandle::start([self, key, ref = *ref, number = row.summary.number](std::stop_token stop) -> QCoro::Task<void> {
            std::optional<QList<GitHubToolLogic::CommentEntry>> comments;
            std::exception_ptr failure;
            try {
                comments = co_await GitHubClient::issueComments(ref.owner, ref.name, number, stop);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (comments)
                self->m_issueComments.insert(key, *comments);
            else if (!isCancellation(failure))
                self->m_detailProblem.insert(key, workFeedErrorText(failure));
            // Removed on success, failure and cancellation alike; a key left behind would block
            // later calls and keep isBusy true.
            self->m_loadingDetail.remove(key);
            Q_EMIT self->changed();
        }));
}

void GitHubWorkFeed::loadPullDetail(const GitHubPRFeedLogic::Row &row)
{
    if (!m_isConnected)
        return;
    const QString key = row.id();
    if (m_pullDetails.contains(key) || m_loadingDetail.contains(key))
        return;
    const auto ref = GitHubToolLogic::parseRepoRef(row.summary.repoSlug);
    if (!ref)
        return;
    m_loadingDetail.insert(key);
    m_detailProblem.remove(key);
    Q_EMIT changed();
    QPointer<GitHubWorkFeed> self(this);
    m_untracked.track(
        TaskHandle::start([self, key, ref = *ref, number = row.summary.number](std::stop_token stop) -> QCoro::Task<void> {
            // The comments get their own stop source so that a failed detail can end them alone,
            // and the callback passes an outer stop on to it. The source is declared first because
            // locals are destroyed in reverse order, which keeps it alive as long as the callback
            // that refers to it.
            std::stop_source commentsStop;
            std::stop_callback linked(stop, [&commentsStop] { commentsStop.request_stop(); });
            auto detailTask = GitHubClient::pullRequestDetail(ref.owner, ref.name, number, stop);
            auto commentsTask = GitHubClient::pullRequestComments(ref.owner, ref.name, number, commentsStop.get_token());
            std::optional<Detail> loaded;
            std::exception_ptr failure;
            try {
                GitHubToolLogic::PullRequestDetail detail = co_await detailTask;
                loaded = Detail { std::move(detail), {} };
            } catch (...) {
                failure = std::current_exception();
                // Comments are not stored without the detail. Their task is still awaited below,
                // and a cancellation it throws does not replace the detail's error.
                commentsStop.request_stop();
            }
            try {
                QList<GitHubToolLogic::CommentEntry> comments = co_await commentsTask;
                if (loaded)
                    loaded->comments = std::move(comments);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (!failure && loaded)
                self->m_pullDetails.insert(key, std::move(*loaded));
            else if (failure && !isCancellation(failure))
                self->m_detailProblem.insert(key, workFeedErrorText(failure));
            self->m_loadingDetail.remove(key);
            Q_EMIT self->changed();
        }));
}

void GitHubWorkFeed::closeIssue(const GitHubIssueLogic::Row &row)
{
    if (!m_isConnected)
        return;
    const QString key = row.id();
    if (m_closing.contains(key))
        return;
    const auto ref = GitHubToolLogic::parseRepoRef(row.summary.repoSlug);
    if (!ref)
        return;
    const auto at = std::find_if(m_issues.cbegin(), m_issues.cend(), [&](const auto &shown) { return shown.id() == key; });
    if (at == m_issues.cend())
        return;
    // Copied before the erase, which invalidates the iterator; the task needs the row for the
    // ledger entry and to put it back after a failure.
    const GitHubIssueLogic::Row removed = *at;
    m_issues.erase(at);
    m_closing.insert(key);
    m_problem.reset();
    Q_EMIT changed();
    qCInfo(lcWorkFeed, "Closing %s#%lld", qPrintable(removed.summary.repoSlug), qlonglong(removed.summary.number));
    QPointer<GitHubWorkFeed> self(this);
    m_untracked.track(TaskHandle::start([self, key, ref = *ref, removed](std::stop_token stop) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await GitHubClient::setIssueState(ref.owner, ref.name, removed.summary.number, u"closed"_s, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure) {
            ActionRecord record = ActionRecord::make(ActionRecord::Service::github,
                u"Closed %1#%2"_s.arg(removed.summary.repoSlug).arg(removed.summary.number), removed.summary.title,
                ActionRecord::State::completed, self->now());
            const QUrl link(removed.summary.url);
            if (link.isValid() && !link.isRelative())
                record.link = link;
            self->m_deps.ledger->add(std::move(record));
        } else {
            const QString text = workFeedErrorText(failure);
            qCCritical(lcWorkFeed, "Issue close failed: %s", qPrintable(text));
            // A refresh may have fetched the still open issue while the close was pending, so the
            // row is put back only if it is not there already.
            const bool back = std::any_of(
                self->m_issues.cbegin(), self->m_issues.cend(), [&](const auto &shown) { return shown.id() == key; });
            if (!back) {
                self->m_issues.append(removed);
                self->m_issues = GitHubIssueLogic::ordered(self->m_issues, issueLimit);
            }
            self->m_problem = text;
        }
        self->m_closing.remove(key);
        Q_EMIT self->changed();
    }));
}
