/*
 * Holds what the release readiness sheet shows and runs the background loads that fill it. The
 * setters change a field and signal only on a real difference, while the QML forms turn optionals
 * and structs into variants and maps. Choosing a repository leads to its pull requests, and a
 * listed or pasted pull request leads to start(), which clears the last findings and launches the
 * check. Each list load takes a new ticket, and after its await it writes only if the model still
 * lives and the ticket is still the newest. The check is guarded by a generation id instead, which
 * cancel() replaces, so start() must cancel before it copies that id.
 */
#include "readiness/ReleaseReadinessModel.h"

#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "integrations/github/GitHubClient.h"
#include "readiness/ReleaseReadinessTexts.h"

#include <QtCore/QLoggingCategory>

using namespace Qt::StringLiterals;
namespace RRTexts = ReleaseReadinessTexts;

Q_LOGGING_CATEGORY(lcReadiness, "tamsorvell.pravel.ReleaseReadiness")

namespace ReadinessModelDetail {

// The row order is a contract: setSourceStatus and setSourceEvidence address rows by index, so
// GitHub is 0, Linear 1 and the vault 2.
QList<ReleaseReadinessModel::Source> waitingRows()
{
    return { { RRTexts::githubRow, RRTexts::waiting, {} }, { RRTexts::linearRow, RRTexts::waiting, {} },
        { RRTexts::vaultRow, RRTexts::waiting, {} } };
}

// None becomes an invalid QVariant, which keeps "no text" distinct from a text that is present but
// empty.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

template <typename T> QVariant optionalValue(const std::optional<T> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// The keys are looked up by text from QML, so renaming one here is not caught by the C++ compiler.
QVariantMap repoMap(const GitHubRepoLogic::RepoSummary &repo)
{
    return { { u"owner"_s, repo.owner }, { u"name"_s, repo.name }, { u"slug"_s, repo.slug() },
        { u"description"_s, optionalText(repo.description) }, { u"language"_s, optionalText(repo.language) },
        { u"isPrivate"_s, repo.isPrivate }, { u"isFork"_s, repo.isFork }, { u"isArchived"_s, repo.isArchived },
        { u"defaultBranch"_s, repo.defaultBranch }, { u"pushedAt"_s, optionalValue(repo.pushedAt) },
        { u"htmlURL"_s, repo.htmlURL } };
}

QVariantMap pullMap(const GitHubToolLogic::PullRequestSummary &pull)
{
    return { { u"number"_s, pull.number }, { u"repoSlug"_s, pull.repoSlug }, { u"title"_s, pull.title },
        { u"state"_s, pull.state }, { u"isDraft"_s, pull.isDraft }, { u"isMerged"_s, pull.isMerged },
        { u"author"_s, pull.author }, { u"headBranch"_s, optionalText(pull.headBranch) },
        { u"updatedAt"_s, optionalValue(pull.updatedAt) }, { u"url"_s, pull.url } };
}

// Shared by the channel list and the selected channel, so both have the same shape in QML.
QVariantMap channelMap(const ReleaseReadinessModel::Channel &channel)
{
    return { { u"id"_s, channel.id }, { u"name"_s, channel.name } };
}

// Compares identity only. A repository whose description or push time changed between two loads
// still counts as the same one; no chosen repository matches nothing.
bool sameRepository(const std::optional<GitHubRepoLogic::RepoSummary> &a, const GitHubRepoLogic::RepoSummary &b)
{
    return a && a->owner == b.owner && a->name == b.name;
}

// Field and value deduce the same T, so callers of an optional field must wrap the value in
// std::optional themselves. The field is written before the signal goes out, so a slot that reads
// it back gets the new value, and an equal value emits nothing, which also ends two-way binding
// loops.
template <typename T, typename Signal>
void assign(ReleaseReadinessModel *model, T &field, T value, Signal signal)
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(model->*signal)();
}

} // namespace ReadinessModelDetail

using namespace ReadinessModelDetail;

// The clock is borrowed, not owned, so one passed in must outlive the model. The rows exist from
// the start, which makes the row indexes valid before the first check.
ReleaseReadinessModel::ReleaseReadinessModel(QObject *parent, Clock *clock)
    : QObject(parent)
    , m_clock(clock ? clock : &systemClock())
    , m_sources(waitingRows())
{
}

ReleaseReadinessModel::~ReleaseReadinessModel() = default;

ReleaseReadinessModel &ReleaseReadinessModel::of(SpotlightViewModel &viewModel)
{
    // The model is made as a direct child of the view model, so this search by type finds it on
    // every later call. The reset hook is therefore added once per model.
    if (auto *existing = viewModel.findChild<ReleaseReadinessModel *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto *model = new ReleaseReadinessModel(&viewModel);
    // The reset clears the sheet's flag first, then the check stops.
    viewModel.addResetHook([model = QPointer(model)] {
        if (model)
            model->cancel();
    });
    return *model;
}

void ReleaseReadinessModel::setPorts(ReleaseReadinessPorts ports)
{
    m_ports = std::move(ports);
}

// Fields.

void ReleaseReadinessModel::setPhase(Phase phase) { assign(this, m_phase, phase, &ReleaseReadinessModel::phaseChanged); }
void ReleaseReadinessModel::setExtraIssues(const QString &text)
{
    assign(this, m_extraIssues, text, &ReleaseReadinessModel::extraIssuesChanged);
}
void ReleaseReadinessModel::setNoteQuery(const QString &text)
{
    assign(this, m_noteQuery, text, &ReleaseReadinessModel::noteQueryChanged);
}
void ReleaseReadinessModel::setDraft(const QString &text) { assign(this, m_draft, text, &ReleaseReadinessModel::draftChanged); }
void ReleaseReadinessModel::setRepoQuery(const QString &text)
{
    assign(this, m_repoQuery, text, &ReleaseReadinessModel::repoQueryChanged);
}
void ReleaseReadinessModel::setError(std::optional<QString> error)
{
    assign(this, m_error, std::move(error), &ReleaseReadinessModel::errorChanged);
}
void ReleaseReadinessModel::setRepoError(std::optional<QString> error)
{
    assign(this, m_repoError, std::move(error), &ReleaseReadinessModel::repoErrorChanged);
}
void ReleaseReadinessModel::setPullError(std::optional<QString> error)
{
    assign(this, m_pullError, std::move(error), &ReleaseReadinessModel::pullErrorChanged);
}
void ReleaseReadinessModel::setChannelError(std::optional<QString> error)
{
    assign(this, m_channelError, std::move(error), &ReleaseReadinessModel::channelErrorChanged);
}
void ReleaseReadinessModel::setLoadingRepos(bool loading)
{
    assign(this, m_loadingRepos, loading, &ReleaseReadinessModel::loadingReposChanged);
}
void ReleaseReadinessModel::setLoadingPulls(bool loading)
{
    assign(this, m_loadingPulls, loading, &ReleaseReadinessModel::loadingPullsChanged);
}
void ReleaseReadinessModel::setLoadingChannels(bool loading)
{
    assign(this, m_loadingChannels, loading, &ReleaseReadinessModel::loadingChannelsChanged);
}
void ReleaseReadinessModel::setRepos(QList<RepoSummary> repos)
{
    assign(this, m_repos, std::move(repos), &ReleaseReadinessModel::reposChanged);
}
void ReleaseReadinessModel::setPulls(QList<PullRequestSummary> pulls)
{
    assign(this, m_pulls, std::move(pulls), &ReleaseReadinessModel::pullsChanged);
}

void ReleaseReadinessModel::setChannels(QList<Channel> channels)
{
    // The selected channel is derived from the list and the id, so either can change it. With "C1"
    // chosen before any list is loaded, the selection is none; a list containing "C1" then emits
    // channelsChanged and also selectedChannelChanged.
    const std::optional<Channel> before = selectedChannel();
    assign(this, m_channels, std::move(channels), &ReleaseReadinessModel::channelsChanged);
    if (selectedChannel() != before)
        Q_EMIT selectedChannelChanged();
}

void ReleaseReadinessModel::setChannelID(const QString &id)
{
    // Same comparison as in setChannels: changing from one unlisted id to another emits
    // channelIDChanged but leaves the selection at none, so no second signal follows.
    const std::optional<Channel> before = selectedChannel();
    assign(this, m_channelID, id, &ReleaseReadinessModel::channelIDChanged);
    if (selectedChannel() != before)
        Q_EMIT selectedChannelChanged();
}

void ReleaseReadinessModel::setCheckedAt(std::optional<QDateTime> when)
{
    assign(this, m_checkedAt, std::move(when), &ReleaseReadinessModel::checkedAtChanged);
}

void ReleaseReadinessModel::setPullState(StateFilter state)
{
    assign(this, m_pullState, state, &ReleaseReadinessModel::pullStateChanged);
}

// `row` must be 0 to 2, in the order of waitingRows(); the index is not checked here.
void ReleaseReadinessModel::setSourceStatus(int row, const QString &status)
{
    if (m_sources[row].status == status)
        return;
    m_sources[row].status = status;
    Q_EMIT sourcesChanged();
}

void ReleaseReadinessModel::setSourceEvidence(int row, const QString &evidence)
{
    if (m_sources[row].evidence == evidence)
        return;
    m_sources[row].evidence = evidence;
    Q_EMIT sourcesChanged();
}

void ReleaseReadinessModel::appendBlocker(const QString &line)
{
    m_blockers.append(line);
    Q_EMIT blockersChanged();
}

void ReleaseReadinessModel::appendUnknown(const QString &line)
{
    m_unknowns.append(line);
    Q_EMIT unknownsChanged();
}

// An id that is not in the current list counts as no selection, even though m_channelID keeps it.
std::optional<ReleaseReadinessModel::Channel> ReleaseReadinessModel::selectedChannel() const
{
    for (const Channel &channel : m_channels) {
        if (channel.id == m_channelID)
            return channel;
    }
    return std::nullopt;
}

QDateTime ReleaseReadinessModel::now() const
{
    return m_clock->wallNow();
}

// QML forms.

QVariant ReleaseReadinessModel::errorValue() const { return optionalText(m_error); }
QVariant ReleaseReadinessModel::channelErrorValue() const { return optionalText(m_channelError); }
QVariant ReleaseReadinessModel::repoErrorValue() const { return optionalText(m_repoError); }
QVariant ReleaseReadinessModel::pullErrorValue() const { return optionalText(m_pullError); }
QDateTime ReleaseReadinessModel::checkedAtValue() const { return m_checkedAt.value_or(QDateTime()); }
QVariant ReleaseReadinessModel::repoValue() const { return m_repo ? QVariant(repoMap(*m_repo)) : QVariant(); }

QVariant ReleaseReadinessModel::selectedChannelValue() const
{
    const std::optional<Channel> channel = selectedChannel();
    return channel ? QVariant(channelMap(*channel)) : QVariant();
}

QVariantList ReleaseReadinessModel::sourceRows() const
{
    QVariantList rows;
    for (const Source &source : m_sources)
        rows << QVariantMap { { u"id"_s, source.id }, { u"status"_s, source.status }, { u"evidence"_s, source.evidence } };
    return rows;
}

QVariantList ReleaseReadinessModel::channelRows() const
{
    QVariantList rows;
    for (const Channel &channel : m_channels)
        rows << channelMap(channel);
    return rows;
}

QVariantList ReleaseReadinessModel::repoRows() const
{
    QVariantList rows;
    for (const RepoSummary &repo : m_repos)
        rows << repoMap(repo);
    return rows;
}

QVariantList ReleaseReadinessModel::pullRows() const
{
    QVariantList rows;
    for (const PullRequestSummary &pull : m_pulls)
        rows << pullMap(pull);
    return rows;
}

QString ReleaseReadinessModel::pullStateName() const
{
    return GitHubToolLogic::stateRaw(m_pullState);
}

// Matches against the same stateRaw texts that pullStateName returns, so reading and writing stay
// in step. A name that fits none of the three states changes nothing.
void ReleaseReadinessModel::setPullStateName(const QString &name)
{
    for (const StateFilter state : { StateFilter::open, StateFilter::closed, StateFilter::all }) {
        if (GitHubToolLogic::stateRaw(state) == name)
            setPullState(state);
    }
}

// Repositories and pull requests.

void ReleaseReadinessModel::prepare()
{
    loadRepositories(false);
    // Covers a repository that was already chosen; one restored by the repository load gets its
    // pull requests through chooseRepository. A recorded error stops the automatic retry, but a
    // list that loaded empty is requested again on each call.
    if (m_repo && m_pulls.isEmpty() && !m_pullError && !m_loadingPulls)
        loadPullRequests();
}

void ReleaseReadinessModel::loadRepositories(bool force)
{
    // Even a forced load does not overtake a running one. Without force, an empty list counts as
    // not loaded, so a failed or empty load is retried next time.
    if (m_loadingRepos || (!force && !m_repos.isEmpty()))
        return;
    if (!KeychainStore::readString(KeychainStore::githubTokenItem)) {
        setRepoError(RRTexts::connectGitHub);
        return;
    }
    setRepoError(std::nullopt);
    setLoadingRepos(true);
    // Raised before the task starts, so any earlier load that is still unwinding finds its number
    // outdated.
    const quint64 ticket = ++m_repoTicket;
    // The lambda only passes its captures on by value. The coroutine keeps its own copies as
    // parameters and does not depend on the lambda after its first suspension.
    m_repoTask = TaskHandle::start([self = QPointer(this), ticket](std::stop_token stop) {
        return runRepositoryLoad(self, ticket, stop);
    });
}

// Static with a guarded pointer because the model can be destroyed while the request is pending;
// `self` must be tested again after the await before it is used.
QCoro::Task<void> ReleaseReadinessModel::runRepositoryLoad(QPointer<ReleaseReadinessModel> self, quint64 ticket, std::stop_token stop)
{
    if (!self)
        co_return;
    std::optional<QList<RepoSummary>> repos;
    // The exception is kept rather than handled in the catch block, so success and failure both
    // pass the same ticket and cancellation checks first.
    std::exception_ptr failure;
    try {
        repos = co_await GitHubClient::listRepositories(stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_repoTicket != ticket)
        co_return;
    // A stop can arrive although the request finished normally, so the token is tested as well as
    // the exception. A cancelled load writes neither list nor error, but still clears its loading
    // flag below.
    const bool cancelled = stop.stop_requested() || isCancellation(failure);
    if (repos && !cancelled) {
        self->setRepos(*repos);
        if (repos->isEmpty()) {
            self->setRepoError(RRTexts::noRepositories);
        } else if (!self->m_repo) {
            // The remembered repository is restored only when none is chosen and only if it is in
            // the new list. A slug that is no longer listed leaves the choice empty.
            const QString saved = Settings::shared().storedValue(SettingsKeys::releaseReadinessLastRepo).toString();
            for (const RepoSummary &repo : std::as_const(*repos)) {
                if (repo.slug() == saved) {
                    self->chooseRepository(repo);
                    break;
                }
            }
        }
    } else if (failure && !cancelled) {
        self->setRepoError(exceptionMessage(failure, RRTexts::gitHubFallback));
    }
    self->setLoadingRepos(false);
}

void ReleaseReadinessModel::chooseRepository(const RepoSummary &repository)
{
    // m_repo must be set before loadPullRequests, which reads it. Choosing the same unchanged
    // repository again emits no repoChanged but still reloads its pull requests.
    assign(this, m_repo, std::optional(repository), &ReleaseReadinessModel::repoChanged);
    Settings::shared().setStoredValue(SettingsKeys::releaseReadinessLastRepo, repository.slug());
    loadPullRequests();
}

void ReleaseReadinessModel::chooseRepository(const QString &owner, const QString &name)
{
    for (const RepoSummary &repo : std::as_const(m_repos)) {
        if (repo.owner == owner && repo.name == name) {
            chooseRepository(repo);
            return;
        }
    }
}

void ReleaseReadinessModel::clearRepositoryChoice()
{
    m_pullTask.cancel();
    // Outdates the running load, which then returns before clearing its loading flag; that is why
    // the flag is cleared here. The remembered slug in the settings is left alone.
    ++m_pullTicket;
    setLoadingPulls(false);
    assign(this, m_repo, std::optional<RepoSummary>(), &ReleaseReadinessModel::repoChanged);
    setPulls({});
    setPullError(std::nullopt);
}

void ReleaseReadinessModel::loadPullRequests()
{
    if (!m_repo)
        return;
    // A new request replaces a running one instead of being refused, since repository or state may
    // have changed. The old list is emptied at once so that it is not shown under the new choice.
    m_pullTask.cancel();
    setPulls({});
    setPullError(std::nullopt);
    setLoadingPulls(true);
    const quint64 ticket = ++m_pullTicket;
    // Repository and state are copied because both fields can change while the request runs;
    // runPullLoad compares the copies with the fields afterwards.
    m_pullTask = TaskHandle::start([self = QPointer(this), ticket, repo = *m_repo, state = m_pullState](std::stop_token stop) {
        return runPullLoad(self, ticket, repo, state, stop);
    });
}

QCoro::Task<void> ReleaseReadinessModel::runPullLoad(
    QPointer<ReleaseReadinessModel> self, quint64 ticket, RepoSummary repository, StateFilter state, std::stop_token stop)
{
    if (!self)
        co_return;
    std::optional<QList<PullRequestSummary>> pulls;
    std::exception_ptr failure;
    try {
        pulls = co_await GitHubClient::listPullRequests(repository.owner, repository.name, state, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_pullTicket != ticket)
        co_return;
    const bool cancelled = stop.stop_requested() || isCancellation(failure);
    if (pulls && !cancelled) {
        // The ticket alone is not enough, because setPullState starts no load. If open pull
        // requests were requested and the filter is now closed, the ticket still matches but the
        // list is dropped; the loading flag is cleared all the same.
        if (sameRepository(self->m_repo, repository) && self->m_pullState == state)
            self->setPulls(*pulls);
    } else if (failure && !cancelled) {
        self->setPullError(exceptionMessage(failure, RRTexts::gitHubFallback));
    }
    self->setLoadingPulls(false);
}

// Starting and stopping.

void ReleaseReadinessModel::start(const ReleaseReadinessLogic::PullRequest &pullRequest)
{
    // Tested before cancel(), so without a token a running check and the earlier findings stay as
    // they are.
    if (!KeychainStore::readString(KeychainStore::githubTokenItem)) {
        setError(RRTexts::connectGitHub);
        return;
    }
    // Must come before the Run is built, because it replaces the generation that the Run copies.
    // It also stops the list loads, and a check already running passes through setup before
    // checking is set again.
    cancel();
    // Takes a copy of the typed keys and the note search, so edits made during the check do not
    // affect it. The title starts empty.
    Run run { pullRequest, m_generation, m_extraIssues, m_noteQuery, {} };
    setError(std::nullopt);
    if (!m_blockers.isEmpty()) {
        m_blockers.clear();
        Q_EMIT blockersChanged();
    }
    if (!m_unknowns.isEmpty()) {
        m_unknowns.clear();
        Q_EMIT unknownsChanged();
    }
    setDraft(QString());
    setCheckedAt(std::nullopt);
    assign(this, m_sources, waitingRows(), &ReleaseReadinessModel::sourcesChanged);
    // Set after the old findings, draft and time are cleared, so a slot on this phase change does
    // not read the previous check's results.
    setPhase(Phase::checking);
    qCInfo(lcReadiness, "Release check started");
    m_task = TaskHandle::start([self = QPointer(this), run](std::stop_token stop) { return runCheck(self, run, stop); });
}

void ReleaseReadinessModel::startPastedLink()
{
    if (const std::optional<ReleaseReadinessLogic::PullRequest> pull = ReleaseReadinessLogic::parsePullRequest(m_repoQuery))
        start(*pull);
}

void ReleaseReadinessModel::startListed(int index)
{
    // The index comes from QML and may refer to a list that has since been emptied or shortened.
    if (index < 0 || index >= m_pulls.size())
        return;
    const PullRequestSummary &pull = m_pulls.at(index);
    // The listed slug goes through the same validation as any other reference. "team/app" with
    // number 7 gives a reference, while "team/app/x" has three pieces, gives none, and ends in the
    // error below without starting a check.
    const std::optional<ReleaseReadinessLogic::PullRequest> reference
        = ReleaseReadinessLogic::makePullRequest(pull.repoSlug, pull.number);
    if (!reference) {
        setError(RRTexts::unreadablePullRepository);
        return;
    }
    start(*reference);
}

void ReleaseReadinessModel::cancel()
{
    // A new id makes the running check outdated at once, even before its task notices the stop.
    // The list tickets are not raised; those loads see their stop token instead, and at most clear
    // their loading flag again.
    m_generation = QUuid::createUuid();
    m_task.cancel();
    m_channelTask.cancel();
    m_repoTask.cancel();
    m_pullTask.cancel();
    setLoadingChannels(false);
    setLoadingRepos(false);
    setLoadingPulls(false);
    if (m_phase == Phase::checking)
        setPhase(Phase::setup);
}

void ReleaseReadinessModel::prepareForCommand(const QString &argument)
{
    cancel();
    // Needed after cancel(), which leaves setup, findings and draft as they are; the command
    // returns to setup from any of them.
    setPhase(Phase::setup);
    const QString search = argument.trimmed();
    setRepoQuery(search);
    // An empty argument clears the search text but keeps the chosen repository and its list.
    if (!search.isEmpty())
        clearRepositoryChoice();
}

// Slack.

void ReleaseReadinessModel::loadChannels()
{
    if (m_loadingChannels)
        return;
    // Both ports may be unset, so each is tested before use. The user name only serves as the sign
    // of a connection; its value is not used.
    const std::optional<QString> user = m_ports.slackUserName ? m_ports.slackUserName() : std::nullopt;
    if (!user || !m_ports.listSlackChannels) {
        setChannelError(RRTexts::connectSlack);
        return;
    }
    setLoadingChannels(true);
    setChannelError(std::nullopt);
    const quint64 ticket = ++m_channelTicket;
    m_channelTask = TaskHandle::start([self = QPointer(this), ticket](std::stop_token stop) {
        return runChannelLoad(self, ticket, stop);
    });
}

QCoro::Task<void> ReleaseReadinessModel::runChannelLoad(QPointer<ReleaseReadinessModel> self, quint64 ticket, std::stop_token stop)
{
    if (!self)
        co_return;
    std::optional<QList<Channel>> channels;
    std::exception_ptr failure;
    try {
        // The port is called before the coroutine suspends, while `self` is known to be alive.
        // During the wait only the local listing is used.
        auto listing = self->m_ports.listSlackChannels(stop);
        channels = co_await std::move(listing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_channelTicket != ticket)
        co_return;
    const bool cancelled = stop.stop_requested() || isCancellation(failure);
    if (channels && !cancelled) {
        // The list is stored even when empty, which turns the selection to none while the chosen
        // id stays.
        self->setChannels(*channels);
        if (channels->isEmpty())
            self->setChannelError(RRTexts::noChannels);
    } else if (failure && !cancelled) {
        self->setChannelError(exceptionMessage(failure, RRTexts::slackFallback));
    }
    self->setLoadingChannels(false);
}

std::optional<SlackMessageDraft> ReleaseReadinessModel::reviewDraft() const
{
    // Built from the listed channel, not from the bare id, so a chosen id missing from the list
    // gives no draft. A channel named "releases" is shown as "#releases", while the id is what
    // identifies it.
    const std::optional<Channel> channel = selectedChannel();
    if (!channel)
        return std::nullopt;
    return SlackMessageDraft { channel->id, u"#"_s + channel->name, m_draft, std::nullopt };
}

void ReleaseReadinessModel::handOff(const SlackMessageDraft &draft)
{
    if (!m_ports.openSlackDraft) {
        setChannelError(RRTexts::reconnectSlack);
        return;
    }
    // The refusal callback may run after the model is gone, hence the guarded pointer.
    m_ports.openSlackDraft(draft, [self = QPointer(this)](const QString &reason) {
        if (self)
            self->setChannelError(reason);
    });
}
