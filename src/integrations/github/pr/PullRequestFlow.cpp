/*
 * Runs the "/pr" flow as a chain of coroutine steps: find a folder, read the repository, draft
 * with a model, let the user edit, publish, then show a link or a failure. The whole state is one
 * value, replaced through setFlow, and a single task slot holds the running step, so starting a
 * step cancels the one before it. Steps hold the flow through a guarded pointer and ask gone after
 * a wait before they go on. Git work runs on worker threads, while GitHub and model calls are
 * awaited. Publishing needs the context of a review state, or of a failed state that kept one for
 * a retry.
 */
#include "integrations/github/pr/PullRequestFlow.h"

#include "account/KeychainStore.h"
#include "account/PrivacyRedactor.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "conversation/ReviewFlows.h"
#include "integrations/git/FrontmostRepository.h"
#include "integrations/git/GitService.h"
#include "integrations/git/LocalCheckouts.h"
#include "integrations/git/RepoBrowser.h"
#include "integrations/github/GitHubClient.h"
#include "integrations/github/GitHubClientLink.h"
#include "integrations/github/GitHubError.h"
#include "integrations/github/pr/PRDrafter.h"
#include "integrations/github/pr/PullRequestSheet.h"
#include "integrations/github/pr/RepoBrowserSheetLogic.h"
#include "models/ChatEntry.h"
#include "models/ModelRouting.h"

#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace {

/// GitService::offMainThread with the worker's exception carried back as it was thrown (the thread pool
/// would otherwise hand back an anonymous one).
template <typename F> auto offMain(F work) -> QCoro::Task<decltype(work())>
{
    using R = decltype(work());
    // One half of the pair is filled: a value with a null pointer, or no value with the exception.
    // The pointer must therefore be tested before the value is taken out.
    auto guarded = [work]() -> std::pair<std::optional<R>, std::exception_ptr> {
        try {
            return { work(), nullptr };
        } catch (...) {
            return { std::nullopt, std::current_exception() };
        }
    };
    auto result = co_await GitService::offMainThread(guarded);
    if (result.second)
        std::rethrow_exception(result.second);
    co_return std::move(*result.first);
}

// True when a step must end because the flow was destroyed or its task cancelled. After a false
// result the caller may use self, but only until its next co_await; after that the question has to
// be asked again.
bool gone(const QPointer<PullRequestFlow> &self, const std::stop_token &stop)
{
    return !self || stop.stop_requested();
}

// The time is passed in because a GitHub error's text can depend on it; another exception just
// gives its what() read as UTF-8.
QString describeFailure(const std::exception &error, const QDateTime &now)
{
    if (const auto *github = dynamic_cast<const GitHubError *>(&error))
        return github->description(now);
    return QString::fromUtf8(error.what());
}

// Needs a validation error whose message holds both phrases, in upper or lower case. "A pull
// request already exists for x" matches, while a validation error about the title does not and
// stays a failure.
bool isAlreadyExists(const GitHubError &error)
{
    const QString message = error.message();
    return error.kind() == GitHubError::Kind::validation
        && message.contains(u"pull request"_s, Qt::CaseInsensitive)
        && message.contains(u"already exists"_s, Qt::CaseInsensitive);
}

/// The address of a commit's page on the GitHub web host.
QUrl commitPage(const QString &owner, const QString &name, const QString &sha)
{
    QUrl url = Endpoints::shared().githubWeb;
    QString base = url.path();
    // Trailing slashes are removed so that the join below adds exactly one: a web path of "/" and
    // an empty one both give "/owner/name/commit/sha".
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + u'/' + owner + u'/' + name + u"/commit/"_s + sha);
    return url;
}

std::optional<QUrl> webAddress(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return std::nullopt;
    return url;
}

/// The pull request that already exists for the branch, in place of GitHub's refusal to open another.
QCoro::Task<QUrl> existingPullRequestPage(PRContext context, GitHubError refusal)
{
    const QList<QJsonObject> pulls
        = co_await GitHubClient::findOpenPulls(context.owner, context.name, context.draft.branch);
    // With no open pull request, or no address text on the first one, GitHub's own refusal is the
    // best explanation and is thrown on. An address that is there but unusable is reported as a
    // malformed response instead.
    if (pulls.isEmpty() || !pulls.front().value(u"html_url"_s).isString())
        throw refusal;
    const std::optional<QUrl> page = webAddress(pulls.front().value(u"html_url"_s));
    if (!page)
        throw GitHubError::malformedResponse();
    co_return *page;
}

// Creates the pull request against the default branch GitHub reports, or the context's base when
// it reports none. If one is already open for the branch, its page is returned instead, so
// publishing the same branch again still ends with a link.
QCoro::Task<QUrl> openPullRequest(PRContext context)
{
    const std::optional<QString> reported = co_await GitHubClient::defaultBranch(context.owner, context.name);
    const QString base = reported.value_or(context.baseBranch);
    const QJsonObject object { { u"title"_s, context.draft.title }, { u"head"_s, context.draft.branch },
        { u"base"_s, base }, { u"body"_s, context.draft.body } };
    // A co_await is not allowed inside a catch handler, so the refusal is copied out and the
    // lookup waits until the handler has ended.
    std::optional<GitHubError> refusal;
    try {
        const QString path = GitHubClient::repoPath(context.owner, context.name, u"/pulls"_s);
        const QUrl page = co_await GitHubClient::createItem(path, object);
        co_return page;
    } catch (const GitHubError &error) {
        if (!isAlreadyExists(error))
            throw;
        refusal = error;
    }
    const QUrl page = co_await existingPullRequestPage(context, *refusal);
    co_return page;
}

// Gives "HEAD" for a detached checkout and an empty string when git fails. Neither names a branch
// one could return to, and runPublish rules out both.
QString currentBranchOf(const QString &repo)
{
    try {
        return GitService::run({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo).stdoutText.trimmed();
    } catch (const GitService::GitError &) {
        return {};
    }
}

// What the push worker brings back: a result or an error. The branch in after is read only on
// failure, where a difference from before shows that the attempt left the checkout elsewhere.
struct PushAttempt {
    QString before;
    QString after;
    std::optional<GitService::BranchPushResult> result;
    std::exception_ptr error;
};

} // namespace

PullRequestFlow::PullRequestFlow(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    m_sheet = new PullRequestSheet(*this, {}, this);
}

PullRequestFlow::~PullRequestFlow() = default;

// Reuses the flow that is a direct child of flows, or makes one with empty dependencies that flows
// then owns. A flow with real dependencies must therefore be parented there before the first call.
PullRequestFlow &PullRequestFlow::of(ReviewFlows &flows)
{
    if (auto *existing = flows.findChild<PullRequestFlow *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new PullRequestFlow({}, &flows);
}

// An empty token counts as none, so callers need only test for presence. An injected source
// replaces the keychain entirely, even when it has nothing to give.
std::optional<QString> PullRequestFlow::storedToken() const
{
    std::optional<QString> token
        = m_deps.token ? m_deps.token() : KeychainStore::readString(QString(KeychainStore::githubTokenItem));
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

// Ledger stamps, GitHub error texts and the seconds given to branchName all take their time from
// here, so one injected clock governs them together.
QDateTime PullRequestFlow::now() const
{
    return m_deps.now ? m_deps.now() : QDateTime::currentDateTimeUtc();
}

// The new state is in place before the signal goes out, so a listener that reads it back sees the
// new value. The signal is sent on each call, even when nothing differs.
void PullRequestFlow::setFlow(std::optional<PRFlowState> state)
{
    m_prFlow = std::move(state);
    Q_EMIT prFlowChanged();
}

// Cancels the running step before the new one takes its slot, so a late answer from the old one
// stops at its gone test and cannot overwrite newer state. The body gets a guarded pointer because
// the flow may be destroyed while the step is suspended.
void PullRequestFlow::startStep(std::function<QCoro::Task<void>(QPointer<PullRequestFlow>, std::stop_token)> body)
{
    m_prFlowTask.cancel();
    QPointer<PullRequestFlow> self(this);
    m_prFlowTask = TaskHandle::start(
        [self, body = std::move(body)](std::stop_token stop) { return body(self, std::move(stop)); });
}

// ---- Starting ----

void PullRequestFlow::startPullRequestCommand(const QString &description)
{
    // Kept as typed and redacted only when the prompt is built. It is stored before the token
    // test, so a later start, for example from the repository picker, still drafts from it.
    m_pendingPRDescription = description;
    if (!storedToken()) {
        // A step left running could finish later and replace the request for a token with its own
        // state.
        m_prFlowTask.cancel();
        setFlow(PRFlowState::needsToken());
        return;
    }
    setFlow(PRFlowState::preparing());
    // The target app is read now, in the caller, and handed on by value, because the lookup itself
    // runs on a worker thread.
    std::optional<qint32> pid;
    std::optional<QString> app;
    if (m_deps.lastTargetApp) {
        if (const auto target = m_deps.lastTargetApp()) {
            pid = target->first;
            app = target->second;
        }
    }
    startStep([pid, app](QPointer<PullRequestFlow> self, std::stop_token stop) {
        return runPullRequestStart(std::move(self), pid, app, std::move(stop));
    });
}

// Starts with a known folder and leaves the pending description alone, so changing the repository
// keeps what the user asked for.
void PullRequestFlow::startPullRequestFlow(const QString &repoPath)
{
    if (m_deps.settings)
        FrontmostRepository::remember(*m_deps.settings, repoPath, std::nullopt);
    setFlow(PRFlowState::preparing());
    startStep([repoPath](QPointer<PullRequestFlow> self, std::stop_token stop) {
        return preparePullRequest(std::move(self), repoPath, std::move(stop));
    });
}

QCoro::Task<void> PullRequestFlow::runPullRequestStart(
    QPointer<PullRequestFlow> self, std::optional<qint32> pid, std::optional<QString> app, std::stop_token stop)
{
    // The resolver and the settings pointer are taken out first, so the worker thread does not
    // reach through self. Without a resolver the last used folder is the answer, and without
    // settings there is none.
    auto resolve = self->m_deps.resolveRepository;
    Settings *settings = self->m_deps.settings;
    auto find = [resolve, settings, pid, app] {
        if (resolve)
            return resolve(pid, app);
        return settings ? FrontmostRepository::lastUsed(*settings, app) : std::optional<QString>();
    };
    const std::optional<QString> folder = co_await GitService::offMainThread(find);
    if (gone(self, stop))
        co_return;
    if (!folder) {
        self->setFlow(PRFlowState::noRepo(PRFlowText::noRepoMessage()));
        co_return;
    }
    // The same stop token is passed on, so cancelling the task also reaches this nested step.
    co_await preparePullRequest(self, *folder, stop);
}

// Collects what a draft needs from the checkout; runs on a worker thread and touches no flow
// state. Uncommitted changes come first and are described by the working tree's diff. A clean tree
// is described by its commits beyond the base, and without any of those the repository is returned
// with no changes listed.
PullRequestFlow::PreparedRepo PullRequestFlow::prepareRepository(const QString &path)
{
    using namespace GitService;
    const std::optional<QString> root = repositoryRoot(path);
    if (!root)
        throw GitError::notARepository();
    PreparedRepo repo;
    repo.root = *root;
    const GitHubOrigin origin = gitHubOrigin(*root);
    repo.owner = origin.owner;
    repo.name = origin.name;
    repo.base = defaultBranch(*root);
    const StatusLines status = statusLines(*root);
    repo.hasChanges = status.hasChanges;
    try {
        repo.currentBranch = run({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, *root).stdoutText.trimmed();
    } catch (const GitError &) {
        // Git prints the same word for a detached checkout, so both cases are later handled alike:
        // no lookup of an open pull request and no reuse of the branch name.
        repo.currentBranch = u"HEAD"_s;
    }
    if (status.hasChanges) {
        repo.changed = status.lines;
        repo.diff = workingTreeDiff(*root);
        repo.canOpenPR = true;
        // A direct push is offered only while the base branch is checked out: with base "main", a
        // checkout on "main" may push, one on "fix" may not.
        repo.canPushToBase = repo.currentBranch == repo.base;
        return repo;
    }
    const std::optional<QString> ref = baseRef(repo.base, *root);
    // One commit ahead of the base is enough. A clean branch with two commits gives a count of 2
    // and is compared with the base; a count of 0 skips the block.
    if (ref && commitCount(*ref, u"HEAD"_s, *root) >= 1) {
        repo.changed = changedFiles(*ref, *root);
        try {
            repo.diff = diff(*ref, *root);
        } catch (const GitError &) {
            // An unreadable diff does not stop the flow; the draft then has to rely on the list of
            // changed files.
            repo.diff.clear();
        }
        repo.canOpenPR = true;
        repo.canPushToBase = repo.currentBranch == repo.base;
    }
    return repo;
}

// Reads the repository, waits for the screen, looks for an open pull request, asks the model, and
// ends in the review or the failed state. Each wait is followed by a gone test, because the user
// may dismiss or restart the flow meanwhile.
QCoro::Task<void> PullRequestFlow::preparePullRequest(QPointer<PullRequestFlow> self, QString path, std::stop_token stop)
{
    if (!self)
        co_return;
    std::optional<PreparedRepo> prepared;
    QString failure;
    try {
        auto read = [path] { return prepareRepository(path); };
        prepared = co_await offMain(read);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (gone(self, stop))
        co_return;
    if (!prepared) {
        self->setFlow(PRFlowState::failed(failure, std::nullopt));
        co_return;
    }
    std::optional<ScreenRead> screen;
    if (self->m_deps.awaitScreen) {
        // Copied into a local so that the callable stays alive even if the flow is destroyed
        // during the wait.
        auto awaitScreen = self->m_deps.awaitScreen;
        screen = co_await awaitScreen(stop);
        if (gone(self, stop))
            co_return;
    }

    const PreparedRepo repo = *prepared;
    const QString current = repo.currentBranch.trimmed();
    std::optional<ExistingPR> open;
    // Only a real branch other than the base is looked up; an empty name and "HEAD" stand for no
    // branch at all.
    if (repo.canOpenPR && !current.isEmpty() && current != u"HEAD"_s && current != repo.base.trimmed()) {
        // The lookup is a convenience: when it fails, drafting goes on as if for a new pull
        // request.
        try {
            open = co_await GitHubClient::openPullRequestForBranch(repo.owner, repo.name, current);
        } catch (...) {
            open.reset(); // counts as none
        }
        if (gone(self, stop))
            co_return;
    }
    // An open pull request wins over a new one, and an issue is what remains when there is nothing
    // to propose. A direct push is not chosen here; it comes in only through publishPullRequest.
    const PRMode mode = open ? PRMode::updatePullRequest(*open)
        : repo.canOpenPR     ? PRMode::pullRequest()
                             : PRMode::issue();
    // True when the work is already committed on a branch of its own. A clean tree on "fix/login"
    // keeps that name, while uncommitted changes there lead to a new name made from the draft.
    const bool reuseCurrentBranch
        = !repo.hasChanges && repo.canOpenPR && repo.currentBranch != repo.base && repo.currentBranch != u"HEAD"_s;
    // The redacted text goes to both the prompt and the parser below, so the words as typed reach
    // neither.
    const QString description = PrivacyRedactor::redact(self->m_pendingPRDescription);
    const QString prompt = PRDrafter::prompt(description, mode, repo.changed, repo.diff,
        screen ? std::optional<QString>(screen->text) : std::nullopt);

    QString answer;
    std::optional<QString> modelFailure;
    try {
        if (self->m_deps.complete) {
            // The callable is copied for the same reason as the screen reader above: it must
            // outlive a flow destroyed during the call.
            auto complete = self->m_deps.complete;
            answer = co_await complete(prompt);
        } else {
            const std::optional<AIModel> model = defaultModel();
            answer = co_await completeInBackground(prompt, model);
        }
    } catch (const std::exception &error) {
        modelFailure = QString::fromUtf8(error.what());
    }
    if (gone(self, stop))
        co_return;
    if (modelFailure) {
        // No context goes with this failure, since there is no draft yet that publishPullRequest
        // could send.
        self->setFlow(PRFlowState::failed(*modelFailure, std::nullopt));
        co_return;
    }
    PRDraft draft = PRDrafter::parse(answer, description, mode, repo.changed, repo.diff);
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest:
        // This holds a value here, because the update mode is chosen only when a pull request was
        // found.
        draft.branch = open->branch;
        break;
    case PRMode::Kind::pullRequest:
        // The user's own branch is published as it is, never renamed into a new one.
        draft.branch = reuseCurrentBranch
            ? repo.currentBranch
            : GitService::branchName(draft.branch.isEmpty() ? draft.title : draft.branch,
                  self->now().toSecsSinceEpoch());
        break;
    default:
        draft.branch.clear();
        break;
    }
    PRContext context;
    context.repoPath = QUrl::fromLocalFile(repo.root);
    context.owner = repo.owner;
    context.name = repo.name;
    context.baseBranch = repo.base;
    context.currentBranch = repo.currentBranch;
    context.mode = mode;
    context.canOpenPR = repo.canOpenPR;
    context.canPushToBase = repo.canPushToBase;
    context.changedFiles = repo.changed;
    context.diff = repo.diff;
    context.detectedSecrets = screen ? screen->detectedSecrets : QStringList {};
    context.draft = draft;
    self->setFlow(PRFlowState::review(std::move(context)));
}

// ---- The repository picker ----

void PullRequestFlow::choosePullRequestRepository()
{
    // The folder of the current context is carried into the picker so that cancelling can go back
    // to it; without one, cancelling ends the flow.
    std::optional<QString> returningTo;
    if (m_prFlow) {
        if (const auto context = m_prFlow->context())
            returningTo = context->repoPath.toLocalFile();
    }
    if (!storedToken()) {
        m_prFlowTask.cancel();
        setFlow(PRFlowState::needsToken());
        return;
    }
    PRRepoPicker picker;
    picker.returningTo = returningTo;
    // The picker appears at once, empty and loading; loadRepoPickerRows fills it in when the rows
    // arrive.
    picker.isLoading = true;
    setFlow(PRFlowState::choosingRepo(std::move(picker)));
    startStep([](QPointer<PullRequestFlow> self, std::stop_token stop) {
        return loadRepoPickerRows(std::move(self), std::move(stop));
    });
}

QCoro::Task<void> PullRequestFlow::loadRepoPickerRows(QPointer<PullRequestFlow> self, std::stop_token stop)
{
    auto load = self->m_deps.loadRemoteRows;
    std::optional<RemoteRows> rows;
    QString failure;
    try {
        // Having no loader is treated like a missing token, so it reaches the picker through the
        // same error path as a failed request.
        if (!load)
            throw GitHubError::missingToken();
        rows = co_await load();
    } catch (const std::exception &error) {
        // The flow may be gone by the time the error arrives, so the clock is asked only if self
        // still exists; otherwise the text stays empty and the next test ends the step.
        failure = self ? describeFailure(error, self->now()) : QString();
    }
    // A live flow is not enough: unless the picker is still showing, these rows would replace a
    // later state.
    if (gone(self, stop) || !self->m_prFlow || self->m_prFlow->kind != PRFlowState::Kind::choosingRepo)
        co_return;
    // Taken from the current state rather than from before the wait, because the user may have
    // typed a query meanwhile and an older copy would lose it.
    PRRepoPicker picker = self->m_prFlow->picker;
    picker.isLoading = false;
    if (rows) {
        picker.browser.all = rows->first;
        picker.browser.localBySlug = rows->second;
        for (RepoRow &row : picker.browser.all) {
            // The map is looked up by lower-case slug, so "Owner/Repo" finds "owner/repo". A
            // missing key gives an empty string, which is turned back into no path below, because
            // a set path is taken as a usable folder when the row is picked.
            if (!row.localPath)
                row.localPath = rows->second.value(row.repo.slug().toLower());
            if (row.localPath && row.localPath->isEmpty())
                row.localPath.reset();
        }
        picker.browser.refilterRemote(GitHubClientLink());
    } else {
        picker.error = failure;
    }
    self->setFlow(PRFlowState::choosingRepo(std::move(picker)));
}

// Works on a copy of the picker and drops a notice left by an earlier action. A load in progress
// goes on and will filter its rows by this new query.
void PullRequestFlow::updatePullRequestRepoPicker(const QString &query)
{
    if (!m_prFlow || m_prFlow->kind != PRFlowState::Kind::choosingRepo)
        return;
    PRRepoPicker picker = m_prFlow->picker;
    picker.browser.query = query;
    picker.browser.notice.reset();
    picker.browser.refilterRemote(GitHubClientLink());
    setFlow(PRFlowState::choosingRepo(std::move(picker)));
}

void PullRequestFlow::pickPullRequestRepository(const RepoRow &row)
{
    // Picks are also ignored while a clone runs, since starting another step would cancel the one
    // waiting for it.
    if (!m_prFlow || m_prFlow->kind != PRFlowState::Kind::choosingRepo || m_prFlow->picker.browser.cloningSlug)
        return;
    if (row.localPath) {
        designate(*row.localPath, row.repo.slug());
        startPullRequestFlow(*row.localPath);
        return;
    }
    PRRepoPicker picker = m_prFlow->picker;
    // Marks the clone as running, which blocks further picks until cloneAndUsePickedRepository
    // clears it.
    picker.browser.cloningSlug = row.repo.slug();
    picker.browser.notice = u"Cloning "_s + row.repo.name + u"…"_s;
    picker.error.reset();
    setFlow(PRFlowState::choosingRepo(std::move(picker)));
    const std::optional<QString> token = storedToken();
    const RepoSummary repo = row.repo;
    startStep([repo, token](QPointer<PullRequestFlow> self, std::stop_token stop) {
        return cloneAndUsePickedRepository(std::move(self), repo, token, std::move(stop));
    });
}

QCoro::Task<void> PullRequestFlow::cloneAndUsePickedRepository(
    QPointer<PullRequestFlow> self, RepoSummary repo, std::optional<QString> token, std::stop_token stop)
{
    auto clone = self->m_deps.cloneRepository;
    // The first half is the cloned folder, the second the message shown when there is none. The
    // initial value is thus a ready failure for the case where no clone function was supplied.
    std::pair<std::optional<QString>, QString> outcome { std::nullopt, u"Cloning isn't available."_s };
    if (clone)
        outcome = co_await clone(repo, token);
    if (gone(self, stop) || !self->m_prFlow || self->m_prFlow->kind != PRFlowState::Kind::choosingRepo)
        co_return;
    PRRepoPicker picker = self->m_prFlow->picker;
    picker.browser.cloningSlug.reset();
    // A failed clone leaves the picker open with the message as its notice; the slug is already
    // cleared, so another row can be picked.
    if (!outcome.first) {
        picker.browser.notice = outcome.second;
        self->setFlow(PRFlowState::choosingRepo(std::move(picker)));
        co_return;
    }
    const QString folder = *outcome.first;
    picker.browser.linkLocalCheckout(repo.slug(), folder);
    self->setFlow(PRFlowState::choosingRepo(std::move(picker)));
    self->designate(folder, repo.slug());
    // This cancels and replaces the task that this very coroutine runs in, so it has to stay the
    // last action.
    self->startPullRequestFlow(folder);
}

// Stops a load or clone in progress, then returns to the earlier repository by preparing it
// afresh; the former draft is not restored.
void PullRequestFlow::cancelPullRequestRepoPicker()
{
    if (!m_prFlow || m_prFlow->kind != PRFlowState::Kind::choosingRepo)
        return;
    m_prFlowTask.cancel();
    const std::optional<QString> back = m_prFlow->picker.returningTo;
    if (!back)
        dismissPullRequestFlow();
    else
        startPullRequestFlow(*back);
}

// ---- Publishing ----

QString PullRequestFlow::commitMessage(const QString &title, const QString &body)
{
    // A blank body leaves the title alone. Otherwise a blank line parts them, as git expects
    // between subject and text: "Fix" and " Why " give "Fix", an empty line, then "Why".
    const QString trimmed = body.trimmed();
    return trimmed.isEmpty() ? title : title + u"\n\n"_s + trimmed;
}

// Joins the form's edits with the context of the review state, or of a failed state that kept one,
// which is how a retry works. In other states, or without a context, the call does nothing.
void PullRequestFlow::publishPullRequest(
    const QString &title, const QString &body, const QString &branch, const PRMode &mode)
{
    if (!m_prFlow)
        return;
    std::optional<PRContext> found;
    if (m_prFlow->kind == PRFlowState::Kind::review || m_prFlow->kind == PRFlowState::Kind::failed)
        found = m_prFlow->prContext;
    if (!found)
        return;
    // The permission was settled when the repository was read, so the mode passed in is checked
    // against it here. The refusal carries no context and cannot be resubmitted from the failed
    // state.
    if (mode.kind == PRMode::Kind::pushToBase && !found->canPushToBase) {
        setFlow(PRFlowState::failed(PRFlowText::directPublishRefused(found->baseBranch), std::nullopt));
        return;
    }
    PRContext context = *found;
    context.mode = mode;
    PRDraft draft { {}, title, body, {}, {} };
    // The branch depends on the mode. On "fix/login" with base "main", a form branch of
    // "fix/login" is kept as it is, while other text, "main" included, goes through branchName. An
    // issue leaves it empty.
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest:
        draft.branch = mode.pullRequestToUpdate.value_or(ExistingPR {}).branch;
        break;
    case PRMode::Kind::pullRequest:
        // A branch the user already works on goes out under its own name.
        draft.branch = (!branch.isEmpty() && branch == context.currentBranch && branch != context.baseBranch
                           && branch != u"HEAD"_s)
            ? branch
            : GitService::branchName(branch, now().toSecsSinceEpoch());
        break;
    case PRMode::Kind::pushToBase:
        draft.branch = context.baseBranch;
        break;
    case PRMode::Kind::issue:
        break;
    }
    context.draft = draft;
    setFlow(PRFlowState::submitting(context));
    recordPublication(context);
    startStep([context](QPointer<PullRequestFlow> self, std::stop_token stop) {
        return runPublish(std::move(self), context, std::move(stop));
    });
}

// The stored id ties retries to one record: the first attempt adds it, later ones update it with
// the title as edited since. Dismissing the flow forgets the id, so the next publication gets a
// record of its own.
void PullRequestFlow::recordPublication(const PRContext &context)
{
    if (!m_deps.ledger)
        return;
    const QString title = PRFlowText::ledgerTitlePrefix(context.mode) + u": "_s + context.draft.title;
    const QString detail = context.owner + u'/' + context.name;
    // "submitting" while the push runs: a quit or crash meanwhile then reads as uncertain, not as unsent.
    if (!m_prLedgerID) {
        ActionRecord record
            = ActionRecord::make(ActionRecord::Service::github, title, detail, ActionRecord::State::submitting, now());
        // The id has to be read before the record is moved into the ledger.
        m_prLedgerID = record.id;
        m_deps.ledger->add(std::move(record));
        return;
    }
    const QDateTime stamp = now();
    m_deps.ledger->update(*m_prLedgerID, [&](ActionRecord &record) {
        record.state = ActionRecord::State::submitting;
        record.title = title;
        record.detail = detail;
        record.updatedAt = stamp;
    });
}

// Does nothing without a ledger or a record, so runPublish need not test for either.
void PullRequestFlow::finishLedger(const std::function<void(ActionRecord &)> &change)
{
    if (m_deps.ledger && m_prLedgerID)
        m_deps.ledger->update(*m_prLedgerID, change);
}

// Creates the issue, or commits and pushes on a worker thread, finds the page to link to and
// brings the checkout back to its branch. Exceptions are turned into text first and handled after
// the try block, so the ledger and the state are settled in one place. The context is this step's
// own copy and gathers the branch to return to for a retry.
QCoro::Task<void> PullRequestFlow::runPublish(QPointer<PullRequestFlow> self, PRContext context, std::stop_token stop)
{
    if (!self)
        co_return;
    std::optional<QUrl> link;
    std::optional<QString> failure;
    bool mayHaveLanded = false;
    const bool isIssue = context.mode.kind == PRMode::Kind::issue;
    try {
        if (isIssue) {
            const QJsonObject object { { u"title"_s, context.draft.title }, { u"body"_s, context.draft.body } };
            const QString path = GitHubClient::repoPath(context.owner, context.name, u"/issues"_s);
            link = co_await GitHubClient::createItem(path, object);
        } else {
            GitService::BranchPushRequest request;
            request.repo = context.repoPath.toLocalFile();
            request.branch = context.draft.branch;
            request.base = context.baseBranch;
            request.owner = context.owner;
            request.name = context.name;
            request.message = commitMessage(context.draft.title, context.draft.body);
            // Read for each attempt, so a token stored after a failure is used by the retry.
            request.token = self->storedToken();
            switch (context.mode.kind) {
            case PRMode::Kind::pushToBase:
                // For a direct push the pushed, original and expected branch are all the base; the
                // other modes leave the expected branch unset.
                request.originalBranch = context.baseBranch;
                request.expectedBranch = context.baseBranch;
                break;
            case PRMode::Kind::updatePullRequest:
                request.originalBranch = context.mode.pullRequestToUpdate.value_or(ExistingPR {}).branch;
                break;
            default:
                // Unset on a first attempt. After a failed one it names the branch where that
                // attempt began, not the one it left checked out.
                request.originalBranch = context.originalBranch;
                break;
            }
            // A push that fails after its commit leaves the checkout on the new branch; the retry must still
            // return to the branch this attempt started on.
            auto push = [request] {
                PushAttempt attempt;
                // Must be read before the push, which may already have switched branches by the
                // time it throws.
                attempt.before = currentBranchOf(request.repo);
                try {
                    attempt.result = GitService::createBranchCommitAndPush(request);
                } catch (...) {
                    // The exception travels as a value because the two branch names must come back
                    // along with it.
                    attempt.error = std::current_exception();
                    attempt.after = currentBranchOf(request.repo);
                }
                return attempt;
            };
            const PushAttempt attempt = co_await GitService::offMainThread(push);
            if (attempt.error) {
                // If the attempt began on "main" and failed on "fix-1", then "main" is remembered
                // for the retry. A branch already remembered is kept, since the retry itself
                // begins on "fix-1". A detached or unreadable start is not recorded.
                if (context.mode.kind == PRMode::Kind::pullRequest && !context.originalBranch
                    && !attempt.before.isEmpty() && attempt.before != u"HEAD"_s && attempt.after != attempt.before)
                    context.originalBranch = attempt.before;
                std::rethrow_exception(attempt.error);
            }
            const GitService::BranchPushResult pushed = *attempt.result;
            // Stored before the pull request is opened, so that if opening fails the retry still
            // knows where to return.
            context.originalBranch = pushed.originalBranch;
            // A cancel that arrives during the push does not undo it, but it does keep the pull
            // request from being opened.
            if (gone(self, stop))
                co_return;
            // A direct push links to the new commit, an update to the pull request it already
            // knows, and only a new pull request needs another request to GitHub.
            if (context.mode.kind == PRMode::Kind::pushToBase) {
                link = commitPage(context.owner, context.name, pushed.headSHA);
            } else if (context.mode.kind == PRMode::Kind::updatePullRequest) {
                link = context.mode.pullRequestToUpdate.value_or(ExistingPR {}).url;
            } else {
                link = co_await openPullRequest(context);
            }
            const QString repo = request.repo;
            const QString back = pushed.originalBranch;
            // The work is already published at this point, so a failed switch back is only logged.
            // Letting it reach the outer handler would report the whole publication as failed.
            try {
                auto restore = [repo, back] {
                    GitService::returnToBranch(repo, back);
                    // offMain stores the result in an optional, which cannot hold void, so a dummy
                    // value is returned.
                    return true;
                };
                co_await offMain(restore);
            } catch (const std::exception &error) {
                qCCritical(lcGit, "PR opened, but returning to the original branch failed: %s", error.what());
            }
        }
    } catch (const std::exception &error) {
        failure = self ? describeFailure(error, self->now()) : QString();
        // A write whose answer was lost may have opened the pull request or issue all the same.
        const auto *write = dynamic_cast<const OutwardWriteError *>(&error);
        mayHaveLanded = write && write->certainty() == OutwardWriteError::Certainty::uncertain;
    }
    // A dismissed flow keeps what its dismissal left.
    if (gone(self, stop))
        co_return;
    const QDateTime stamp = self->now();
    if (failure) {
        self->finishLedger([&](ActionRecord &record) {
            record.state = mayHaveLanded ? ActionRecord::State::uncertain : ActionRecord::State::failed;
            record.detail = *failure;
            record.updatedAt = stamp;
        });
        if (self->m_deps.actionFailed)
            self->m_deps.actionFailed();
        // The context goes along with the return branch learnt above, so the user can submit again
        // from the failed state. A failed issue carries none.
        self->setFlow(PRFlowState::failed(*failure, isIssue ? std::nullopt : std::optional<PRContext>(context)));
        co_return;
    }
    self->finishLedger([&](ActionRecord &record) {
        record.state = ActionRecord::State::completed;
        record.recovery.reset();
        record.link = link;
        record.updatedAt = stamp;
    });
    if (self->m_deps.turnAttribution && self->m_deps.workflowCompleted) {
        // Reported only from a count of 2 upward: a first value of 1 is skipped, while 2 is passed
        // on with its companion value.
        if (const auto attribution = self->m_deps.turnAttribution(); attribution && attribution->first >= 2)
            self->m_deps.workflowCompleted(attribution->first, attribution->second);
    }
    if (self->m_deps.clearContextCorrection)
        self->m_deps.clearContextCorrection();
    // A missing link does not turn success into failure; the state then carries an empty address.
    self->setFlow(PRFlowState::done(link.value_or(QUrl()), context.mode));
}

// Cancels the running step and forgets the ledger id, but leaves the record itself alone. A
// publication dismissed midway therefore stays "submitting", because runPublish ends at its gone
// test before it updates the ledger.
void PullRequestFlow::dismissPullRequestFlow()
{
    m_prFlowTask.cancel();
    m_prFlowTask = TaskHandle();
    m_prLedgerID.reset();
    setFlow(std::nullopt);
}

// ---- The repository browser's rows ----

void PullRequestFlow::designate(const QString &path, const std::optional<QString> &slug)
{
    // Remembers the folder as the last used one and, given a slug, as that repository's local
    // checkout. The focused repository is reset afterwards, when the new choice is already stored.
    if (m_deps.settings) {
        FrontmostRepository::remember(*m_deps.settings, path, std::nullopt);
        if (slug)
            LocalCheckouts::rememberLocalCheckout(*m_deps.settings, *slug, path);
    }
    if (m_deps.resetFocusedRepo)
        m_deps.resetFocusedRepo();
}

// Only records the choice; no draft is started. A row without a checkout is ignored, as there is
// no folder to remember.
void PullRequestFlow::useRepoRowForPR(const RepoRow &row)
{
    if (!row.localPath)
        return;
    designate(*row.localPath, row.repo.slug());
    if (m_deps.browser && m_deps.browser->phase() == RepoBrowser::Phase::browsing)
        m_deps.browser->setNotice(row.repo.owner + u'/' + row.repo.name + u" is now the repository /pr will use."_s);
}

void PullRequestFlow::startPRFromRepoRow(const RepoRow &row)
{
    if (!row.localPath)
        return;
    designate(*row.localPath, row.repo.slug());
    if (m_deps.closeBrowser)
        m_deps.closeBrowser();
    // This start comes without typed words, and a description left from an earlier command would
    // otherwise steer the draft.
    m_pendingPRDescription.clear();
    setFlow(PRFlowState::preparing());
    const QString path = *row.localPath;
    startStep([path](QPointer<PullRequestFlow> self, std::stop_token stop) {
        return preparePullRequest(std::move(self), path, std::move(stop));
    });
}

// The counterpart of useRepoRowForPR for a folder on disk: the path is taken as given, and
// designate can do without the slug. The active mark is refreshed after the choice is stored, so
// that it can follow it.
void PullRequestFlow::useLocalRepoForPR(const LocalRepoRow &row)
{
    designate(row.repo.path, row.repo.githubSlug());
    if (m_deps.browser && m_deps.browser->phase() == RepoBrowser::Phase::browsing) {
        m_deps.browser->setNotice(
            RepoBrowserSheetLogic::displayName(row.repo) + u" is now the repository /pr will use."_s);
        m_deps.browser->markActiveLocalRepo();
    }
}
