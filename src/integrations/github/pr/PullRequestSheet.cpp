/*
 * Turns the flow's state into the maps and properties a QML view binds to, and sends the view's
 * actions back to the flow. Every flow change runs through flowChanged(), which seeds the editable
 * form when a review begins and then emits changed(). From then on the edits live here, not in the
 * flow, and submit() hands them over in one publishPullRequest() call. The maps are rebuilt on
 * each read, so nothing derived from the state can go stale between two reads.
 */
#include "integrations/github/pr/PullRequestSheet.h"

#include "integrations/github/pr/PRReviewLogic.h"
#include "integrations/github/pr/PullRequestFlow.h"

#include <QtCore/QTimer>

using namespace Qt::StringLiterals;

// The sheet keeps a plain reference to the flow, so the flow has to outlive it.
PullRequestSheet::PullRequestSheet(PullRequestFlow &flow, Actions actions, QObject *parent)
    : QObject(parent)
    , m_flow(flow)
    , m_actions(std::move(actions))
{
    connect(&flow, &PullRequestFlow::prFlowChanged, this, &PullRequestSheet::flowChanged);
    // Run once by hand, so a sheet made while a review is already open still gets its form filled.
    flowChanged();
}

// Returns a copy, with a closed flow standing in as preparing. Code that must tell the two apart
// has to ask m_flow.prFlow() itself, as flowChanged() does.
PRFlowState PullRequestSheet::shown() const
{
    return m_flow.prFlow().value_or(PRFlowState::preparing());
}

// A state without a context gives a default one, so the map builders need no check of their own.
PRContext PullRequestSheet::reviewContext() const
{
    return shown().context().value_or(PRContext {});
}

void PullRequestSheet::flowChanged()
{
    const PRFlowState state = shown();
    // A new review starts the form from its draft; the same case keeps the user's edits.
    if (state.kind == PRFlowState::Kind::review && m_lastKind != PRFlowState::Kind::review) {
        const PRContext context = reviewContext();
        m_title = context.draft.title;
        m_bodyText = context.draft.body;
        m_branch = context.draft.branch;
        m_mode = context.mode;
        // Ticks are indexes into draft.tests; kept over from an earlier draft they would mark
        // unrelated tests.
        m_checked.clear();
        m_showsDiff = false;
        Q_EMIT formChanged();
    }
    // Set only after the comparison above, which needs the previous kind. Leaving the review for
    // another state or closing the flow makes the next review reseed the form.
    m_lastKind = m_flow.prFlow() ? std::optional(state.kind) : std::nullopt;
    Q_EMIT changed();
}

QVariantMap PullRequestSheet::card() const
{
    return PRReviewCardLogic::card(shown());
}

QVariantMap PullRequestSheet::review() const
{
    const PRContext context = reviewContext();
    QVariantList lines;
    // An empty diff line is sent as one space so its row still has text, while its kind is judged
    // from the line itself.
    for (const QString &line : PRReviewFormLogic::diffLines(context.diff))
        lines.append(QVariantMap { { u"text"_s, line.isEmpty() ? u" "_s : line },
            { u"kind"_s, PRReviewFormLogic::diffLineKind(line) } });
    // Read from the context's mode, not m_mode, so the pull request stays listed after the user
    // switches the form to another mode. With none, the view gets an invalid QVariant, which QML
    // sees as undefined; an empty map would count as true there.
    QVariantMap existing;
    if (const auto &pr = context.mode.pullRequestToUpdate)
        existing = { { u"number"_s, pr->number }, { u"title"_s, pr->title }, { u"branch"_s, pr->branch } };
    return { { u"slug"_s, QString(context.owner + u'/' + context.name) }, { u"baseBranch"_s, context.baseBranch },
        { u"canOpenPR"_s, context.canOpenPR }, { u"canPushToBase"_s, context.canPushToBase },
        { u"changedFiles"_s, context.changedFiles },
        { u"fileCount"_s, PRReviewCardLogic::fileCount(context.changedFiles.size()) }, { u"diffLines"_s, lines },
        { u"hasDiff"_s, !context.diff.isEmpty() }, { u"tests"_s, context.draft.tests },
        { u"gaps"_s, context.draft.gaps }, { u"detectedSecrets"_s, context.detectedSecrets },
        { u"secretWarning"_s, PRReviewFormLogic::secretWarning(context.detectedSecrets) },
        { u"existingPR"_s, existing.isEmpty() ? QVariant() : QVariant(existing) } };
}

QVariantMap PullRequestSheet::form() const
{
    const PRContext context = reviewContext();
    const bool isIssue = m_mode.kind == PRMode::Kind::issue;
    // Counts ticks against the current tests only. With three tests and ticks on 0 and 2, ticked
    // is 2: anyChecked is true and allChecked false. With no tests allChecked is true as 0 equals
    // 0, but showsChecklist then hides the list.
    qsizetype ticked = 0;
    for (qsizetype i = 0; i < context.draft.tests.size(); ++i)
        ticked += m_checked.contains(int(i)) ? 1 : 0;
    return { { u"modeTitle"_s, PRReviewFormLogic::modeTitle(m_mode, context.baseBranch) },
        { u"modeSymbol"_s, PRReviewFormLogic::modeSymbol(m_mode) },
        { u"menu"_s, PRReviewFormLogic::modeMenu(context, m_mode) },
        { u"modeHelp"_s,
            context.canOpenPR ? u"How this is published — nothing changes until you confirm"_s
                              : u"This checkout has nothing to commit, so it can only be filed as an issue"_s },
        { u"titlePlaceholder"_s, PRReviewFormLogic::titlePlaceholder(m_mode) },
        { u"bodyPlaceholder"_s, PRReviewFormLogic::bodyPlaceholder(m_mode) },
        { u"caption"_s, PRReviewFormLogic::modeCaption(m_mode, context.baseBranch) },
        { u"submitTitle"_s, PRReviewFormLogic::submitTitle(m_mode, context.baseBranch) },
        { u"submitRole"_s, PRReviewFormLogic::submitRole(m_mode) },
        { u"canSubmit"_s, PRReviewFormLogic::canSubmit(m_title, m_branch, m_mode) },
        { u"checkCount"_s, PRReviewFormLogic::checklistCount(ticked, context.draft.tests.size()) },
        { u"anyChecked"_s, ticked > 0 }, { u"allChecked"_s, ticked == context.draft.tests.size() },
        { u"checklistCaption"_s, PRReviewFormLogic::checklistCaption(m_mode) },
        { u"showsChecklist"_s, !isIssue && !context.draft.tests.isEmpty() },
        { u"showsNotes"_s, !context.draft.gaps.isEmpty() },
        { u"notesLabel"_s, isIssue ? u"MISSING FROM THIS REPORT"_s : u"REVIEW NOTES"_s },
        { u"notesCaption"_s,
            isIssue ? u"For you before you file — this list isn't added to the issue."_s
                    : u"This private review list is never published."_s },
        { u"showsChanges"_s, !isIssue && !context.diff.isEmpty() } };
}

QVariantMap PullRequestSheet::picker() const
{
    const PRFlowState state = shown();
    const PRRepoPicker &picker = state.picker;
    QVariantList rows;
    for (const RepoRow &row : picker.browser.visible) {
        // An unset cloningSlug equals no slug, so no row shows as cloning.
        rows.append(QVariantMap { { u"slug"_s, row.repo.slug() }, { u"name"_s, row.repo.name },
            { u"isPrivate"_s, row.repo.isPrivate }, { u"hasCheckout"_s, row.localPath.has_value() },
            { u"isCloning"_s, picker.browser.cloningSlug == row.repo.slug() } });
    }
    QString empty;
    // Chosen by the query alone, even while loading or with rows present; the view decides when to
    // show it.
    if (!picker.browser.query.isEmpty())
        empty = QString(u"Nothing matches “"_s + picker.browser.query + u"”."_s);
    else
        empty = u"No repositories on this account."_s;
    return { { u"loading"_s, picker.isLoading }, { u"error"_s, picker.error.value_or(QString()) },
        { u"hasError"_s, picker.error.has_value() }, { u"rows"_s, rows },
        { u"busy"_s, picker.browser.cloningSlug.has_value() }, { u"query"_s, picker.browser.query },
        { u"notice"_s, picker.browser.notice.value_or(QString()) }, { u"empty"_s, empty } };
}

QString PullRequestSheet::mode() const
{
    return PRReviewFormLogic::modeName(m_mode);
}

QVariantList PullRequestSheet::checkedTests() const
{
    // QSet has no fixed order, so the indexes are sorted to give the view a steady list: ticks on
    // 2 and 0 come out as 0, 2.
    QList<int> sorted(m_checked.cbegin(), m_checked.cend());
    std::sort(sorted.begin(), sorted.end());
    QVariantList list;
    for (int i : sorted)
        list.append(i);
    return list;
}

void PullRequestSheet::setTitle(const QString &text)
{
    // Signalling only real changes keeps a two-way bound text field from looping. The signal also
    // refreshes form(), whose canSubmit depends on the title.
    if (text != m_title) {
        m_title = text;
        Q_EMIT formChanged();
    }
}

void PullRequestSheet::setBodyText(const QString &text)
{
    if (text != m_bodyText) {
        m_bodyText = text;
        Q_EMIT formChanged();
    }
}

void PullRequestSheet::setBranch(const QString &text)
{
    if (text != m_branch) {
        m_branch = text;
        Q_EMIT formChanged();
    }
}

void PullRequestSheet::setShowsDiff(bool shows)
{
    if (shows != m_showsDiff) {
        m_showsDiff = shows;
        Q_EMIT formChanged();
    }
}

void PullRequestSheet::setMode(const QString &name)
{
    const PRContext context = reviewContext();
    const std::optional<PRMode> mode = PRReviewFormLogic::modeNamed(name, context);
    // A refused name leaves the mode as it was and emits nothing. Without canOpenPR no switch is
    // accepted at all; pushing to the base needs canPushToBase as well.
    if (!mode || !context.canOpenPR || (mode->kind == PRMode::Kind::pushToBase && !context.canPushToBase))
        return;
    m_mode = *mode;
    Q_EMIT formChanged();
}

void PullRequestSheet::toggleTest(int index)
{
    // With three tests only 0 to 2 pass, which keeps m_checked free of indexes that match no test.
    if (index < 0 || index >= reviewContext().draft.tests.size())
        return;
    // remove() returns false when the index was not ticked, so one call both tests and unticks.
    if (!m_checked.remove(index))
        m_checked.insert(index);
    Q_EMIT formChanged();
}

void PullRequestSheet::submit()
{
    // The form fields outlive the review, so the state is checked again here: a late click after
    // the flow has moved on publishes nothing.
    if (shown().kind != PRFlowState::Kind::review || !PRReviewFormLogic::canSubmit(m_title, m_branch, m_mode))
        return;
    const PRContext context = reviewContext();
    m_flow.publishPullRequest(m_title.trimmed(),
        PRReviewFormLogic::composedBody(m_bodyText, m_mode, context.draft.tests, m_checked), m_branch.trimmed(),
        m_mode);
}

// An unknown action, a callback that was not set or a state that does not fit the action does
// nothing.
void PullRequestSheet::perform(const QString &action)
{
    const PRFlowState state = shown();
    if (action == u"browseRepos")
        browseRepos();
    else if (action == u"chooseFolder" && m_actions.chooseFolder)
        m_actions.chooseFolder();
    else if (action == u"dismiss")
        dismiss();
    else if (action == u"open" && state.kind == PRFlowState::Kind::done && m_actions.open)
        m_actions.open(state.url);
    else if (action == u"openSettings") {
        // Closes the flow at once, not through the deferred dismiss(), so it is gone before the
        // settings open.
        m_flow.dismissPullRequestFlow();
        if (m_actions.openSettings)
            m_actions.openSettings();
    } else if (action == u"tryAgain" && state.kind == PRFlowState::Kind::failed && state.prContext) {
        // The very draft the failed attempt carried, not a later edit.
        const PRContext &retry = *state.prContext;
        // Sent as stored, without another pass through composedBody(). `retry` points into the
        // local copy of the state, so it stays valid when publishing replaces the flow's own.
        m_flow.publishPullRequest(retry.draft.title, retry.draft.body, retry.draft.branch, retry.mode);
    }
}

void PullRequestSheet::browseRepos()
{
    m_flow.choosePullRequestRepository();
}

void PullRequestSheet::repoQuery(const QString &text)
{
    m_flow.updatePullRequestRepoPicker(text);
}

void PullRequestSheet::repoPick(const QString &slug)
{
    // Walks a copy of the state, so `row` survives whatever the pick does to the flow. A slug no
    // longer among the visible rows is ignored.
    for (const RepoRow &row : shown().picker.browser.visible) {
        if (row.repo.slug() == slug) {
            m_flow.pickPullRequestRepository(row);
            return;
        }
    }
}

void PullRequestSheet::repoCancel()
{
    m_flow.cancelPullRequestRepoPicker();
}

void PullRequestSheet::useFolder(const QUrl &folder)
{
    // An empty URL is not a local file, so it starts nothing.
    if (folder.isLocalFile())
        m_flow.startPullRequestFlow(folder.toLocalFile());
}

void PullRequestSheet::dismiss()
{
    // Deferred: the card that asked is not torn down under its own click.
    QPointer<PullRequestFlow> flow(&m_flow);
    // As context object, `this` cancels the call if the sheet is destroyed first; the QPointer
    // covers the flow being destroyed first.
    QTimer::singleShot(0, this, [flow] {
        if (flow)
            flow->dismissPullRequestFlow();
    });
}
