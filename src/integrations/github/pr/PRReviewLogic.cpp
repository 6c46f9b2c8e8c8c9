/*
 * Turns the state of the "/pr" flow into the strings and maps its card displays, and holds the
 * rules of the review form. One half maps a whole state to a single map with a title, a body kind,
 * a status block and buttons; for review and picker states it just names the body and leaves
 * status and buttons empty. The other half answers the form's questions: whether it can be
 * submitted, what body text results, which modes the menu offers and how diff lines are classed.
 * Everything is computed from the arguments, apart from one query of the GitHub sign-in
 * configuration. Modes leave as names and come back through the matching lookup, so the two must
 * agree.
 */
#include "integrations/github/pr/PRReviewLogic.h"

#include "base/text/TextHelpers.h"
#include "integrations/github/GitHubOAuth.h"

using namespace Qt::StringLiterals;

namespace {

// A mode without a pull request yields the number of a default ExistingPR, so callers can ask for
// it in every mode and use the result just where it applies.
qint64 prNumber(const PRMode &mode)
{
    return mode.pullRequestToUpdate.value_or(ExistingPR {}).number;
}

// The action is a plain string, so whatever handles the button has to match these spellings
// exactly.
QVariantMap button(const QString &label, const QString &role, const QString &key, const QString &action)
{
    return { { u"label"_s, label }, { u"role"_s, role }, { u"key"_s, key }, { u"action"_s, action } };
}

// Footnote and link start out empty so that each status map has the same set of keys. The cases in
// card() that need one of them replace it afterwards with insert().
QVariantMap status(const QString &glyph, const QString &symbol, const QString &layout, const QString &title,
    const QString &detail, int lines, bool selectable)
{
    return { { u"glyph"_s, glyph }, { u"symbol"_s, symbol }, { u"layout"_s, layout }, { u"title"_s, title },
        { u"detail"_s, detail }, { u"footnote"_s, QString() }, { u"link"_s, QString() }, { u"lines"_s, lines },
        { u"selectable"_s, selectable } };
}

QString slugOf(const PRContext &context)
{
    return context.owner + u'/' + context.name;
}

} // namespace

namespace PRReviewCardLogic {

// Only exactly one takes the singular, so zero reads "0 files".
QString fileCount(qsizetype count)
{
    return count == 1 ? u"1 file"_s : QString::number(count) + u" files"_s;
}

QString repositoryCount(qsizetype count)
{
    return count == 1 ? u"1 repository"_s : QString::number(count) + u" repositories"_s;
}

// Each case fills the locals it needs and leaves the others at their empty defaults; the map is
// assembled once after the switch. A new kind therefore needs a case here, or it shows an empty
// title with the body "status".
QVariantMap card(const PRFlowState &state)
{
    using Kind = PRFlowState::Kind;
    QVariantMap card;
    QString title;
    QString subtitle;
    QString trailing;
    QString body = u"status"_s;
    QVariantMap view;
    QVariantList buttons;
    // The kinds that carry no context get a default one here. Code that must know whether a
    // context was really given has to test state.prContext, as the failed case does.
    const PRContext context = state.prContext.value_or(PRContext {});
    // A finished state made by PRFlowState::done() keeps its mode in the state itself and has no
    // context, so the number has to come from a different place for that kind.
    const QString number = QString::number(prNumber(state.kind == Kind::done ? state.mode : context.mode));
    switch (state.kind) {
    case Kind::noRepo:
        title = u"Which repository?"_s;
        subtitle = u"GitHub isn't ready yet"_s;
        view = status(u"symbol"_s, u"folder.badge.questionmark"_s, u"standing"_s, u"Repository not found"_s,
            state.message, 4, true);
        buttons = { button(u"Browse Repos…"_s, u"primary"_s, u"confirm"_s, u"browseRepos"_s),
            button(u"Choose Folder…"_s, u"secondary"_s, u"none"_s, u"chooseFolder"_s),
            button(u"Cancel"_s, u"secondary"_s, u"cancel"_s, u"dismiss"_s) };
        break;
    case Kind::review:
        // The status map and the buttons stay empty here, because the body is "form" and not
        // "status".
        title = u"Review changes"_s;
        subtitle = u"GitHub needs your confirmation"_s;
        body = u"form"_s;
        break;
    case Kind::submitting: {
        trailing = slugOf(context);
        subtitle = u"Working — nothing has been pushed"_s;
        QString statusTitle;
        QString detail;
        switch (context.mode.kind) {
        case PRMode::Kind::updatePullRequest:
            title = u"Updating PR #"_s + number + u"…"_s;
            statusTitle = u"Adding your changes to PR #"_s + number;
            detail = u"Committing the reviewed changes and pushing them to the pull request's branch."_s;
            break;
        case PRMode::Kind::pullRequest:
            title = u"Opening pull request…"_s;
            statusTitle = u"Publishing the pull request"_s;
            detail = u"Committing the reviewed changes, pushing the branch, and asking GitHub to open the PR."_s;
            break;
        case PRMode::Kind::pushToBase:
            title = u"Pushing to "_s + context.baseBranch + u"…"_s;
            statusTitle = u"Publishing directly to the default branch"_s;
            detail = u"Committing the reviewed changes and pushing them directly to "_s + context.baseBranch + u"."_s;
            break;
        case PRMode::Kind::issue:
            title = u"Opening issue…"_s;
            statusTitle = u"Creating the issue"_s;
            detail = u"Sending the reviewed title and description to GitHub."_s;
            break;
        }
        view = status(u"working"_s, QString(), u"transient"_s, statusTitle, detail, 0, false);
        // An issue involves no branch, so its footnote names the repository as owner/name; the
        // other modes show the draft's branch. The insert overwrites the empty footnote that
        // status() put there.
        view.insert(u"footnote"_s, context.mode.kind == PRMode::Kind::issue ? slugOf(context) : context.draft.branch);
        break;
    }
    case Kind::done: {
        subtitle = u"Finished"_s;
        QString statusTitle;
        QString detail;
        switch (state.mode.kind) {
        case PRMode::Kind::updatePullRequest:
            title = u"PR #"_s + number + u" updated"_s;
            statusTitle = u"PR #"_s + number + u" is up to date"_s;
            detail = u"Your commit is pushed and the pull request now includes it. You're still on its branch."_s;
            break;
        case PRMode::Kind::pullRequest:
            title = u"Pull request opened"_s;
            statusTitle = u"Pull request is live"_s;
            detail = u"The branch is published and the repository has been returned to its previous checkout."_s;
            break;
        case PRMode::Kind::pushToBase:
            title = u"Changes published"_s;
            statusTitle = u"Commit is live"_s;
            detail = u"The reviewed commit was pushed directly without opening a pull request."_s;
            break;
        case PRMode::Kind::issue:
            title = u"Issue opened"_s;
            statusTitle = u"Issue is live"_s;
            detail = u"GitHub accepted the issue."_s;
            break;
        }
        view = status(u"success"_s, QString(), u"standing"_s, statusTitle, detail, 0, false);
        // Overwrites the empty link from status(). An empty URL becomes an empty string, the same
        // value the other states have.
        view.insert(u"link"_s, state.url.toString());
        buttons = { button(state.mode.kind == PRMode::Kind::pushToBase ? u"View Commit"_s : u"Open on GitHub"_s,
                        u"primary"_s, u"confirm"_s, u"open"_s),
            button(u"Done"_s, u"secondary"_s, u"cancel"_s, u"dismiss"_s) };
        break;
    }
    case Kind::failed:
        title = u"Couldn't finish"_s;
        view = status(u"failure"_s, QString(), u"standing"_s, u"Something went wrong"_s, state.message, 5, true);
        // Tests the optional itself, since the local context has already been replaced by a
        // default when none was given. With a retry context the card can name the repository and
        // offer "Try Again"; without one, closing is the only button.
        if (state.prContext) {
            trailing = slugOf(context);
            subtitle = u"GitHub didn't accept it"_s;
            buttons = { button(u"Try Again"_s, u"primary"_s, u"confirm"_s, u"tryAgain"_s),
                button(u"Cancel"_s, u"secondary"_s, u"cancel"_s, u"dismiss"_s) };
        } else {
            subtitle = u"Nothing was sent to GitHub"_s;
            buttons = { button(u"Close"_s, u"primary"_s, u"cancel"_s, u"dismiss"_s) };
        }
        break;
    case Kind::choosingRepo:
        // As with the review form, the picker body gets no status block and no buttons from here.
        title = u"Choose a repository"_s;
        subtitle = u"Where should this pull request go?"_s;
        body = u"picker"_s;
        break;
    case Kind::preparing:
        title = u"Preparing…"_s;
        subtitle = u"Working — nothing has been pushed"_s;
        view = status(u"working"_s, QString(), u"transient"_s, u"Inspecting the repository"_s,
            u"Reading the diff and drafting a summary with code-aware checks."_s, 0, false);
        view.insert(u"footnote"_s, u"Nothing has been changed yet."_s);
        break;
    case Kind::needsToken:
        title = u"Connect GitHub"_s;
        subtitle = u"GitHub isn't ready yet"_s;
        view = status(u"symbol"_s, u"link"_s, u"standing"_s, u"GitHub isn't connected yet"_s,
            GitHubOAuth::isConfigured()
                ? u"Connect GitHub in Settings ▸ Integrations — one click and Quorvel can open pull requests and issues as you."_s
                : u"Paste a GitHub token in Settings ▸ Integrations and Quorvel can open pull requests and issues as you."_s,
            5, false);
        buttons = { button(u"Open Settings"_s, u"primary"_s, u"confirm"_s, u"openSettings"_s),
            button(u"Cancel"_s, u"secondary"_s, u"cancel"_s, u"dismiss"_s) };
        break;
    }
    // All six keys are written for every kind, even when empty, so a reader of the map need not
    // check whether a key exists.
    card.insert(u"title"_s, title);
    card.insert(u"subtitle"_s, subtitle);
    card.insert(u"trailing"_s, trailing);
    card.insert(u"body"_s, body);
    card.insert(u"status"_s, view);
    card.insert(u"buttons"_s, buttons);
    return card;
}

} // namespace PRReviewCardLogic

namespace PRReviewFormLogic {

// A title made of spaces and tabs counts as missing in each mode. The branch matters just for a
// new pull request: title "Fix" with an empty branch passes for pushToBase but not for
// pullRequest.
bool canSubmit(const QString &title, const QString &branch, const PRMode &mode)
{
    if (trimmedOfSpacesAndTabs(title).isEmpty())
        return false;
    return mode.kind != PRMode::Kind::pullRequest || !trimmedOfSpacesAndTabs(branch).isEmpty();
}

// Appends the checklist to the trimmed body as Markdown task items. The numbers in checked are
// positions in tests, so both must come from the same list; a position outside it has no effect.
// Body "Fix", tests "A" and "B" and checked {1} give "Fix", a blank line, the heading, a blank
// line, then "- [ ] A" and "- [x] B".
QString composedBody(const QString &bodyText, const PRMode &mode, const QStringList &tests, const QSet<int> &checked)
{
    const QString body = bodyText.trimmed();
    // Issues never receive the checklist, and without tests there would be a heading with nothing
    // under it.
    if (mode.kind == PRMode::Kind::issue || tests.isEmpty())
        return body;
    QStringList lines;
    for (qsizetype i = 0; i < tests.size(); ++i)
        lines.append(u"- ["_s + (checked.contains(int(i)) ? u"x"_s : u" "_s) + u"] "_s + tests.at(i));
    // The blank line before the heading is added only after a non-empty body, so a checklist on
    // its own starts directly with the heading.
    return (body.isEmpty() ? QString() : body + u"\n\n"_s) + u"## Verification checklist\n\n"_s + lines.join(u'\n');
}

QString modeCaption(const PRMode &mode, const QString &baseBranch)
{
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest:
        return u"Commits and pushes to "_s + mode.pullRequestToUpdate.value_or(ExistingPR {}).branch + u"."_s;
    case PRMode::Kind::pullRequest:
        return u"Pushes a review branch, then opens the pull request."_s;
    case PRMode::Kind::pushToBase:
        return u"Commits and pushes directly to origin/"_s + baseBranch + u"."_s;
    case PRMode::Kind::issue:
        return u"Opens an issue on GitHub."_s;
    }
    return {};
}

// Differs from modeTitle() for a new pull request and an issue, where the button names an action
// ("Create PR") and the menu names the thing ("Pull request").
QString submitTitle(const PRMode &mode, const QString &baseBranch)
{
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest:
        return u"Update PR #"_s + QString::number(prNumber(mode));
    case PRMode::Kind::pullRequest:
        return u"Create PR"_s;
    case PRMode::Kind::pushToBase:
        return u"Push to "_s + baseBranch;
    case PRMode::Kind::issue:
        return u"Create Issue"_s;
    }
    return {};
}

// Pushing to the base branch is the one mode that gets the warning role, as its commit goes there
// directly without a pull request.
QString submitRole(const PRMode &mode)
{
    return mode.kind == PRMode::Kind::pushToBase ? u"warning"_s : u"primary"_s;
}

QString modeTitle(const PRMode &mode, const QString &baseBranch)
{
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest:
        return u"Update PR #"_s + QString::number(prNumber(mode));
    case PRMode::Kind::pullRequest:
        return u"Pull request"_s;
    case PRMode::Kind::pushToBase:
        return u"Push to "_s + baseBranch;
    case PRMode::Kind::issue:
        return u"Issue"_s;
    }
    return {};
}

QString modeSymbol(const PRMode &mode)
{
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest:
        return u"arrow.triangle.merge"_s;
    case PRMode::Kind::pullRequest:
        return u"arrow.triangle.pull"_s;
    case PRMode::Kind::pushToBase:
        return u"bolt.fill"_s;
    case PRMode::Kind::issue:
        return u"exclamationmark.bubble"_s;
    }
    return {};
}

// The default covers updating a pull request and pushing to the base, where the title field holds
// the subject of a commit.
QString titlePlaceholder(const PRMode &mode)
{
    switch (mode.kind) {
    case PRMode::Kind::pullRequest:
        return u"Pull request title"_s;
    case PRMode::Kind::issue:
        return u"Issue title"_s;
    default:
        return u"Commit subject"_s;
    }
}

QString bodyPlaceholder(const PRMode &mode)
{
    return mode.kind == PRMode::Kind::pullRequest || mode.kind == PRMode::Kind::issue ? u"Add a description…"_s
                                                                                       : u"Optional commit notes"_s;
}

// These names are identifiers and not display text. modeNamed() compares against the same
// literals, so a spelling changed in one place must be changed in the other.
QString modeName(const PRMode &mode)
{
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest:
        return u"updatePullRequest"_s;
    case PRMode::Kind::pullRequest:
        return u"pullRequest"_s;
    case PRMode::Kind::pushToBase:
        return u"pushToBase"_s;
    case PRMode::Kind::issue:
        return u"issue"_s;
    }
    return {};
}

// Reverses modeName(). An unknown or empty name gives no mode, which includes the empty name of
// the explanatory row in modeMenu().
std::optional<PRMode> modeNamed(const QString &name, const PRContext &context)
{
    if (name == u"updatePullRequest") {
        // The name carries no pull request, so it has to be taken from the context; without one
        // there, the update mode cannot be rebuilt.
        if (!context.mode.pullRequestToUpdate)
            return std::nullopt;
        return PRMode::updatePullRequest(*context.mode.pullRequestToUpdate);
    }
    if (name == u"pullRequest")
        return PRMode::pullRequest();
    if (name == u"pushToBase")
        return PRMode::pushToBase();
    if (name == u"issue")
        return PRMode::issue();
    return std::nullopt;
}

// The rows on offer depend on the context, while current decides just the checkmark, so picking
// another mode does not change the list. With pull request 12 in the context, base main and no
// right to push, the rows are "Update PR #12", a disabled "Push to main", the note explaining why,
// and "Issue".
QVariantList modeMenu(const PRContext &context, const PRMode &current)
{
    const auto entry = [&](const PRMode &mode, bool enabled) {
        // Compares the kind alone, so two update modes count as the same even if their pull
        // requests differ.
        const bool isCurrent = mode.kind == current.kind;
        return QVariantMap { { u"title"_s, modeTitle(mode, context.baseBranch) },
            { u"symbol"_s, isCurrent ? u"checkmark"_s : modeSymbol(mode) }, { u"mode"_s, modeName(mode) },
            { u"enabled"_s, enabled }, { u"checked"_s, isCurrent } };
    };
    QVariantList menu;
    // Updating the existing pull request and opening a new one exclude each other: the menu has
    // exactly one of the two.
    if (const auto &existing = context.mode.pullRequestToUpdate)
        menu.append(entry(PRMode::updatePullRequest(*existing), true));
    else
        menu.append(entry(PRMode::pullRequest(), true));
    menu.append(entry(PRMode::pushToBase(), context.canPushToBase));
    // A disabled row that serves as a note. Its mode name is empty, so it stands for no mode.
    if (!context.canPushToBase)
        menu.append(QVariantMap { { u"title"_s, QString(u"Direct push needs /pr started on "_s + context.baseBranch) },
            { u"symbol"_s, QString() }, { u"mode"_s, QString() }, { u"enabled"_s, false }, { u"checked"_s, false } });
    menu.append(entry(PRMode::issue(), true));
    return menu;
}

QString secretWarning(const QStringList &labels)
{
    return u"A secret was on screen ("_s + labels.join(u", "_s)
        + u"). It was hidden from the draft — double-check the diff doesn't commit it."_s;
}

// Keeps the first 400 lines and drops the rest without a marker. Empty parts are kept and count
// towards the limit: a diff ending in a newline has an empty last line, and an empty diff gives
// one empty line.
QStringList diffLines(const QString &diff)
{
    QStringList lines = diff.split(u'\n');
    if (lines.size() > 400)
        lines.resize(400);
    return lines;
}

// Classifies by prefix alone, without looking at neighbouring lines. "+int a;" is added, "@@ -1 +1
// @@" is a hunk, and whatever matches no prefix, such as an "index" line, is context.
QString diffLineKind(const QString &line)
{
    // The three-character prefixes are excluded here and in the next test so that file lines such
    // as "+++ b/x" get past both and reach the header test.
    if (line.startsWith(u'+') && !line.startsWith(u"+++"_s))
        return u"added"_s;
    if (line.startsWith(u'-') && !line.startsWith(u"---"_s))
        return u"removed"_s;
    if (line.startsWith(u"@@"_s))
        return u"hunk"_s;
    if (line.startsWith(u"diff "_s) || line.startsWith(u"+++"_s) || line.startsWith(u"---"_s))
        return u"header"_s;
    return u"context"_s;
}

QString checklistCount(qsizetype ticked, qsizetype total)
{
    return QString::number(ticked) + u'/' + QString::number(total);
}

QString checklistCaption(const PRMode &mode)
{
    return mode.kind == PRMode::Kind::pullRequest
        ? u"Checked state is recorded in the pull request. Publishing doesn't require every item."_s
        : u"Checked state is recorded in the commit notes. Publishing doesn't require every item."_s;
}

} // namespace PRReviewFormLogic
