/*
 * Maps repository IDs, revisions and file names to paths in an on-disk hub cache, and tells
 * whether a cached file still holds the bytes its blob name promises. A snapshot path resolves to
 * a blob in the same repository, and a blob named by 64 hex digits carries its own SHA-256.
 * Hashing a large file is slow, so a match is recorded with the blob's identity, and later checks
 * compare that identity first. The object's only state is the root folder; everything else is read
 * from disk at each call.
 */
#include "models/local/ModelHubCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

ModelHubCache::ModelHubCache(QString root)
    : m_root(std::move(root))
{
}

QString ModelHubCache::defaultRoot()
{
    // HF_HUB_CACHE wins and is used as it stands, while HF_HOME names the parent: "/data/hf" gives
    // "/data/hf/hub". A variable set to nothing counts as unset.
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
    // Both parts become folder names, so each must start with a letter or digit and may not
    // contain "..". "a/b/c" fails on the count, "a/.." on the pattern.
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
    // "Qwen/Qwen3-4B-GGUF" becomes "models--Qwen--Qwen3-4B-GGUF" under the root. Callers must test
    // for the empty result before appending to it, or they would build a path from the filesystem
    // root.
    return m_root + u"/models--"_s + name->nameSpace + u"--"_s + name->name;
}

QString ModelHubCache::metadataFolder(const QString &repositoryID) const
{
    const auto name = split(repositoryID);
    if (!name)
        return {};
    // The records sit outside the repository folder, so deleting a repository completely means
    // deleting both folders.
    return m_root + u"/.locks/models--"_s + name->nameSpace + u"--"_s + name->name;
}

std::optional<QString> ModelHubCache::commitFor(const QString &repositoryID, const QString &revision) const
{
    const QString folder = repositoryFolder(repositoryID);
    if (folder.isEmpty())
        return std::nullopt;
    // A full commit hash is its own answer and needs no ref file. A name such as "main" is looked
    // up in refs/main, whose content must be a full hash too; a damaged ref counts as not cached.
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
    // canonicalFilePath is empty when the file is missing or its link dangles.
    if (target.isEmpty() || !info.isFile())
        return std::nullopt;
    const QString blobs = QFileInfo(folder + u"/blobs"_s).canonicalFilePath();
    // The added slash keeps a sibling folder such as "blobs-old" from passing the prefix test.
    if (blobs.isEmpty() || !target.startsWith(blobs + u'/'))
        return std::nullopt;
    // The snapshot path is returned, not the blob, so the file keeps its readable name.
    return path;
}

namespace {

// Size, modification time in nanoseconds and inode of a file: what tells a blob was not rewritten.
QByteArray hubBlobIdentity(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Nanoseconds let two writes within one second differ. Present-day times are about 1.8e18,
    // well inside the 9.2e18 a qint64 holds.
    const qint64 nanoseconds = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec);
    return QByteArray::number(qint64(info.st_size)) + ' ' + QByteArray::number(nanoseconds) + ' '
        + QByteArray::number(quint64(info.st_ino));
}

} // namespace

std::optional<QString> ModelHubCache::blobSha256(const QString &repositoryID, const QString &path) const
{
    const QString folder = repositoryFolder(repositoryID);
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    const QString blobs = QFileInfo(folder + u"/blobs"_s).canonicalFilePath();
    // Stricter than cachedFile: the target must lie directly in the blobs folder, because its bare
    // name is taken as the checksum.
    if (target.isEmpty() || !info.isFile() || blobs.isEmpty() || QFileInfo(target).absolutePath() != blobs)
        return std::nullopt;
    const QString name = QFileInfo(target).fileName();
    // A blob named in any other way has no SHA-256 to compare with, so holdsRecordedBytes refuses
    // it.
    if (!isHex(name, 64))
        return std::nullopt;
    return name;
}

QString ModelHubCache::verifiedRecordPath(const QString &repositoryID, const QString &sha256) const
{
    const QString folder = metadataFolder(repositoryID);
    if (folder.isEmpty() || !isHex(sha256, 64))
        return {};
    return folder + u'/' + sha256 + u".verified"_s;
}

// Hashes nothing itself: call it only after the blob's bytes were found to match sha256, since
// later checks rely on the record instead of reading the file.
void ModelHubCache::recordVerified(const QString &repositoryID, const QString &sha256) const
{
    const QString record = verifiedRecordPath(repositoryID, sha256);
    if (record.isEmpty())
        return;
    const QByteArray identity = hubBlobIdentity(repositoryFolder(repositoryID) + u"/blobs/"_s + sha256);
    if (identity.isEmpty() || !QDir().mkpath(QFileInfo(record).absolutePath()))
        return;
    // A record that cannot be written only means the next check reads the file again.
    QSaveFile file(record);
    // QSaveFile replaces the old record only on commit, so a failed write leaves no half-written
    // one.
    if (file.open(QIODevice::WriteOnly) && file.write(identity) == identity.size())
        file.commit();
}

bool ModelHubCache::holdsRecordedBytes(const QString &repositoryID, const QString &path) const
{
    const std::optional<QString> sha256 = blobSha256(repositoryID, path);
    if (!sha256)
        return false;
    const QString blob = repositoryFolder(repositoryID) + u"/blobs/"_s + *sha256;
    QFile record(verifiedRecordPath(repositoryID, *sha256));
    if (record.open(QIODevice::ReadOnly)) {
        const QByteArray identity = hubBlobIdentity(blob);
        // An identity is at most 62 bytes, so reading 256 takes in a whole record and still shows
        // an overlong one as different.
        if (!identity.isEmpty() && record.read(256) == identity)
            return true;
    }
    // Reached when the record is missing or stale, for instance after the file was copied and got
    // a new inode. An unreadable blob hashes to an empty string, which never equals a 64-digit
    // name. A match renews the record, so the next check is quick again.
    if (sha256OfFile(blob) != *sha256)
        return false;
    recordVerified(repositoryID, *sha256);
    return true;
}

QString ModelHubCache::sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads from the device in pieces, so a file of several gigabytes is not held in memory.
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool ModelHubCache::isHex(const QString &text, qsizetype length)
{
    if (text.size() != length)
        return false;
    for (QChar c : text) {
        // Capitals are refused: toHex writes lower case, and the digests are compared as exact
        // text.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}
