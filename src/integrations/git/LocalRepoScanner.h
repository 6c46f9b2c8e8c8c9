// Finds the git checkouts on disk: walks likely folders to a small depth, recognises a checkout by its
// ".git" entry and reads remotes, branch and last activity from git's metadata files (git is never run).
#pragma once

#include "integrations/git/LocalRepoLogic.h"

#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcLocalRepoScanner)

class Settings;

namespace LocalRepoScanner {

inline constexpr int kFolderBudget = 20000;
inline constexpr int kDefaultDepth = 3;

struct Entry {
    QString path;
    QString name;
    bool isDirectory = false; ///< a folder, not through a link
    bool isSymlink = false;
};

struct ScanResult {
    QList<LocalRepoLogic::LocalRepo> repos;
    QStringList unreadableRoots;
    bool truncated = false;
};

/// The clone folder, the extra roots of the settings and the usual project folders of home, each an
/// existing folder, cleaned, none inside another.
QStringList defaultRoots(const Settings &settings);
/// The folder's entries (hidden ones included), or nothing when it cannot be listed.
std::optional<QList<Entry>> listDirectory(const QString &folder);
/// The checkout at `folder`, or nothing; `entries` is the folder's listing when the caller has it.
std::optional<LocalRepoLogic::LocalRepo> detect(
    const QString &folder, const std::optional<QList<Entry>> &entries = std::nullopt);
std::optional<QDateTime> lastActivity(const QString &gitDir, const QString &checkoutFolder);
/// Walks `roots` depth first, at most kFolderBudget listings over all roots; links are never followed.
ScanResult scan(const QStringList &roots, int maxDepth, bool includeLinkedWorktrees, int folderBudget = kFolderBudget);

} // namespace LocalRepoScanner
