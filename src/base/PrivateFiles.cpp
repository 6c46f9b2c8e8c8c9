#include "base/PrivateFiles.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileDevice>
#include <QtCore/QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

constexpr mode_t privateFolderMode = 0700;
constexpr mode_t privateFileMode = 0600;

int changedByWalk = 0;

int tightenEntry(const char *path, const struct stat *st, int type, struct FTW *)
{
    if (st->st_uid != ::getuid())
        return 0; // not ours to change
    if (type == FTW_D || type == FTW_DP) {
        if ((st->st_mode & 077) != 0 && ::chmod(path, privateFolderMode) == 0)
            ++changedByWalk;
    } else if (type == FTW_F) {
        if ((st->st_mode & 077) != 0 && ::chmod(path, privateFileMode | (st->st_mode & S_IXUSR)) == 0)
            ++changedByWalk;
    }
    return 0;
}

} // namespace

bool makeFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Made from the top down, so that each new folder is private from the start.
    const QStringList pieces = clean.split(u'/', Qt::SkipEmptyParts);
    QString at;
    for (const QString &piece : pieces) {
        at += u'/' + piece;
        const QByteArray encoded = QFile::encodeName(at);
        if (::mkdir(encoded.constData(), privateFolderMode) == 0)
            continue;
        if (errno != EEXIST)
            return false;
    }
    struct stat st { };
    const QByteArray encoded = QFile::encodeName(clean);
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid == ::getuid() && (st.st_mode & 077) != 0)
        (void)::chmod(encoded.constData(), privateFolderMode);
    return true;
}

bool restrict(QFileDevice &file)
{
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool restrictPath(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::chmod(encoded.constData(), privateFileMode) == 0)
        return true;
    return errno == ENOENT;
}

bool createEmpty(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, privateFileMode);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

int tighten(const QString &root)
{
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return 0;
    changedByWalk = 0;
    const QByteArray encoded = QFile::encodeName(root);
    (void)::nftw(encoded.constData(), tightenEntry, 16, FTW_PHYS);
    return changedByWalk;
}

} // namespace PrivateFiles
