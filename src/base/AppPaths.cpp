#include "base/AppPaths.h"

#include "base/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace {

QString folder(const QString &name)
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty()) {
        qCWarning(lcBase) << "No data location is known; the folder" << name << "is unavailable";
        return QString();
    }
    const QString path = QDir(root).filePath(name);
    if (QFileInfo(path).isDir())
        return path;
    if (!QDir().mkpath(root)) {
        qCWarning(lcBase) << "The data location could not be created; the folder" << name << "is unavailable";
        return QString();
    }
    // mkdir with the final mode, so the folder is never readable by others, even for a moment.
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST) {
        qCWarning(lcBase) << "The folder" << name << "could not be created, error" << errno;
        return QString();
    }
    if (!QFileInfo(path).isDir()) {
        qCWarning(lcBase) << "The path of the folder" << name << "is taken by a file";
        return QString();
    }
    return path;
}

} // namespace

namespace AppPaths {

QString dataDirectory()
{
    return folder(u"pravel"_s);
}

QString betaDirectory()
{
    return folder(u"Quorvel"_s);
}

QString dataFile(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == u"." || fileName == u".." || fileName.contains(u'/')
        || fileName.contains(QChar(0)))
        return QString();
    const QString directory = dataDirectory();
    return directory.isEmpty() ? QString() : QDir(directory).filePath(fileName);
}

} // namespace AppPaths
