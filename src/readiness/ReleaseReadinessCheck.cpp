// The check itself: GitHub evidence, then the Linear issues it names, then the project notes, then
// the snapshot. Every step writes only while its run is current.
#include "readiness/ReleaseReadinessModel.h"

#include "base/async/Cancellation.h"
#include "integrations/github/GitHubClient.h"
#include "readiness/ReleaseReadinessTexts.h"
#include "vault/ObsidianIndex.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>

using namespace Qt::StringLiterals;
namespace RRTexts = ReleaseReadinessTexts;

// Three coroutines run in sequence under runCheck, each handing its result to the next: the pull
// request yields the text searched for issue keys, the keys yield one line per issue read, and
// those lines join the note paths in the snapshot. An empty optional ends the run, while an empty
// list lets it go on with less evidence. Blockers come from GitHub alone; Linear and the notes add
// only open questions. Both lists gather on the model and finishCheck reads them from there, so it
// has to come last.
Q_DECLARE_LOGGING_CATEGORY(lcReadiness)

namespace ReadinessCheckDetail {

// Row numbers for setSourceStatus and setSourceEvidence; they have to agree with the model's own
// order of sources.
constexpr int githubRow = 0;
constexpr int linearRow = 1;
constexpr int vaultRow = 2;
constexpr int commentLimit = 30;
constexpr int issueLimit = 12;
constexpr int excerptLimit = 5;

/// Plain code-point order (QString's own order is by UTF-16 unit).
bool codePointLess(const QString &a, const QString &b)
{
    // The orders differ once surrogates occur: U+1F600 begins with the unit D83D, so by units it
    // sorts before U+FF01, but as a code point it comes after it.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

} // namespace ReadinessCheckDetail

using namespace ReadinessCheckDetail;

bool ReleaseReadinessModel::isCurrent(const QPointer<ReleaseReadinessModel> &self, const Run &run, const std::stop_token &stop)
{
    // The pointer is tested first because it turns null when the model is destroyed. A different
    // generation means the model has moved on from this run. Repeat this test after every
    // co_await, before self is touched.
    return self && !stop.stop_requested() && self->m_generation == run.generation;
}

QCoro::Task<void> ReleaseReadinessModel::runCheck(QPointer<ReleaseReadinessModel> self, Run run, std::stop_token stop)
{
    if (!isCurrent(self, run, stop))
        co_return;
    // The run goes by pointer because this step fills in its title, which the note search and the
    // snapshot need. It lives in this coroutine's frame, which outlasts the awaited call; the
    // later steps take copies.
    const std::optional<QString> reference = co_await readGitHubEvidence(self, &run, stop);
    if (!reference || !isCurrent(self, run, stop))
        co_return;
    const std::optional<QStringList> linkedWork = co_await readLinearEvidence(self, run, *reference, stop);
    if (!linkedWork || !isCurrent(self, run, stop))
        co_return;
    co_await readProjectNotes(self, run, *linkedWork, stop);
}

// Only an unreadable pull request ends the check with an error. Unreadable comments cost just one
// open question, and the rest of the evidence is still used.
QCoro::Task<std::optional<QString>> ReleaseReadinessModel::readGitHubEvidence(
    QPointer<ReleaseReadinessModel> self, Run *run, std::stop_token stop)
{
    const ReleaseReadinessLogic::PullRequest pr = run->pullRequest;
    self->setSourceStatus(githubRow, RRTexts::readingPullRequest);
    std::optional<GitHubToolLogic::PullRequestDetail> detail;
    // The exception is kept rather than handled in the catch block, so that a stale run is dropped
    // before its failure can reach the screen. Past that test, an empty detail means failure is
    // set.
    std::exception_ptr failure;
    try {
        detail = co_await GitHubClient::pullRequestDetail(pr.owner, pr.repo, pr.number, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isCurrent(self, *run, stop))
        co_return std::nullopt;
    if (!detail) {
        // A cancelled read ends silently; only a real failure shows a message and returns the
        // screen to setup.
        if (isCancellation(failure))
            co_return std::nullopt;
        self->setError(exceptionMessage(failure, RRTexts::gitHubFallback));
        self->setSourceStatus(githubRow, RRTexts::couldNotReadPullRequest);
        self->setPhase(Phase::setup);
        qCInfo(lcReadiness, "Release check ended: the pull request could not be read");
        co_return std::nullopt;
    }
    run->title = detail->summary.title;
    QString evidence = GitHubToolLogic::describePullRequest(*detail, self->now());
    // The line breaks keep keys apart: a title ending in "APP-12" directly followed by a body
    // starting with "3" would read as APP-123. Keys need capitals, so a branch "fix/APP-12-login"
    // names an issue and "fix/app-12-login" does not.
    QString reference = detail->summary.title + u'\n' + detail->body.value_or(QString()) + u'\n'
        + detail->summary.headBranch.value_or(QString()) + u'\n' + run->extraIssues;

    std::optional<QList<GitHubToolLogic::CommentEntry>> comments;
    failure = nullptr;
    try {
        comments = co_await GitHubClient::pullRequestComments(pr.owner, pr.repo, pr.number, stop);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isCurrent(self, *run, stop) || (!comments && isCancellation(failure)))
        co_return std::nullopt;
    if (comments) {
        QStringList bodies;
        for (const GitHubToolLogic::CommentEntry &comment : std::as_const(*comments))
            bodies << comment.body;
        // All the fetched comments are searched for keys, even those beyond the limit given to
        // describeComments.
        reference += u'\n' + bodies.join(u'\n');
        evidence += u"\n\n"_s + GitHubToolLogic::describeComments(*comments, commentLimit, self->now());
        if (comments->size() > commentLimit)
            self->appendUnknown(RRTexts::commentLimit);
    } else {
        self->appendUnknown(RRTexts::discussionUnreadable(exceptionMessage(failure, RRTexts::gitHubFallback)));
    }

    self->setSourceStatus(githubRow, RRTexts::pullRequestRead);
    self->setSourceEvidence(githubRow, evidence);

    const GitHubToolLogic::CheckSummary &checks = detail->checks;
    for (const QString &name : checks.failing)
        self->appendBlocker(RRTexts::failingCheck(name));
    if (checks.pending > 0)
        self->appendBlocker(RRTexts::pendingChecks(checks.pending));
    if (detail->reviews.changesRequested > 0)
        self->appendBlocker(RRTexts::changesRequested(detail->reviews.changesRequested));
    if (detail->summary.isDraft)
        self->appendBlocker(RRTexts::stillDraft);
    // GitHub reports a merged pull request as "closed", so the merged flag decides which word the
    // blocker uses.
    if (detail->summary.state != u"open"_s)
        self->appendBlocker(RRTexts::notOpen(detail->summary.isMerged ? u"merged"_s : detail->summary.state));
    // "dirty" is GitHub's value for a merge conflict. Other values add nothing here, including
    // "unknown", which it gives while still working out the answer.
    if (detail->mergeableState == u"dirty"_s)
        self->appendBlocker(RRTexts::mergeConflicts);

    self->appendUnknown(RRTexts::protectionUnverified);
    // With no checks at all, nothing above would be reported, and silence would look like a pass.
    if (checks.failing.size() + checks.pending + checks.succeeded == 0)
        self->appendUnknown(RRTexts::noChecks);
    if (detail->reviews.approved == 0)
        self->appendUnknown(RRTexts::noApproval);
    co_return reference;
}

QCoro::Task<std::optional<QStringList>> ReleaseReadinessModel::readLinearEvidence(
    QPointer<ReleaseReadinessModel> self, Run run, QString reference, std::stop_token stop)
{
    // Keys are unique and in order of first appearance, so the limit favours the title, body,
    // branch and typed issues over those in comments. Of 15 keys the first 12 are read, and an
    // open question gives the total.
    const QStringList keys = ReleaseReadinessLogic::issueKeys(reference);
    if (keys.isEmpty()) {
        self->setSourceStatus(linearRow, RRTexts::noIssueReferences);
        self->appendUnknown(RRTexts::noIssueReferencesQuestion);
        co_return QStringList();
    }
    const ReleaseReadinessPorts &ports = self->m_ports;
    const std::optional<QString> organization = ports.linearOrganizationName ? ports.linearOrganizationName() : std::nullopt;
    // Both ports may be unset, and calling an empty std::function throws, so each is tested before
    // use.
    if (!organization || !ports.readLinearIssue) {
        self->setSourceStatus(linearRow, RRTexts::linearNotConnected);
        self->appendUnknown(RRTexts::linearNotConsulted(keys));
        co_return QStringList();
    }
    // The port is copied: the model may be given new ports while a read is away.
    const auto readIssue = ports.readLinearIssue;
    const int count = int(std::min<qsizetype>(keys.size(), issueLimit));
    QStringList texts;
    QStringList linkedWork;
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const QString key = keys.at(i);
        self->setSourceStatus(linearRow, RRTexts::readingIssue(i + 1, count));
        std::optional<ReleaseReadinessPorts::LinearIssue> issue;
        std::exception_ptr failure;
        try {
            auto reading = readIssue(key, stop);
            issue = co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!isCurrent(self, run, stop) || (!issue && isCancellation(failure)))
            co_return std::nullopt;
        // One unreadable issue does not stop the others; it gets no line in the linked work.
        if (!issue) {
            ++failed;
            self->appendUnknown(RRTexts::issueUnreadable(key, exceptionMessage(failure, RRTexts::linearFallback)));
            continue;
        }
        const QString state = issue->state.value_or(RRTexts::unknownState);
        texts << issue->text;
        QString line = key + u": "_s + issue->title + u" — "_s + state;
        if (issue->url)
            line += u' ' + *issue->url;
        linkedWork << line;
        // Any other state type, a cancelled issue included, becomes a question for a person and
        // not a blocker.
        if (issue->stateType != u"completed"_s)
            self->appendUnknown(RRTexts::confirmIssue(key, state));
    }
    self->setSourceStatus(linearRow, failed > 0 ? RRTexts::partialIssues(failed) : RRTexts::issuesRead(texts.size()));
    self->setSourceEvidence(linearRow, texts.join(u"\n\n"_s));
    if (keys.size() > issueLimit)
        self->appendUnknown(RRTexts::issueLimit(keys.size()));
    co_return linkedWork;
}

QCoro::Task<void> ReleaseReadinessModel::readProjectNotes(
    QPointer<ReleaseReadinessModel> self, Run run, QStringList linkedWork, std::stop_token stop)
{
    if (!isCurrent(self, run, stop))
        co_return;
    // Missing notes never hold back the result: without a vault or a usable index, the run still
    // finishes with an empty path list.
    if (!ObsidianVault::shared().isConnected()) {
        self->setSourceStatus(vaultRow, RRTexts::noVaultConnected);
        self->appendUnknown(RRTexts::notesNotConsulted);
        self->finishCheck(run, linkedWork, {});
        co_return;
    }
    const bool usable = co_await ObsidianIndex::shared().run([](ObsidianIndexDatabase &db) { return db.isUsable(); });
    if (!isCurrent(self, run, stop))
        co_return;
    if (!usable) {
        self->setSourceStatus(vaultRow, RRTexts::indexUnavailable);
        self->appendUnknown(RRTexts::indexUnavailableQuestion);
        self->finishCheck(run, linkedWork, {});
        co_return;
    }
    self->setSourceStatus(vaultRow, RRTexts::findingNotes);
    const QString typed = run.noteQuery.trimmed();
    // A blank note query falls back to the pull request's title, stored in the run by the GitHub
    // step.
    const QString query = typed.isEmpty() ? run.title : typed;
    QList<VaultHit> hits = co_await VaultRecall::shared().searchVault(query, std::nullopt);
    if (!isCurrent(self, run, stop))
        co_return;
    if (hits.size() > excerptLimit)
        hits.resize(excerptLimit);
    QStringList blocks;
    QStringList paths;
    for (const VaultHit &hit : std::as_const(hits)) {
        const ObsidianChunk &chunk = hit.chunk;
        // A block starts like "Release > Steps [ops/release.md]", with the excerpt on the next
        // line. Several excerpts from one note add its path once.
        blocks << (QStringList { chunk.title } + chunk.headingPath).join(u" > "_s) + u" ["_s + chunk.path + u"]\n"_s + chunk.text;
        if (!paths.contains(chunk.path))
            paths << chunk.path;
    }
    // Sorting makes the snapshot's note list independent of the order of the hits.
    std::sort(paths.begin(), paths.end(), codePointLess);
    self->setSourceStatus(vaultRow, hits.isEmpty() ? RRTexts::noMatchingExcerpts : RRTexts::excerptsFound(hits.size()));
    self->setSourceEvidence(vaultRow, blocks.join(u"\n\n"_s));
    self->appendUnknown(hits.isEmpty() ? RRTexts::noNoteMatches : RRTexts::reviewExcerpts);
    self->finishCheck(run, linkedWork, paths);
}

void ReleaseReadinessModel::finishCheck(const Run &run, const QStringList &linkedWork, const QStringList &notePaths)
{
    // One time serves both the model and the snapshot, so the two agree. Nothing here suspends, so
    // the caller's currency test still holds.
    const QDateTime finished = now();
    setCheckedAt(finished);
    setDraft(ReleaseReadinessLogic::snapshotText(run.title, ReleaseReadinessLogic::pullRequestURL(run.pullRequest).toString(),
        m_blockers, m_unknowns, linkedWork, notePaths, finished));
    // The phase changes last, so whatever reacts to it finds the draft and the time already set.
    setPhase(Phase::findings);
    qCInfo(lcReadiness, "Release check finished: %lld blockers, %lld open questions", qlonglong(m_blockers.size()),
        qlonglong(m_unknowns.size()));
}
