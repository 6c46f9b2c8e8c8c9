// What the repository browser screen shows: its subtitle, the local checkouts by affiliation with their
// push controls, the GitHub rows and the empty texts. Pure functions of the browser's state.
#pragma once

#include "integrations/git/RepoBrowser.h"
#include "integrations/github/pr/PRFlowState.h"

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace RepoBrowserSheetLogic {

/// "1 repository" / "N repositories" while browsing (GitHub rows only); the other phases' texts.
[[nodiscard]] QString subtitle(RepoBrowser::Phase phase, const RepoBrowserContext &context);
/// "Yours", "Local only", the organization's or the host's name.
[[nodiscard]] QString sectionTitle(const LocalRepoLogic::Affiliation &affiliation);
/// The origin's repository name, else the folder's name.
[[nodiscard]] QString displayName(const LocalRepoLogic::LocalRepo &repo);
/// The folder that holds the checkout, with the home folder written "~".
[[nodiscard]] QString folderText(const QString &path, const QString &home);
/// "Publish", "Push N", or none when there is nothing to push (or the checkout is detached).
[[nodiscard]] std::optional<QString> pushLabel(const GitService::PushState &state);
/// The push button's help text.
[[nodiscard]] QString pushHelp(const GitService::PushState &state);
/// The unreadable folders' names and what to do about them.
[[nodiscard]] QString accessHint(const QStringList &roots);
/// The text of the GitHub section when it lists no rows; empty while it lists rows.
[[nodiscard]] QString githubSectionText(const RepoBrowserContext &context);
/// The empty state's title and, for a typed query, its second line.
[[nodiscard]] std::pair<QString, QString> emptyTexts(const RepoBrowserContext &context);

/// The progress strip the panel shows instead of the screen: while loading, and while the first scan and
/// the first GitHub fetch run with nothing to list and no query typed; none otherwise.
[[nodiscard]] std::optional<PRLoadingActivity> loadingActivity(RepoBrowser::Phase phase, const RepoBrowserContext &context);

/// Everything the screen draws: { phase, subtitle, query, notice, searching, showsList, emptyTitle,
/// emptyDetail, localCount, scanning, accessHint, sections: [{ title, collaborator, count, rows: [{ path,
/// name, branch, active, summary, stack, folder, uncommitted, pushLabel, pushHelp, pushing }] }],
/// loadingRemote, githubText, rows: [{ slug, name, owner, description, language, isPrivate, cloned,
/// archived, expanded, cloning, last }], branches: [{ name, isDefault, isProtected }], loadingBranches }.
[[nodiscard]] QVariantMap sheet(RepoBrowser::Phase phase, const RepoBrowserContext &context, const QString &home);

} // namespace RepoBrowserSheetLogic
