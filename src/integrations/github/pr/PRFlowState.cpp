/*
 * Builds the states of the "/pr" flow and derives from them what the progress row, the ledger
 * titles and the list of local checkouts show. Each factory starts from a default state and sets
 * just the fields its kind uses, so readers must look at the kind before they trust a field. The
 * text functions are pure and switch on that kind, or on the kind of the publishing mode inside
 * the context. The grouping of checkouts at the end is separate from the flow state and works on
 * the browser context alone.
 */
#include "integrations/github/pr/PRFlowState.h"

#include <QtCore/QHash>

using namespace Qt::StringLiterals;

PRFlowState PRFlowState::noRepo(QString message)
{
    PRFlowState state;
    state.kind = Kind::noRepo;
    state.message = std::move(message);
    return state;
}

PRFlowState PRFlowState::review(PRContext context)
{
    PRFlowState state;
    state.kind = Kind::review;
    state.prContext = std::move(context);
    return state;
}

PRFlowState PRFlowState::submitting(PRContext context)
{
    PRFlowState state;
    state.kind = Kind::submitting;
    state.prContext = std::move(context);
    return state;
}

PRFlowState PRFlowState::done(QUrl url, PRMode mode)
{
    PRFlowState state;
    state.kind = Kind::done;
    state.url = std::move(url);
    state.mode = std::move(mode);
    return state;
}

// An empty retry is a valid argument: context() then returns nothing for this state, and the card
// offers "Close" in place of "Try Again".
PRFlowState PRFlowState::failed(QString message, std::optional<PRContext> retry)
{
    PRFlowState state;
    state.kind = Kind::failed;
    state.message = std::move(message);
    state.prContext = std::move(retry);
    return state;
}

PRFlowState PRFlowState::choosingRepo(PRRepoPicker picker)
{
    PRFlowState state;
    state.kind = Kind::choosingRepo;
    state.picker = std::move(picker);
    return state;
}

PRFlowState PRFlowState::preparing()
{
    // A default-constructed state already has the kind preparing, so changing that default in the
    // struct would change what this returns.
    return PRFlowState {};
}

PRFlowState PRFlowState::needsToken()
{
    PRFlowState state;
    state.kind = Kind::needsToken;
    return state;
}

// Filters by kind, so a context left in a state of another kind is not handed out. For failed the
// result can still be empty, because the retry context is optional.
std::optional<PRContext> PRFlowState::context() const
{
    switch (kind) {
    case Kind::review:
    case Kind::submitting:
    case Kind::failed:
        return prContext;
    default:
        return std::nullopt;
    }
}

namespace PRFlowText {

QString noRepoMessage()
{
    return u"Quorvel couldn't tell which repository you're looking at. Choose the project folder to continue."_s;
}

QString directPublishRefused(const QString &base)
{
    return u"Direct publish is only available when /pr starts on "_s + base + u". No changes were made."_s;
}

std::optional<PRLoadingActivity> loadingActivity(const PRFlowState &state)
{
    switch (state.kind) {
    case PRFlowState::Kind::submitting: {
        // The fallback keeps the read below valid when a submitting state carries no context; the
        // row then describes a default context.
        const PRContext context = state.prContext.value_or(PRContext {});
        switch (context.mode.kind) {
        case PRMode::Kind::updatePullRequest:
            return PRLoadingActivity {
                u"Updating PR #"_s + QString::number(context.mode.pullRequestToUpdate.value_or(ExistingPR {}).number)
                    + u"…"_s,
                false };
        case PRMode::Kind::pullRequest:
            return PRLoadingActivity { u"Opening pull request…"_s, false };
        case PRMode::Kind::pushToBase:
            return PRLoadingActivity { u"Pushing to "_s + context.baseBranch + u"…"_s, false };
        case PRMode::Kind::issue:
            return PRLoadingActivity { u"Opening GitHub issue…"_s, false };
        }
        return std::nullopt;
    }
    case PRFlowState::Kind::choosingRepo:
        // Loading is tested before cloning, so with both set the row says that repositories are
        // loading.
        if (state.picker.isLoading)
            return PRLoadingActivity { u"Loading GitHub repositories…"_s, true };
        if (state.picker.browser.cloningSlug)
            return PRLoadingActivity { u"Cloning "_s + *state.picker.browser.cloningSlug + u"…"_s, true };
        return std::nullopt;
    case PRFlowState::Kind::preparing:
        return PRLoadingActivity { u"Preparing GitHub changes…"_s, true };
    default:
        return std::nullopt;
    }
}

QString ledgerTitlePrefix(const PRMode &mode)
{
    switch (mode.kind) {
    case PRMode::Kind::updatePullRequest:
        return u"Update to pull request"_s;
    case PRMode::Kind::pullRequest:
        return u"Pull request"_s;
    case PRMode::Kind::pushToBase:
        return u"Commit"_s;
    case PRMode::Kind::issue:
        return u"Issue"_s;
    }
    return {};
}

} // namespace PRFlowText

// Grouping works on the bare repositories, so the rows are set aside by path first and looked up
// again afterwards. With rows for /a, /b and /a again, two repositories are grouped and the third
// row is dropped.
QList<std::pair<LocalRepoLogic::Affiliation, QList<LocalRepoRow>>> localSections(const RepoBrowserContext &context)
{
    QHash<QString, LocalRepoRow> byPath;
    QList<LocalRepoLogic::LocalRepo> repos;
    for (const LocalRepoRow &row : context.localVisible) {
        if (byPath.contains(row.repo.path))
            continue; // the first row of a path stands for it
        byPath.insert(row.repo.path, row);
        repos.append(row.repo);
    }
    QList<std::pair<LocalRepoLogic::Affiliation, QList<LocalRepoRow>>> sections;
    // The order of the sections, and of the rows inside each, is the order this grouping returns;
    // nothing is sorted here.
    for (const auto &[affiliation, group] : LocalRepoLogic::groupedByAffiliation(repos, context.viewerLogin)) {
        QList<LocalRepoRow> rows;
        for (const LocalRepoLogic::LocalRepo &repo : group) {
            const auto found = byPath.constFind(repo.path);
            if (found != byPath.cend())
                rows.append(*found);
        }
        if (!rows.isEmpty())
            sections.append({ affiliation, rows });
    }
    return sections;
}
