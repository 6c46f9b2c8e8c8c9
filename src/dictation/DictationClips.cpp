/*
 * Creates, names and clears away the clip files of dictation. Both createClipFile() and
 * removeLeftovers() go through folder(), so the folder's permissions are set again each time, and
 * an empty path from it stops them before they touch a file.
 */
#include "dictation/DictationClips.h"

#include "base/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString &clipFolderOverride()
{
    static QString path;
    return path;
}

} // namespace

namespace DictationClips {

void setFolderForTests(const QString &path)
{
    clipFolderOverride() = path;
}

QString folder()
{
    const QString path = clipFolderOverride().isEmpty() ? AppPaths::dataFile(u"dictation-clips"_s) : clipFolderOverride();
    if (!QDir().mkpath(path))
        return {};
    const QByteArray native = QFile::encodeName(path);
    // Needed besides mkpath(), which leaves the mode of an existing folder as it is.
    if (::chmod(native.constData(), 0700) != 0)
        return {};
    return path;
}

QString createClipFile()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    const QString path = dir + u"/quorvel-dictation-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + u".m4a"_s;
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes an existing name fail instead of being reused.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

int removeLeftovers()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return 0;
    int removed = 0;
    // Matches the names createClipFile() gives, including that of a clip still being recorded.
    const QStringList names = QDir(dir).entryList({ u"quorvel-dictation-*.m4a"_s }, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        removed += QFile::remove(dir + u'/' + name) ? 1 : 0;
    return removed;
}

} // namespace DictationClips
