// The last push state of every checkout, kept in the user defaults and reused until the checkout's HEAD log
// changes. The uncommitted-file count is never kept.
#pragma once

#include "integrations/git/GitService.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Settings;

namespace PushStateCache {

inline constexpr int kMaxEntries = 400;

struct Entry {
    QString fingerprint;
    QString branch;
    bool isDetached = false;
    std::optional<QString> upstream;
    int ahead = 0;
    int behind = 0;

    friend bool operator==(const Entry &, const Entry &) = default;
};

using Map = QHash<QString, Entry>;

/// "<seconds>:<size>" of the checkout's HEAD log, else of its ".git" entry, else "unknown".
QString fingerprint(const QString &repo);
Map load(const Settings &settings);
void save(Settings &settings, const Map &map);
std::optional<GitService::PushState> cachedState(Settings &settings, const QString &repo);
void store(Settings &settings, const GitService::PushState &state, const QString &fingerprint, const QString &repo);
/// Keeps only the entries of `repos`, at most kMaxEntries of them.
void prune(Settings &settings, const QStringList &repos);

} // namespace PushStateCache
