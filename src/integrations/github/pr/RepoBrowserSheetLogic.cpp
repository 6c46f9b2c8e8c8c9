/*
 * Builds the map the repository browser's view reads from a phase and a RepoBrowserContext. The
 * functions keep no state: sheet() calls the small text helpers, gathers local sections and GitHub
 * rows, then flattens both into "entries". RepoBrowserEntries::takeFrom() later moves that list
 * into a model and drops the nested ones. Optional values mostly become empty strings on the way,
 * which the view reads as nothing to show.
 */
#include "integrations/github/pr/RepoBrowserSheetLogic.h"

#include "integrations/github/pr/PRFlowState.h"
#include "integrations/github/pr/PRReviewLogic.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

namespace RepoBrowserSheetLogic {

QString subtitle(RepoBrowser::Phase phase, const RepoBrowserContext &context)
{
    switch (phase) {
    case RepoBrowser::Phase::browsing:
        // Counts the visible rows, so the number follows the current filter.
        return PRReviewCardLogic::repositoryCount(context.visible.size());
    case RepoBrowser::Phase::loading:
        return u"Loading repositories…"_s;
    case RepoBrowser::Phase::needsToken:
        return u"GitHub isn't connected"_s;
    case RepoBrowser::Phase::closed:
        return {};
    }
    return {};
}

std::optional<PRLoadingActivity> loadingActivity(RepoBrowser::Phase phase, const RepoBrowserContext &context)
{
    if (phase == RepoBrowser::Phase::loading)
        return PRLoadingActivity { u"Loading repositories…"_s, true };
    // Applies only while there is nothing at all to show and a scan or load is still running. The
    // first checkout found, a typed query or a remote error ends it, even if the other source is
    // still busy.
    if (phase == RepoBrowser::Phase::browsing && context.query.isEmpty() && context.localRepos.isEmpty()
        && context.all.isEmpty() && (context.isScanningDisk || context.isLoadingRemote) && !context.remoteError)
        return PRLoadingActivity { u"Finding your repositories…"_s, true };
    return std::nullopt;
}

QString sectionTitle(const LocalRepoLogic::Affiliation &affiliation)
{
    switch (affiliation.kind) {
    case LocalRepoLogic::Affiliation::Kind::personal:
        return u"Yours"_s;
    case LocalRepoLogic::Affiliation::Kind::localOnly:
        return u"Local only"_s;
    default:
        // Other kinds carry their own heading in the payload.
        return affiliation.payload;
    }
}

QString displayName(const LocalRepoLogic::LocalRepo &repo)
{
    // The origin's name wins over the folder's: a checkout in "work-copy" whose origin is named
    // "tools" shows as "tools". The folder name serves when there is no origin or it has no name.
    if (const auto origin = repo.originRemote(); origin && origin->repoName && !origin->repoName->isEmpty())
        return *origin->repoName;
    return QFileInfo(repo.path).fileName();
}

// Gives the parent folder, with the home folder shortened. With home "/home/a", "/home/a/src/app"
// becomes "~/src" and "/home/a/app" becomes "~".
QString folderText(const QString &path, const QString &home)
{
    QString parent = path;
    const qsizetype slash = parent.lastIndexOf(u'/');
    // For "/app" the slash is at 0 and left(0) would be empty, so the root is written out.
    parent = slash > 0 ? parent.left(slash) : u"/"_s;
    // The added slash keeps "/home/ab" from passing as a folder inside "/home/a".
    if (!home.isEmpty() && (parent == home || parent.startsWith(home + u'/')))
        return u"~"_s + parent.mid(home.size());
    return parent;
}

// No label means no push is offered. The order matters: a detached head is ruled out first, then a
// branch without upstream gets "Publish" whatever its ahead count. With an upstream, 3 ahead gives
// "Push 3" and 0 gives none.
std::optional<QString> pushLabel(const GitService::PushState &state)
{
    if (state.isDetached)
        return std::nullopt;
    if (!state.upstream)
        return u"Publish"_s;
    if (state.ahead > 0)
        return u"Push "_s + QString::number(state.ahead);
    return std::nullopt;
}

// With upstream origin/main, 1 ahead, 2 behind and 3 uncommitted files this reads "Push 1 commit
// to origin/main · 2 behind as of your last fetch · 3 uncommitted changes not included". sheet()
// asks for it only when pushLabel() gave a label, so "Push 0 commits" does not come up there.
QString pushHelp(const GitService::PushState &state)
{
    QString text;
    if (state.upstream)
        text = u"Push "_s + QString::number(state.ahead) + (state.ahead == 1 ? u" commit"_s : u" commits"_s) + u" to "_s
            + *state.upstream;
    else
        text = u"Push "_s + state.branch + u" to origin for the first time"_s;
    if (state.behind > 0)
        text += u" · "_s + QString::number(state.behind) + u" behind as of your last fetch"_s;
    // An unknown count is left out just like zero.
    if (state.uncommittedFiles && *state.uncommittedFiles > 0)
        text += u" · "_s + QString::number(*state.uncommittedFiles)
            + (*state.uncommittedFiles == 1 ? u" uncommitted change"_s : u" uncommitted changes"_s)
            + u" not included"_s;
    return text;
}

QString accessHint(const QStringList &roots)
{
    QStringList names;
    for (const QString &root : roots) {
        QString trimmed = root;
        // QFileInfo::fileName() is empty for a path ending in a slash, so "/data/src/" is cut to
        // "/data/src" to yield "src". The size check stops at the root.
        while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
            trimmed.chop(1);
        names.append(QFileInfo(trimmed).fileName());
    }
    return names.join(u", "_s)
        + u" — check that Quorvel can read them (folder permissions), then scan again."_s;
}

QString githubSectionText(const RepoBrowserContext &context)
{
    // The first match wins, and an error comes before rows already loaded. An empty result tells
    // sheet() to list the rows, of which there may be none yet while loading.
    if (context.remoteError)
        return *context.remoteError;
    if (!context.visible.isEmpty() || context.isLoadingRemote)
        return {};
    if (!context.query.isEmpty())
        return u"No repository on GitHub matches “"_s + context.query + u"”."_s;
    return u"Connect GitHub in Settings to list, search, and clone your repositories."_s;
}

std::pair<QString, QString> emptyTexts(const RepoBrowserContext &context)
{
    if (context.query.isEmpty())
        return { u"No repositories"_s, QString() };
    return { u"No repository matches “"_s + context.query + u"”"_s,
        context.isSearchingRemote ? u"Searching all of GitHub…"_s : u"Try a shorter search, or the owner's name."_s };
}

QVariantMap sheet(RepoBrowser::Phase phase, const RepoBrowserContext &context, const QString &home)
{
    QVariantList sections;
    for (const auto &[affiliation, rows] : localSections(context)) {
        QVariantList items;
        for (const LocalRepoRow &row : rows) {
            QVariantMap item { { u"path"_s, row.repo.path }, { u"name"_s, displayName(row.repo) },
                { u"branch"_s, row.repo.branch.value_or(QString()) }, { u"active"_s, row.isActive },
                { u"summary"_s, row.digest ? row.digest->summary : QString() },
                { u"stack"_s, row.digest ? row.digest->stack.value_or(QString()) : QString() },
                { u"folder"_s, folderText(row.repo.path, home) }, { u"pushing"_s, row.isPushing } };
            // A missing push state and an unknown count both fall back to 0, which leaves the text
            // empty.
            const int uncommitted = row.pushState ? row.pushState->uncommittedFiles.value_or(0) : 0;
            item.insert(u"uncommitted"_s,
                uncommitted > 0 ? QString(QString::number(uncommitted) + u" uncommitted"_s) : QString());
            const std::optional<QString> label = row.pushState ? pushLabel(*row.pushState) : std::nullopt;
            item.insert(u"pushLabel"_s, label.value_or(QString()));
            // Label and help are filled together or not at all.
            item.insert(u"pushHelp"_s, label ? pushHelp(*row.pushState) : QString());
            items.append(item);
        }
        sections.append(QVariantMap { { u"title"_s, sectionTitle(affiliation) },
            { u"collaborator"_s, affiliation.kind == LocalRepoLogic::Affiliation::Kind::organization },
            { u"count"_s, int(rows.size()) }, { u"rows"_s, items } });
    }
    QVariantList rows;
    for (qsizetype i = 0; i < context.visible.size(); ++i) {
        const RepoRow &row = context.visible.at(i);
        // "last" marks the final row, which is why the loop runs by index. An unset expandedSlug
        // or cloningSlug matches no row, and a webURL that QUrl cannot parse is sent as empty.
        rows.append(QVariantMap { { u"slug"_s, row.repo.slug() }, { u"name"_s, row.repo.name },
            { u"owner"_s, row.repo.owner }, { u"description"_s, row.repo.description },
            { u"language"_s, row.repo.language }, { u"isPrivate"_s, row.repo.isPrivate },
            { u"cloned"_s, row.localPath.has_value() }, { u"archived"_s, row.repo.isArchived },
            { u"expanded"_s, context.expandedSlug == row.repo.slug() },
            { u"cloning"_s, context.cloningSlug == row.repo.slug() },
            { u"last"_s, i == context.visible.size() - 1 }, { u"localPath"_s, row.localPath.value_or(QString()) },
            { u"webURL"_s, QUrl(row.repo.webURL).isValid() && !row.repo.webURL.isEmpty() ? row.repo.webURL : QString() } });
    }
    QVariantList branches;
    for (const BranchSummary &branch : context.branches)
        branches.append(QVariantMap { { u"name"_s, branch.name }, { u"isDefault"_s, branch.isDefault },
            { u"isProtected"_s, branch.isProtected } });
    // One flat list for a lazily built view: the local part, then the GitHub part.
    QVariantList entries;
    // One section of two checkouts plus two GitHub rows gives eight entries: localHeader, section,
    // local, local, divider, githubHeader, github, github. With no visible checkout the list
    // starts at githubHeader.
    if (!context.localVisible.isEmpty()) {
        entries.append(QVariantMap { { u"kind"_s, u"localHeader"_s } });
        // This hint appears only alongside visible checkouts; the "accessHint" key below carries
        // the same text in either case.
        if (!context.unreadableRoots.isEmpty())
            entries.append(QVariantMap { { u"kind"_s, u"hint"_s }, { u"text"_s, accessHint(context.unreadableRoots) } });
        for (const QVariant &section : sections) {
            QVariantMap header = section.toMap();
            // Taking the rows out of the header's copy keeps them from being sent twice within
            // "entries"; `sections` itself is unchanged.
            const QVariantList sectionRows = header.take(u"rows"_s).toList();
            header.insert(u"kind"_s, u"section"_s);
            entries.append(header);
            for (const QVariant &local : sectionRows) {
                QVariantMap entry = local.toMap();
                entry.insert(u"kind"_s, u"local"_s);
                entries.append(entry);
            }
        }
        entries.append(QVariantMap { { u"kind"_s, u"divider"_s } });
    }
    entries.append(QVariantMap { { u"kind"_s, u"githubHeader"_s } });
    // A text replaces the GitHub rows in the flat list, so a remote error hides them here while
    // "rows" still holds them.
    if (const QString text = githubSectionText(context); !text.isEmpty()) {
        entries.append(QVariantMap { { u"kind"_s, u"githubText"_s }, { u"text"_s, text } });
    } else {
        for (const QVariant &row : rows) {
            QVariantMap entry = row.toMap();
            entry.insert(u"kind"_s, u"github"_s);
            entries.append(entry);
        }
    }
    const auto [emptyTitle, emptyDetail] = emptyTexts(context);
    QString phaseName;
    switch (phase) {
    case RepoBrowser::Phase::closed:
        phaseName = u"closed"_s;
        break;
    case RepoBrowser::Phase::loading:
        phaseName = u"loading"_s;
        break;
    case RepoBrowser::Phase::needsToken:
        phaseName = u"needsToken"_s;
        break;
    case RepoBrowser::Phase::browsing:
        phaseName = u"browsing"_s;
        break;
    }
    // showsList is also true while GitHub is loading with both lists empty, so the empty texts do
    // not have to appear too early. localCount counts all local checkouts, not just those matching
    // the query.
    return { { u"phase"_s, phaseName }, { u"subtitle"_s, subtitle(phase, context) }, { u"query"_s, context.query },
        { u"notice"_s, context.notice.value_or(QString()) }, { u"searching"_s, context.isSearchingRemote },
        { u"cloningAny"_s, context.cloningSlug.has_value() },
        { u"showsList"_s, !context.localVisible.isEmpty() || !context.visible.isEmpty() || context.isLoadingRemote },
        { u"emptyTitle"_s, emptyTitle }, { u"emptyDetail"_s, emptyDetail },
        { u"localCount"_s, int(context.localRepos.size()) }, { u"scanning"_s, context.isScanningDisk },
        { u"accessHint"_s, context.unreadableRoots.isEmpty() ? QString() : accessHint(context.unreadableRoots) },
        { u"sections"_s, sections }, { u"entries"_s, entries }, { u"loadingRemote"_s, context.isLoadingRemote },
        { u"githubText"_s, githubSectionText(context) }, { u"rows"_s, rows }, { u"branches"_s, branches },
        { u"loadingBranches"_s, context.isLoadingBranches } };
}

} // namespace RepoBrowserSheetLogic
