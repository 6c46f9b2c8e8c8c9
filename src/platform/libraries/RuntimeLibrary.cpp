#include "platform/libraries/RuntimeLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <vector>

namespace RuntimeLibrary {

namespace {

constexpr int flags = RTLD_NOW | RTLD_LOCAL;

/// The folders the loader searches for the object that holds this code, in its order.
std::vector<QByteArray> searchFolders()
{
    std::vector<QByteArray> folders;
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&searchFolders), &info) == 0)
        return folders;
    // The program itself is named by the empty name (or its path) and found by a null one.
    void *self = info.dli_fname && *info.dli_fname ? dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD) : nullptr;
    const bool opened = self != nullptr;
    if (!self)
        self = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size {};
    if (self && dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<char> buffer(size.dls_size);
        auto *paths = reinterpret_cast<Dl_serinfo *>(buffer.data());
        paths->dls_size = size.dls_size;
        paths->dls_cnt = size.dls_cnt;
        if (dlinfo(self, RTLD_DI_SERINFO, paths) == 0) {
            for (unsigned i = 0; i < paths->dls_cnt; ++i) {
                if (paths->dls_serpath[i].dls_name && *paths->dls_serpath[i].dls_name)
                    folders.emplace_back(paths->dls_serpath[i].dls_name);
            }
        }
    }
    if (opened)
        dlclose(self);
    return folders;
}

} // namespace

void *open(const char *fileName, QByteArray *error)
{
    if (void *library = dlopen(fileName, flags))
        return library;
    const QByteArray reason = dlerror();
    for (const QByteArray &folder : searchFolders()) {
        const QByteArray path = folder + '/' + fileName;
        if (void *library = dlopen(path.constData(), flags))
            return library;
    }
    (void)dlerror();
    if (error)
        *error = reason;
    return nullptr;
}

QString findProgram(const char *fileName)
{
    QStringList folders;
    for (const QByteArray &folder : searchFolders())
        folders.append(QFile::decodeName(folder));
    if (QCoreApplication::instance()) {
        const QDir beside(QCoreApplication::applicationDirPath());
        folders << beside.filePath(QStringLiteral("../lib/quorvel")) << beside.filePath(QStringLiteral("../lib"));
    }
    for (const QString &folder : std::as_const(folders)) {
        const QFileInfo program(QDir(folder).filePath(QString::fromLatin1(fileName)));
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return {};
}

} // namespace RuntimeLibrary
