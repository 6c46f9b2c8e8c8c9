#include "integrations/git/FrontmostRepository.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/git/GitService.h"
#include "platform/capture/ScreenPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <deque>

using namespace Qt::StringLiterals;

namespace FrontmostRepository {

namespace {

constexpr int kFrontmostAccessibilityTimeoutMs = 1000;
constexpr int kFrontmostDocumentSearchLimit = 200;

/// The stored map, or nothing when it is absent or holds any value that is not a text.
std::optional<QVariantMap> frontmostStoredMap(const Settings &settings)
{
    const QVariant stored = settings.storedValue(SettingsKeys::prLastUsedRepoByApp);
    if (stored.typeId() != QMetaType::QVariantMap && stored.typeId() != QMetaType::QVariantHash)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return std::nullopt;
    }
    return map;
}

/// The document address of a window: its own, else the first one found below it (breadth first, bounded).
std::optional<QString> frontmostWindowDocument(const AccessibleElementPtr &window)
{
    std::deque<AccessibleElementPtr> queue { window };
    int visited = 0;
    while (!queue.empty() && visited < kFrontmostDocumentSearchLimit) {
        AccessibleElementPtr element = queue.front();
        queue.pop_front();
        ++visited;
        if (!element)
            continue;
        if (auto url = element->url(); url && !url->trimmed().isEmpty())
            return url;
        for (auto &child : element->children())
            queue.push_back(std::move(child));
    }
    return std::nullopt;
}

QString frontmostExpandTilde(const QString &path)
{
    if (path == "~"_L1)
        return QDir::homePath();
    if (path.startsWith("~/"_L1))
        return QDir::homePath() + path.mid(1);
    return path;
}

qint64 frontmostStartTime(const QByteArray &stat)
{
    // Fields after the command name, which is in parentheses and may hold spaces.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is the state (field 3); the start time is field 22.
    return fields.size() > 19 ? fields.at(19).toLongLong() : 0;
}

qint32 frontmostParentPid(const QByteArray &stat)
{
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toInt() : -1;
}

std::optional<QString> frontmostCwd(qint32 pid)
{
    const QString target = QFile::symLinkTarget(u"/proc/"_s + QString::number(pid) + u"/cwd"_s);
    if (target.isEmpty())
        return std::nullopt;
    const QString clean = QDir::cleanPath(target);
    if (clean == "/"_L1 || clean == QDir::cleanPath(QDir::homePath()))
        return std::nullopt;
    return clean;
}

} // namespace

std::optional<QString> fileFromDocument(const QString &document)
{
    const QString text = document.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith("file://"_L1)) {
        QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            url = QUrl(QString::fromLatin1(QUrl::toPercentEncoding(text, "/:@!$&'()*+,;=~")), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || url.toLocalFile().isEmpty())
            return std::nullopt;
        return url.toLocalFile();
    }
    if (text.startsWith(u'/'))
        return text;
    return std::nullopt;
}

std::optional<QString> pathInTitle(const QString &title)
{
    std::optional<QString> best;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const bool starts = (title.at(i) == u'/' || (title.at(i) == u'~' && title.mid(i, 2) == "~/"_L1))
            && (i == 0 || !title.at(i - 1).isLetterOrNumber());
        if (!starts)
            continue;
        const QString rest = title.mid(i);
        // Longest existing prefix; cut at the ends of words so that "… - Editor" is not tried letter by letter.
        for (qsizetype end = rest.size(); end > 1; --end) {
            if (end < rest.size() && !rest.at(end).isSpace() && !QStringLiteral(")]\"',:;").contains(rest.at(end)))
                continue;
            const QString candidate = QDir::cleanPath(frontmostExpandTilde(rest.left(end).trimmed()));
            if (candidate.size() > 1 && QFileInfo::exists(candidate)) {
                if (!best || candidate.size() > best->size())
                    best = candidate;
                break;
            }
        }
    }
    return best;
}

QStringList processFolders(qint32 pid)
{
    QStringList folders;
    if (pid <= 0)
        return folders;
    if (auto own = frontmostCwd(pid))
        folders.append(*own);
    QList<std::pair<qint64, qint32>> children;
    const QDir proc(u"/proc"_s);
    for (const QString &name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint32 child = name.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(u"/proc/"_s + name + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        if (frontmostParentPid(line) == pid)
            children.append({ frontmostStartTime(line), child });
    }
    std::sort(children.begin(), children.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &c : std::as_const(children)) {
        if (auto cwd = frontmostCwd(c.second); cwd && !folders.contains(*cwd))
            folders.append(*cwd);
    }
    return folders;
}

QList<Candidate> documentCandidates(ScreenPlatform *platform, qint32 pid)
{
    QList<Candidate> candidates;
    if (platform && platform->accessibilityTrusted()) {
        if (const AccessibleElementPtr app = platform->applicationElement(pid, kFrontmostAccessibilityTimeoutMs)) {
            AccessibleElementPtr window = app->focusedWindow();
            if (!window) {
                const auto windows = app->windows();
                if (!windows.empty())
                    window = windows.front();
            }
            if (window) {
                if (const auto doc = frontmostWindowDocument(window))
                    if (const auto path = fileFromDocument(*doc))
                        candidates.append({ *path, Source::accessibility });
            }
        }
    }
    if (platform) {
        if (const auto windows = platform->windowList()) {
            const auto front = std::find_if(
                windows->cbegin(), windows->cend(), [&](const ScreenWindow &w) { return w.ownerPid == pid; });
            if (front != windows->cend())
                if (const auto path = pathInTitle(front->title))
                    candidates.append({ *path, Source::windowTitle });
        }
    }
    for (const QString &folder : processFolders(pid))
        candidates.append({ folder, Source::workingFolder });
    return candidates;
}

std::optional<QString> documentPath(ScreenPlatform *platform, qint32 pid)
{
    for (const Candidate &c : documentCandidates(platform, pid)) {
        if (GitService::repositoryRoot(c.path))
            return c.path;
    }
    return std::nullopt;
}

std::optional<QString> resolve(ScreenPlatform *platform, std::optional<qint32> pid,
    const std::optional<QString> &appIdentifier, Settings &settings)
{
    if (pid) {
        for (const Candidate &c : documentCandidates(platform, *pid)) {
            if (const auto root = GitService::repositoryRoot(c.path)) {
                remember(settings, *root, appIdentifier);
                return root;
            }
        }
    }
    if (const auto last = lastUsed(settings, appIdentifier); last && QFileInfo::exists(*last))
        return GitService::repositoryRoot(*last);
    return std::nullopt;
}

std::optional<QString> lastUsed(const Settings &settings, const std::optional<QString> &appIdentifier)
{
    const auto map = frontmostStoredMap(settings);
    if (!map)
        return std::nullopt;
    if (appIdentifier && !appIdentifier->isEmpty() && map->contains(*appIdentifier))
        return QDir::cleanPath(map->value(*appIdentifier).toString());
    const QString global = QString::fromLatin1(kGlobalKey);
    if (map->contains(global))
        return QDir::cleanPath(map->value(global).toString());
    return std::nullopt;
}

void remember(Settings &settings, const QString &repo, const std::optional<QString> &appIdentifier)
{
    QVariantMap map = frontmostStoredMap(settings).value_or(QVariantMap {});
    const QString path = QDir::cleanPath(repo);
    const QString global = QString::fromLatin1(kGlobalKey);
    map.insert(appIdentifier && !appIdentifier->isEmpty() ? *appIdentifier : global, path);
    map.insert(global, path);
    settings.setStoredValue(SettingsKeys::prLastUsedRepoByApp, map);
}

QStringList rememberedPaths(const Settings &settings)
{
    QStringList paths;
    if (const auto map = frontmostStoredMap(settings)) {
        for (const QVariant &v : *map)
            paths.append(QDir::cleanPath(v.toString()));
    }
    return paths;
}

} // namespace FrontmostRepository
