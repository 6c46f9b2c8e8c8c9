/*
 * Ties GitHub slugs to folders on disk through one settings entry, a map from lower-cased slug to
 * path. A scan rebuilds that map whole, while remembering a single checkout merges one pair into
 * what is stored, so a later scan that does not meet that folder drops the pair again. The clone
 * helpers work apart from the map: one lists the visible names in the clone folder, the other
 * picks a name outside a given set.
 */
#include "integrations/git/LocalCheckouts.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/git/FrontmostRepository.h"
#include "integrations/git/GitService.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace LocalCheckouts {

QSet<QString> existingCloneFolderNames(const Settings &settings)
{
    QSet<QString> names;
    const auto entries = LocalRepoScanner::listDirectory(LocalRepoLogic::cloneDirectory(settings));
    if (!entries)
        return names;
    for (const auto &e : *entries) {
        if (!e.name.startsWith(u'.'))
            names.insert(e.name);
    }
    return names;
}

QHash<QString, QString> localCheckoutsBySlug(const QList<LocalRepoLogic::LocalRepo> &repos)
{
    QList<LocalRepoLogic::LocalRepo> sorted = repos;
    LocalRepoLogic::sortByActivity(sorted);
    QHash<QString, QString> map;
    // Runs from the most to the least active checkout, and the contains check lets only the first
    // path per slug in; a plain insert would leave the least active one.
    for (const auto &repo : std::as_const(sorted)) {
        if (const auto slug = repo.githubSlug()) {
            const QString key = slug->toLower();
            if (!map.contains(key))
                map.insert(key, repo.path);
        }
    }
    return map;
}

void saveLocalCheckoutPaths(Settings &settings, const QList<LocalRepoLogic::LocalRepo> &repos)
{
    QVariantMap stored;
    const auto map = localCheckoutsBySlug(repos);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        stored.insert(it.key(), it.value());
    settings.setStoredValue(SettingsKeys::githubLocalRepoPaths, stored);
}

void rememberLocalCheckout(Settings &settings, const QString &slug, const QString &folder)
{
    const QVariant current = settings.storedValue(SettingsKeys::githubLocalRepoPaths);
    QVariantMap map;
    // A missing value, or one of another type, counts as an empty map and is replaced by the new
    // one-pair map.
    if (current.typeId() == QMetaType::QVariantMap || current.typeId() == QMetaType::QVariantHash)
        map = current.toMap();
    map.insert(slug.toLower(), QDir::cleanPath(folder));
    settings.setStoredValue(SettingsKeys::githubLocalRepoPaths, map);
}

LocalRepoScanner::ScanResult scanWithRecentRepos(Settings &settings)
{
    LocalRepoScanner::ScanResult result
        = LocalRepoScanner::scan(LocalRepoScanner::defaultRoots(settings), LocalRepoScanner::kDefaultDepth, false);
    QSet<QString> seen;
    for (const auto &r : std::as_const(result.repos))
        seen.insert(r.path);
    for (const QString &path : FrontmostRepository::rememberedPaths(settings)) {
        // Paths the scan already found, and remembered folders that are gone, are passed over
        // before the detect call.
        if (seen.contains(path) || !QFileInfo(path).isDir())
            continue;
        if (auto repo = LocalRepoScanner::detect(path)) {
            seen.insert(repo->path);
            result.repos.append(std::move(*repo));
        }
    }
    saveLocalCheckoutPaths(settings, result.repos);
    return result;
}

std::optional<QString> cloneFolderName(const QString &rawName, const QSet<QString> &taken)
{
    const QString name = rawName.trimmed();
    // Separators would lead out of the clone folder, and a dotted name would never show as taken,
    // since existingCloneFolderNames leaves hidden names out.
    if (name.isEmpty() || name == "."_L1 || name == ".."_L1 || name.startsWith(u'.') || name.contains(u'/')
        || name.contains(u'\\') || name.contains(u':'))
        return std::nullopt;
    if (!taken.contains(name))
        return name;
    // With "app" and "app-2" taken, n = 2 fails and n = 3 gives "app-3".
    for (int n = 2; n <= 99; ++n) {
        const QString candidate = name + u'-' + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace LocalCheckouts
