// The sentences of the release readiness check, in one place. Counts are plain decimal numbers; a
// count of one takes the singular.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ReleaseReadinessTexts {

using namespace Qt::StringLiterals;

// Row ids and statuses.
inline const QString githubRow = u"GitHub"_s;
// `inline` gives each of these constants one object for the whole program, however many source
// files include this header.
inline const QString linearRow = u"Linear"_s;
inline const QString vaultRow = u"Obsidian"_s;
inline const QString waiting = u"Waiting"_s;
inline const QString readingPullRequest = u"Reading PR and checks…"_s;
inline const QString pullRequestRead = u"PR read · check coverage limited"_s;
inline const QString couldNotReadPullRequest = u"Could not read PR"_s;
inline const QString noIssueReferences = u"No issue references found"_s;
inline const QString linearNotConnected = u"Not connected"_s;
// An absent vault, an unusable index and a search without hits are kept apart as three statuses;
// each has a longer sentence among the open questions.
inline const QString noVaultConnected = u"No vault connected"_s;
inline const QString indexUnavailable = u"Index unavailable"_s;
inline const QString findingNotes = u"Finding project notes…"_s;
inline const QString noMatchingExcerpts = u"No matching excerpts"_s;
// `index` is printed as given, so the first issue must come in as 1: readingIssue(2, 5) gives
// "Reading 2 of 5…".
[[nodiscard]] inline QString readingIssue(int index, int count)
{
    return u"Reading "_s + QString::number(index) + u" of "_s + QString::number(count) + u"…"_s;
}
/// `count` and the noun, singular for one ("1 check", "2 checks").
[[nodiscard]] inline QString counted(qsizetype count, const QString &one, const QString &many)
{
    // Only exactly one takes the singular, so zero reads "0 checks".
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}
[[nodiscard]] inline QString issuesRead(qsizetype count) { return counted(count, u"issue"_s, u"issues"_s) + u" read"_s; }
// Counts the issues that failed, not those read: two failures give "Partial · 2 unavailable".
[[nodiscard]] inline QString partialIssues(int failed) { return u"Partial · "_s + QString::number(failed) + u" unavailable"_s; }
[[nodiscard]] inline QString excerptsFound(qsizetype count) { return counted(count, u"excerpt"_s, u"excerpts"_s) + u" found"_s; }

// Errors of the model.
inline const QString connectGitHub = u"Connect GitHub in Settings › Integrations."_s;
inline const QString noRepositories = u"No repositories are visible to this GitHub connection."_s;
inline const QString unreadablePullRepository = u"That pull request's repository could not be read."_s;
inline const QString gitHubFallback = u"GitHub returned an unexpected response."_s;
inline const QString linearFallback = u"Linear returned an unexpected response."_s;
inline const QString slackFallback = u"Slack returned an unexpected response."_s;
inline const QString connectSlack = u"Connect Slack in Settings › Integrations to review a post. You can still copy the draft."_s;
inline const QString noChannels = u"No channels available for this connection."_s;
// The contract of ReleaseReadinessPorts::openSlackDraft quotes this sentence word for word; change
// both together.
inline const QString reconnectSlack = u"Reconnect Slack in Settings › Integrations, then retry."_s;

// Blockers.
[[nodiscard]] inline QString failingCheck(const QString &name) { return u"Failing check: "_s + name; }
// The verb is left out so that the sentence fits both numbers: "1 check still pending.", "3 checks
// still pending."
[[nodiscard]] inline QString pendingChecks(int count) { return counted(count, u"check"_s, u"checks"_s) + u" still pending."_s; }
[[nodiscard]] inline QString changesRequested(int count)
{
    return counted(count, u"reviewer"_s, u"reviewers"_s) + u" requested changes."_s;
}
inline const QString stillDraft = u"The pull request is still a draft."_s;
// `state` lands in the middle of the sentence unchanged, so it should be a lower-case word:
// "closed" gives "The pull request is closed; verify the intended release target."
[[nodiscard]] inline QString notOpen(const QString &state)
{
    return u"The pull request is "_s + state + u"; verify the intended release target."_s;
}
inline const QString mergeConflicts = u"GitHub reports merge conflicts."_s;

// Open questions.
inline const QString commentLimit = u"Only the first 30 PR comments are shown; review the full discussion on GitHub."_s;
// The reason ends the sentence and no full stop is added, so `reason` has to bring its own, as the
// fallback sentences above do.
[[nodiscard]] inline QString discussionUnreadable(const QString &reason) { return u"PR discussion could not be read: "_s + reason; }
inline const QString protectionUnverified
    = u"Required checks, branch protection and deployment status are not verified. GitHub check/review reads are best-effort."_s;
inline const QString noChecks = u"No CI checks were reported; they may be absent or unreadable."_s;
inline const QString noApproval = u"No approving review was reported."_s;
inline const QString noIssueReferencesQuestion = u"No Linear issue references found in the PR or supplied identifiers."_s;
// Expects at least one key, since an empty list would leave nothing after "Referenced issues:";
// noIssueReferencesQuestion covers that case. Two keys are joined as "ENG-1, ENG-2".
[[nodiscard]] inline QString linearNotConsulted(const QStringList &keys)
{
    return u"Linear was not consulted. Referenced issues: "_s + keys.join(u", "_s) + u"."_s;
}
// The state stands in brackets after the key, as in "ENG-7 (In Progress)".
[[nodiscard]] inline QString confirmIssue(const QString &key, const QString &state)
{
    return u"Confirm whether "_s + key + u" ("_s + state + u") must be completed for this release."_s;
}
// As with discussionUnreadable, the closing full stop must come from `reason`.
[[nodiscard]] inline QString issueUnreadable(const QString &key, const QString &reason) { return key + u" could not be read: "_s + reason; }
// The 12 is fixed in the text and only `count` varies, so it must match the limit the check
// applies, and the sentence makes sense only above it: 15 gives "Only 12 of 15 issue references
// were checked."
[[nodiscard]] inline QString issueLimit(qsizetype count)
{
    return u"Only 12 of "_s + QString::number(count) + u" issue references were checked."_s;
}
// Lower case and without a full stop, so that it can stand in the brackets of confirmIssue.
inline const QString unknownState = u"unknown state"_s;
inline const QString notesNotConsulted = u"Project notes were not consulted; connect an Obsidian vault."_s;
inline const QString indexUnavailableQuestion = u"The Obsidian index is unavailable; project notes were not consulted."_s;
inline const QString reviewExcerpts
    = u"Review the retrieved note excerpts for release requirements; their completeness and relevance are not verified."_s;
inline const QString noNoteMatches = u"No project-note matches; try a more specific search."_s;

// The snapshot.
inline const QString snapshotHeading = u"Release readiness: "_s;
// The trailing space lets a value be appended directly; the headings below that end in a bare
// colon have none.
inline const QString snapshotTime = u"Snapshot: "_s;
inline const QString blockersHeading = u"Blockers observed:"_s;
// The second sentence keeps an empty blocker list from being read as permission to release.
inline const QString noBlockers = u"No blockers found in the available signals. This is not a release approval."_s;
inline const QString linkedWorkHeading = u"Linked work:"_s;
inline const QString notesHeading = u"Project notes to review:"_s;
inline const QString verificationHeading = u"Still needs verification:"_s;
inline const QString bullet = u"• "_s;

} // namespace ReleaseReadinessTexts
