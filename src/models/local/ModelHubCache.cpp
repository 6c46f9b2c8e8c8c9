#include "models/local/ModelHubCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

ModelHubCache::ModelHubCache(QString root)
    : m_root(std::move(root))
{
}

QString ModelHubCache::defaultRoot()
{
    const QString hubCache = qEnvironmentVariable("HF_HUB_CACHE");
    if (!hubCache.isEmpty())
        return hubCache;
    const QString home = qEnvironmentVariable("HF_HOME");
    if (!home.isEmpty())
        return home + u"/hub"_s;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/huggingface/hub"_s;
}

std::optional<ModelHubCache::RepositoryName> ModelHubCache::split(const QString &repositoryID)
{
    static const QRegularExpression part(u"^[A-Za-z0-9][A-Za-z0-9._-]*$"_s);
    const QStringList parts = repositoryID.split(u'/');
    if (parts.size() != 2)
        return std::nullopt;
    for (const QString &p : parts) {
        if (!part.match(p).hasMatch() || p.contains(u".."_s))
            return std::nullopt;
    }
    return RepositoryName { parts[0], parts[1] };
}

QString ModelHubCache::repositoryFolder(const QString &repositoryID) const
{
    const auto name = split(repositoryID);
    if (!name)
        return {};
    return m_root + u"/models--"_s + name->nameSpace + u"--"_s + name->name;
}

QString ModelHubCache::metadataFolder(const QString &repositoryID) const
{
    const auto name = split(repositoryID);
    if (!name)
        return {};
    return m_root + u"/.locks/models--"_s + name->nameSpace + u"--"_s + name->name;
}

std::optional<QString> ModelHubCache::commitFor(const QString &repositoryID, const QString &revision) const
{
    const QString folder = repositoryFolder(repositoryID);
    if (folder.isEmpty())
        return std::nullopt;
    if (isHex(revision, 40))
        return revision;
    QFile ref(folder + u"/refs/"_s + revision);
    if (!ref.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString commit = QString::fromLatin1(ref.readAll().trimmed());
    if (!isHex(commit, 40))
        return std::nullopt;
    return commit;
}

std::optional<QString> ModelHubCache::cachedFile(
    const QString &repositoryID, const QString &commit, const QString &fileName) const
{
    const QString folder = repositoryFolder(repositoryID);
    if (folder.isEmpty() || !isHex(commit, 40))
        return std::nullopt;
    const QString path = folder + u"/snapshots/"_s + commit + u'/' + fileName;
    const QFileInfo info(path);
    // The link must lead to a blob of this repository.
    const QString target = info.canonicalFilePath();
    if (target.isEmpty() || !info.isFile())
        return std::nullopt;
    const QString blobs = QFileInfo(folder + u"/blobs"_s).canonicalFilePath();
    if (blobs.isEmpty() || !target.startsWith(blobs + u'/'))
        return std::nullopt;
    return path;
}

bool ModelHubCache::isHex(const QString &text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}
