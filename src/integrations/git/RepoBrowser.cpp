/*
 * Drives the browser through its phases and announces changes to the phase or context through
 * changed. open starts loadRepoBrowser, which shows the checkouts on disk first, starts runDetails
 * to fill in push states and digests, and adds GitHub's rows when they arrive. A task handle holds
 * one run of its kind of work, so starting another replaces it; clone, checkout and push share
 * one. A coroutine can outlive the browser, so code that resumes after a wait checks a QPointer
 * before it touches a member.
 */
#include "integrations/git/RepoBrowser.h"

#include "base/async/Clock.h"
#include "base/async/Sleep.h"
#include "base/settings/Settings.h"
#include "integrations/git/FrontmostRepository.h"
#include "integrations/git/LocalCheckouts.h"
#include "integrations/git/PushStateCache.h"

#include <QDir>
#include <QPointer>

#include <QCoroFuture>

using namespace Qt::StringLiterals;
using LocalRepoLogic::LocalRepo;

RepoDigestStore::~RepoDigestStore() = default;

// Gives an empty result without waiting, so runDetails can call its store without asking which
// kind it has.
QCoro::Task<QHash<QString, RepoDigest>> NoRepoDigests::stored(QStringList)
{
    co_return {};
}

QCoro::Task<void> NoRepoDigests::prune(QStringList)
{
    co_return;
}

QCoro::Task<void> NoRepoDigests::refresh(QList<LocalRepo>, std::function<void(QString, RepoDigest)>, std::stop_token)
{
    co_return;
}

namespace {

QList<LocalRepo> browserReposOf(const LocalRepoScanner::ScanResult &result)
{
    return result.repos;
}

QStringList browserPathsOf(const QList<LocalRepo> &repos)
{
    QStringList paths;
    for (const auto &r : repos)
        paths.append(r.path);
    return paths;
}

} // namespace

// Settings, clock and discover have defaults. github and digests have none and are dereferenced
// later, so the caller must supply both and keep them alive as long as the browser uses them.
RepoBrowser::RepoBrowser(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.settings)
        m_deps.settings = &Settings::shared();
    if (!m_deps.clock)
        m_deps.clock = &systemClock();
    if (!m_deps.discover) {
        // The lambda captures the settings pointer and not this, so the scan can run on a worker
        // thread without reaching into the browser.
        Settings *settings = m_deps.settings;
        m_deps.discover = [settings] { return LocalCheckouts::scanWithRecentRepos(*settings); };
    }
}

RepoBrowser::~RepoBrowser() = default;

void RepoBrowser::publish()
{
    Q_EMIT changed();
}

void RepoBrowser::setNotice(const QString &text)
{
    m_context.notice = text;
    publish();
}

void RepoBrowser::open(const QString &query)
{
    // Phase and context are reset before the task starts, so listeners see loading with no rows
    // left over from the last session.
    m_phase = Phase::loading;
    m_context = RepoBrowserContext {};
    publish();
    QPointer<RepoBrowser> self(this);
    m_flowTask = TaskHandle::start([self, query](std::stop_token stop) -> QCoro::Task<void> {
        // With the browser already gone, an empty task is returned, so the handle still has
        // something to run.
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->loadRepoBrowser(query, std::move(stop));
    });
}

void RepoBrowser::close()
{
    // The tasks are cancelled before the context is cleared. Work that still comes back finds the
    // stop request or the closed phase and leaves the blank context alone.
    m_flowTask = {};
    m_searchTask = {};
    m_branchTask = {};
    m_actionTask = {};
    m_detailTask = {};
    m_phase = Phase::closed;
    m_context = RepoBrowserContext {};
    publish();
}

// Loads in two steps. The disk scan alone decides between needsToken and browsing and is published
// at once; the GitHub rows follow only when there is a token, and their failure does not take the
// local rows away.
QCoro::Task<void> RepoBrowser::loadRepoBrowser(QString query, std::stop_token stop)
{
    QPointer<RepoBrowser> self(this);
    // Copied out of the member because it is used again further down, after the wait, and because
    // the worker then needs nothing from the browser.
    auto discover = m_deps.discover;
    const LocalRepoScanner::ScanResult found = co_await GitService::offMainThread(discover);
    if (!self || stop.stop_requested())
        co_return;
    RepoBrowserContext ctx;
    ctx.query = query;
    for (const LocalRepo &repo : found.repos)
        ctx.localRepos.append(LocalRepoRow { repo, std::nullopt, std::nullopt, false, false });
    ctx.unreadableRoots = found.unreadableRoots;
    ctx.viewerLogin = m_deps.github->viewerLogin();
    ctx.refilterLocal();
    const auto token = m_deps.github->token();
    const bool connected = token && !token->isEmpty();
    // A missing token ends the loading only when the disk gave nothing either: with no token and
    // one checkout the browser still opens and shows that one. An empty token counts as none. On
    // this path m_context keeps the blank value that open gave it.
    if (!connected && found.repos.isEmpty()) {
        m_phase = Phase::needsToken;
        publish();
        co_return;
    }
    ctx.isLoadingRemote = connected;
    m_context = ctx;
    m_phase = Phase::browsing;
    publish();
    // These two come after the phase is set, because markActiveLocalRepo returns at once and
    // runDetails applies nothing unless the browser is browsing.
    markActiveLocalRepo();
    refreshLocalRepoDetails(found.repos);
    if (!connected)
        co_return;

    Settings *settings = m_deps.settings;
    std::optional<std::pair<QList<RepoRow>, QHash<QString, QString>>> loaded;
    std::optional<QString> failure;
    try {
        // discover runs a second time here, on loadRepositoryRows' own worker, to map slugs to
        // folders while GitHub is being asked.
        auto task = loadRepositoryRows(*m_deps.github, [discover, settings] {
            Q_UNUSED(settings);
            return LocalCheckouts::localCheckoutsBySlug(browserReposOf(discover()));
        });
        loaded = co_await task;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self || stop.stop_requested() || !isBrowsing())
        co_return;
    // From here on m_context is changed in place and not replaced by ctx: the user may have typed
    // during the wait, and the refilter below has to use the newer query.
    m_context.isLoadingRemote = false;
    if (loaded) {
        m_context.all = loaded->first;
        m_context.localBySlug = loaded->second;
        m_context.refilterRemote(*m_deps.github);
    } else {
        m_context.remoteError = failure;
    }
    publish();
}

// Filters the rows already loaded and publishes them at once; GitHub is searched only when none of
// its loaded rows matches.
void RepoBrowser::updateQuery(const QString &text)
{
    if (!isBrowsing())
        return;
    m_context.query = text;
    m_context.notice.reset();
    m_context.refilterRemote(*m_deps.github);
    m_context.refilterLocal();
    // An expanded row that the new text filters out is collapsed. Branches still on their way for
    // it are then dropped, because toggleRepoExpansion compares the slug again when they arrive.
    if (m_context.expandedSlug) {
        const bool stillVisible = std::any_of(m_context.visible.cbegin(), m_context.visible.cend(),
            [&](const RepoRow &r) { return r.key() == *m_context.expandedSlug; });
        if (!stillVisible) {
            m_context.expandedSlug.reset();
            m_context.branches.clear();
        }
    }
    publish();
    // Cancels the search for the older text, even when the new text starts none.
    m_searchTask = {};
    // Outer spaces do not count: "qt" without a visible row starts a search, while " q " trims to
    // one character and does not.
    if (text.trimmed().size() >= 2 && m_context.visible.isEmpty()) {
        QPointer<RepoBrowser> self(this);
        m_searchTask = TaskHandle::start([self, text](std::stop_token stop) -> QCoro::Task<void> {
            if (!self)
                return []() -> QCoro::Task<void> { co_return; }();
            return self->searchRemoteRepositories(text, std::move(stop));
        });
    }
}

QCoro::Task<void> RepoBrowser::searchRemoteRepositories(QString query, std::stop_token stop)
{
    QPointer<RepoBrowser> self(this);
    co_await sleep(kSearchDebounce, stop, *m_deps.clock); // a cancelled sleep ends the task here
    // The text is compared as well as the stop token, since a result is only of use to the query
    // that asked for it.
    if (!self || stop.stop_requested() || !isBrowsing() || m_context.query != query)
        co_return;
    m_context.isSearchingRemote = true;
    publish();
    QList<RepoSummary> found;
    try {
        auto task = m_deps.github->searchRepositories(query);
        found = co_await task;
    } catch (const std::exception &) {
        found.clear(); // a failed search is a search that found nothing
    }
    if (!self || !isBrowsing() || m_context.query != query)
        co_return;
    m_context.isSearchingRemote = false;
    // New rows go into all and not straight into visible, so refilterRemote ranks them with the
    // rest and later queries can match them too. The check also sees rows appended earlier in this
    // loop, so a repository found twice is added once.
    for (const RepoSummary &repo : std::as_const(found)) {
        const bool known = std::any_of(
            m_context.all.cbegin(), m_context.all.cend(), [&](const RepoRow &r) { return r.key() == repo.slug(); });
        if (known)
            continue;
        // localBySlug is looked up in lower case, the form in which linkLocalCheckout writes its
        // keys.
        const auto it = m_context.localBySlug.constFind(repo.slug().toLower());
        m_context.all.append(RepoRow { repo, it == m_context.localBySlug.cend() ? std::nullopt : std::optional(*it) });
    }
    m_context.refilterRemote(*m_deps.github);
    publish();
}

void RepoBrowser::markActiveLocalRepo()
{
    if (!isBrowsing())
        return;
    const auto last = FrontmostRepository::lastUsed(*m_deps.settings, std::nullopt);
    // cleanPath drops a trailing slash, so "/src/app/" is compared as "/src/app". Without a last
    // used repository the string is empty and the loop below clears the mark on every row.
    const QString active = last ? QDir::cleanPath(*last) : QString();
    for (LocalRepoRow &row : m_context.localRepos)
        row.isActive = !active.isEmpty() && row.repo.path == active;
    // localVisible holds copies of the rows, so it must be rebuilt before the new mark can show.
    m_context.refilterLocal();
    publish();
}

void RepoBrowser::refreshLocalRepoDetails(QList<LocalRepo> repos)
{
    QPointer<RepoBrowser> self(this);
    m_detailTask = TaskHandle::start([self, repos](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runDetails(repos, std::move(stop));
    });
}

// Fills in the rows in stages, the quick ones first: cached push states in one batch, live ones
// one checkout at a time, stored digests, then refreshed digests. The two prune steps cut both
// stores down to the checkouts of this scan.
QCoro::Task<void> RepoBrowser::runDetails(QList<LocalRepo> repos, std::stop_token stop)
{
    QPointer<RepoBrowser> self(this);
    Settings *settings = m_deps.settings;
    // The order set here is the one in which the live lookups below visit the checkouts and in
    // which the digest store receives them.
    LocalRepoLogic::sortByActivity(repos);
    auto lookup = [settings, repos] {
        QHash<QString, GitService::PushState> cached;
        for (const LocalRepo &r : repos) {
            if (auto state = PushStateCache::cachedState(*settings, r.path))
                cached.insert(r.path, *state);
        }
        return cached;
    };
    const QHash<QString, GitService::PushState> cached = co_await GitService::offMainThread(lookup);
    if (!self)
        co_return;
    if (!cached.isEmpty() && isBrowsing()) {
        for (auto it = cached.cbegin(); it != cached.cend(); ++it)
            m_context.updateLocalRows(it.key(), [&](LocalRepoRow &row) { row.pushState = it.value(); });
        publish();
    }
    for (const LocalRepo &repo : std::as_const(repos)) {
        // A cached state has already passed the fingerprint comparison, so git is not asked for
        // this checkout.
        if (cached.contains(repo.path))
            continue;
        if (stop.stop_requested())
            co_return;
        const QString path = repo.path;
        auto live = [settings, path] {
            // The fingerprint is taken before git is asked. If HEAD moves during pushState, the
            // entry is stored under the older stamp and the next lookup misses. Taken afterwards,
            // an old state could be filed under the new stamp and go on being reused.
            const QString fingerprint = PushStateCache::fingerprint(path);
            const GitService::PushState state = GitService::pushState(path, false);
            PushStateCache::store(*settings, state, fingerprint, path);
            return state;
        };
        const GitService::PushState state = co_await GitService::offMainThread(live);
        if (!self || !isBrowsing())
            co_return;
        m_context.updateLocalRows(path, [&](LocalRepoRow &row) { row.pushState = state; });
        publish();
    }
    const QStringList paths = browserPathsOf(repos);
    // Runs after the loop, so the entries the live lookups have just stored are held to the size
    // limit too.
    auto prune = [settings, paths] { PushStateCache::prune(*settings, paths); };
    co_await GitService::offMainThread(prune);
    if (!self)
        co_return;
    auto applying = applyCachedDigests(repos);
    co_await applying;
    if (!self)
        co_return;
    auto pruning = m_deps.digests->prune(paths);
    co_await pruning;
    if (!self || stop.stop_requested())
        co_return;
    auto refreshing = m_deps.digests->refresh(
        repos,
        [self](QString path, RepoDigest digest) {
            // This is called while refresh is still running, so a digest reaches its row without
            // waiting for the others. The browser may have been destroyed in between.
            if (self)
                self->applyRepoDigest(path, digest);
        },
        stop);
    co_await refreshing;
}

QCoro::Task<void> RepoBrowser::applyCachedDigests(QList<LocalRepo> repos)
{
    QPointer<RepoBrowser> self(this);
    auto reading = m_deps.digests->stored(browserPathsOf(repos));
    const QHash<QString, RepoDigest> stored = co_await reading;
    if (!self || stored.isEmpty() || !isBrowsing())
        co_return;
    // All stored digests are put in place before the single publish, so listeners redraw once and
    // not once per checkout.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        m_context.updateLocalRows(it.key(), [&](LocalRepoRow &row) { row.digest = it.value(); });
    publish();
}

void RepoBrowser::applyRepoDigest(const QString &path, const RepoDigest &digest)
{
    if (!isBrowsing())
        return;
    m_context.updateLocalRows(path, [&](LocalRepoRow &row) { row.digest = digest; });
    publish();
}

void RepoBrowser::rescanLocalRepos()
{
    // isScanningDisk keeps a second request from starting while a scan runs. runRescan clears it
    // together with showing the new rows.
    if (!isBrowsing() || m_context.isScanningDisk)
        return;
    m_context.isScanningDisk = true;
    m_context.notice.reset();
    publish();
    QPointer<RepoBrowser> self(this);
    m_flowTask = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runRescan(std::move(stop));
    });
}

QCoro::Task<void> RepoBrowser::runRescan(std::stop_token stop)
{
    QPointer<RepoBrowser> self(this);
    auto discover = m_deps.discover;
    const LocalRepoScanner::ScanResult found = co_await GitService::offMainThread(discover);
    if (!self || stop.stop_requested() || !isBrowsing())
        co_return;
    // The scan gives bare repositories, so what the old rows knew is carried over by path. Digest,
    // push state and active mark then stay on screen until the calls at the end bring them up to
    // date. A checkout the scan no longer finds drops out with its row.
    QHash<QString, LocalRepoRow> old;
    for (const LocalRepoRow &row : std::as_const(m_context.localRepos))
        old.insert(row.repo.path, row);
    QList<LocalRepoRow> rows;
    for (const LocalRepo &repo : found.repos) {
        LocalRepoRow row { repo, std::nullopt, std::nullopt, false, false };
        if (const auto it = old.constFind(repo.path); it != old.cend()) {
            row.digest = it->digest;
            row.pushState = it->pushState;
            row.isActive = it->isActive;
        }
        rows.append(row);
    }
    m_context.localRepos = rows;
    m_context.unreadableRoots = found.unreadableRoots;
    m_context.isScanningDisk = false;
    m_context.refilterLocal();
    publish();
    markActiveLocalRepo();
    refreshLocalRepoDetails(found.repos);
}

void RepoBrowser::toggleRepoExpansion(const RepoRow &row)
{
    if (!isBrowsing())
        return;
    const QString slug = row.key();
    // Toggling the expanded row closes it. Any other row takes its place, since there is room for
    // just one expanded slug.
    if (m_context.expandedSlug == slug) {
        m_context.expandedSlug.reset();
        m_context.branches.clear();
        publish();
        return;
    }
    m_context.expandedSlug = slug;
    m_context.branches.clear();
    m_context.isLoadingBranches = true;
    m_context.notice.reset();
    publish();
    QPointer<RepoBrowser> self(this);
    // The task gets copies, because row is a reference that may not outlive the first wait.
    const RepoSummary repo = row.repo;
    m_branchTask = TaskHandle::start([self, repo, slug](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        QList<BranchSummary> branches;
        try {
            auto task = self->m_deps.github->listBranches(repo.owner, repo.name, repo.defaultBranch);
            branches = co_await task;
        } catch (const std::exception &) {
            branches.clear(); // no message: the list stays empty
        }
        // The slug is compared so that a slow answer is not shown under another row the user has
        // expanded since.
        if (!self || stop.stop_requested() || !self->isBrowsing() || self->m_context.expandedSlug != slug)
            co_return;
        self->m_context.branches = branches;
        self->m_context.isLoadingBranches = false;
        self->publish();
    });
}

// Does the whole clone on a worker thread with copied arguments. A GitError becomes an empty
// folder plus its message, so the caller shows the message either way and needs no handler for it.
QCoro::Task<std::pair<std::optional<QString>, QString>> RepoBrowser::cloneRepository(
    RepoSummary repo, std::optional<QString> token)
{
    Settings *settings = m_deps.settings;
    auto work = [settings, repo, token]() -> std::pair<std::optional<QString>, QString> {
        // The chosen name depends on the clone folders that already exist, so it is picked in the
        // worker, just before the clone that uses it.
        const auto folderName
            = LocalCheckouts::cloneFolderName(repo.name, LocalCheckouts::existingCloneFolderNames(*settings));
        if (!folderName)
            return { std::nullopt, u"Couldn't pick a folder name for "_s + repo.name + u"."_s };
        const QString destination = LocalRepoLogic::cloneDirectory(*settings) + u'/' + *folderName;
        try {
            const QString folder = GitService::clone(repo.owner, repo.name, destination, token);
            // A GitError from the clone skips this line, so a failed clone is not remembered as a
            // checkout.
            LocalCheckouts::rememberLocalCheckout(*settings, repo.slug(), folder);
            return { folder, u"Cloned to "_s + RepoBrowserText::abbreviatedHomePath(folder) };
        } catch (const GitService::GitError &e) {
            return { std::nullopt, e.message() };
        }
    };
    co_return co_await GitService::offMainThread(work);
}

void RepoBrowser::cloneFromBrowser(const RepoSummary &repo)
{
    // cloningSlug doubles as the guard: while it is set, a clone of any repository is refused, not
    // only of the same one.
    if (!isBrowsing() || m_context.cloningSlug)
        return;
    m_context.cloningSlug = repo.slug();
    m_context.notice.reset();
    publish();
    // The token is read before the task starts and passed on by value, so the worker does not
    // touch github.
    const auto token = m_deps.github->token();
    QPointer<RepoBrowser> self(this);
    m_actionTask = TaskHandle::start([self, repo, token](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto task = self->cloneRepository(repo, token);
        const auto [folder, message] = co_await task;
        if (!self || stop.stop_requested() || !self->isBrowsing())
            co_return;
        self->m_context.cloningSlug.reset();
        self->m_context.notice = message;
        // Gives the row its local path in place, which is what checkoutBranch requires, so no
        // rescan is needed first.
        if (folder)
            self->m_context.linkLocalCheckout(repo.slug(), *folder);
        self->publish();
    });
}

void RepoBrowser::checkoutBranch(const QString &branch, const RepoRow &row)
{
    if (!row.localPath || !isBrowsing())
        return;
    m_context.notice.reset();
    publish();
    const QString folder = *row.localPath;
    const QString name = row.repo.name;
    QPointer<RepoBrowser> self(this);
    m_actionTask = TaskHandle::start([self, folder, name, branch](std::stop_token stop) -> QCoro::Task<void> {
        auto work = [folder, name, branch]() -> QString {
            try {
                // The check sits in the same worker call as the checkout and comes before it. With
                // uncommitted changes nothing is fetched or switched, and the user gets only the
                // message.
                if (GitService::statusLines(folder).hasChanges)
                    return name + u" has uncommitted changes \u2014 commit or stash them before switching branch."_s;
                GitService::fetchAndCheckout(branch, folder);
                return u"Checked out "_s + branch + u" in "_s + name + u"."_s;
            } catch (const GitService::GitError &e) {
                return e.message();
            }
        };
        const QString message = co_await GitService::offMainThread(work);
        if (!self || stop.stop_requested() || !self->isBrowsing())
            co_return;
        self->m_context.notice = message;
        self->publish();
    });
}

void RepoBrowser::pushLocalRepo(const LocalRepoRow &row)
{
    if (!isBrowsing() || row.isPushing)
        return;
    const QString path = row.repo.path;
    // Marked and published before the work begins, so the row shows the push at once and a further
    // call with the updated row is refused.
    m_context.updateLocalRows(path, [](LocalRepoRow &r) { r.isPushing = true; });
    m_context.notice.reset();
    publish();
    const auto token = m_deps.github->token();
    const auto origin = row.repo.originRemote();
    // The name is only for the message: the repository name from origin if there is one, else the
    // folder's.
    const QString name = origin && origin->repoName ? *origin->repoName : row.repo.folderName();
    Settings *settings = m_deps.settings;
    QPointer<RepoBrowser> self(this);
    m_actionTask = TaskHandle::start([self, path, token, name, settings](std::stop_token stop) -> QCoro::Task<void> {
        auto work = [path, token, name, settings]() -> std::pair<GitService::PushState, QString> {
            try {
                const GitService::PushState state = GitService::pushCurrentBranch(path, token);
                // A push does not write to the HEAD log, so the old entry would still match its
                // fingerprint and bring back the old ahead count. Storing the new state overwrites
                // it.
                PushStateCache::store(*settings, state, PushStateCache::fingerprint(path), path);
                return { state, RepoBrowserText::pushSummaryText(name, state) };
            } catch (const GitService::GitError &e) {
                // After a failed push the state is read afresh, so the row shows where the branch
                // stands now beside the error text.
                return { GitService::pushState(path, true), e.message() };
            }
        };
        const auto [state, message] = co_await GitService::offMainThread(work);
        if (!self || stop.stop_requested() || !self->isBrowsing())
            co_return;
        // Success and failure both come through here, so the pushing mark is cleared in either
        // case.
        self->m_context.updateLocalRows(path, [&](LocalRepoRow &r) {
            r.isPushing = false;
            r.pushState = state;
        });
        self->m_context.notice = message;
        self->publish();
    });
}
