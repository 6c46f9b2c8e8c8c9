// The link between GitHub repositories and the checkouts on disk: the names taken in the clone folder, the
// map from "owner/name" to a checkout (kept in "githubLocalRepoPaths"), and the scan that also takes in the
// repositories used last.
#pragma once

#include "integrations/git/LocalRepoScanner.h"

#include <QHash>
#include <QSet>
#include <QString>

class Settings;

namespace LocalCheckouts {

/// Names (hidden ones left out) present in the clone folder; empty when it cannot be listed.
QSet<QString> existingCloneFolderNames(const Settings &settings);
/// Lower-cased "owner/name" to folder for every checkout of a GitHub repository; the most recently active
/// checkout of a repository wins.
QHash<QString, QString> localCheckoutsBySlug(const QList<LocalRepoLogic::LocalRepo> &repos);
void saveLocalCheckoutPaths(Settings &settings, const QList<LocalRepoLogic::LocalRepo> &repos);
void rememberLocalCheckout(Settings &settings, const QString &slug, const QString &folder);
/// The default scan (depth 3, no linked worktrees) plus the remembered repositories it did not find; saves
/// the slug map.
LocalRepoScanner::ScanResult scanWithRecentRepos(Settings &settings);

/// A free folder name for a new clone of `name`: the name, else name-2 … name-99; nothing for an unusable
/// name or when all are taken.
std::optional<QString> cloneFolderName(const QString &name, const QSet<QString> &taken);

} // namespace LocalCheckouts
