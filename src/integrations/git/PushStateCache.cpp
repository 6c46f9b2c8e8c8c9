/*
 * Keeps one JSON object in the settings, keyed by checkout path, so that a push state can be shown
 * again without asking git. A fingerprint made from file metadata decides whether an entry still
 * holds: cachedState compares the stored one with a fresh one, and a mismatch reads as no entry.
 * The caller passes the fingerprint to store, so it can be taken before git is asked. store and
 * prune read the whole map, change it and write it back.
 */
#include "integrations/git/PushStateCache.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace PushStateCache {

namespace {

// Empty when the path does not exist. Folders get size 0 and an invalid time counts as second 0,
// so a folder modified at second 1700000000 gives "1700000000:0".
std::optional<QString> pushCacheStamp(const QString &path, bool isFolder)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified().toUTC();
    const qint64 seconds = modified.isValid() ? modified.toSecsSinceEpoch() : 0;
    const qint64 size = isFolder || info.isDir() ? 0 : info.size();
    return QString::number(seconds) + u':' + QString::number(size);
}

} // namespace

QString fingerprint(const QString &repo)
{
    const QString dotGit = QDir::cleanPath(repo + u"/.git"_s);
    // The HEAD log counts only where .git is a folder. In a linked worktree .git is a file, and
    // that file is stamped instead.
    if (const auto log = pushCacheStamp(dotGit + u"/logs/HEAD"_s, false); log && QFileInfo(dotGit).isDir())
        return *log;
    if (const auto git = pushCacheStamp(dotGit, QFileInfo(dotGit).isDir()))
        return *git;
    return u"unknown"_s;
}

Map load(const Settings &settings)
{
    const QVariant stored = settings.storedValue(SettingsKeys::githubPushStateCache);
    QByteArray json;
    if (stored.typeId() == QMetaType::QString)
        json = stored.toString().toUtf8();
    else if (stored.typeId() == QMetaType::QByteArray)
        json = stored.toByteArray();
    else
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return {};
    Map map;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        if (!o.value("fingerprint"_L1).isString() || !o.value("branch"_L1).isString()
            || !o.value("isDetached"_L1).isBool() || !o.value("ahead"_L1).isDouble()
            || !o.value("behind"_L1).isDouble())
            return {}; // a damaged value counts as an empty cache
        Entry e;
        e.fingerprint = o.value("fingerprint"_L1).toString();
        e.branch = o.value("branch"_L1).toString();
        e.isDetached = o.value("isDetached"_L1).toBool();
        // A missing upstream is valid, since save writes the key only when there is one. A present
        // one of another type still rejects the whole map.
        if (o.contains("upstream"_L1)) {
            if (!o.value("upstream"_L1).isString())
                return {};
            e.upstream = o.value("upstream"_L1).toString();
        }
        // JSON numbers arrive as doubles, and casting one outside int's range is undefined.
        // Clamping first turns 5e12 into 1000000000, which fits.
        e.ahead = int(std::clamp(o.value("ahead"_L1).toDouble(), -1e9, 1e9));
        e.behind = int(std::clamp(o.value("behind"_L1).toDouble(), -1e9, 1e9));
        map.insert(it.key(), e);
    }
    return map;
}

void save(Settings &settings, const Map &map)
{
    QJsonObject root;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const Entry &e = it.value();
        QJsonObject o { { "fingerprint"_L1, e.fingerprint }, { "branch"_L1, e.branch },
            { "isDetached"_L1, e.isDetached }, { "ahead"_L1, e.ahead }, { "behind"_L1, e.behind } };
        if (e.upstream)
            o.insert("upstream"_L1, *e.upstream);
        root.insert(it.key(), o);
    }
    settings.setStoredValue(
        SettingsKeys::githubPushStateCache, QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact)));
}

std::optional<GitService::PushState> cachedState(Settings &settings, const QString &repo)
{
    const Map map = load(settings);
    const auto it = map.constFind(repo);
    // The fingerprint comes last, so a path without an entry costs no file access.
    if (it == map.cend() || it->fingerprint != fingerprint(repo))
        return std::nullopt;
    GitService::PushState state;
    state.branch = it->branch;
    state.isDetached = it->isDetached;
    state.upstream = it->upstream;
    state.ahead = it->ahead;
    state.behind = it->behind;
    return state;
}

void store(Settings &settings, const GitService::PushState &state, const QString &fp, const QString &repo)
{
    Map map = load(settings);
    map.insert(repo, Entry { fp, state.branch, state.isDetached, state.upstream, state.ahead, state.behind });
    save(settings, map);
}

void prune(Settings &settings, const QStringList &repos)
{
    const QSet<QString> keep(repos.cbegin(), repos.cend());
    const Map map = load(settings);
    Map kept;
    // The size is tested before each insert, so kept stops at exactly kMaxEntries. QHash has no
    // defined order, so which entries survive the cap is arbitrary.
    for (auto it = map.cbegin(); it != map.cend() && kept.size() < kMaxEntries; ++it) {
        if (keep.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    save(settings, kept);
}

} // namespace PushStateCache
