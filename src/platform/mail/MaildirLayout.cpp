/*
 * Turns a mail root into folders and message files by reading directories, changing nothing on
 * disk. resolveRoot picks the root, folders walks it recursively and reports directories that pass
 * isMaildir, and entries lists the files in one such folder. Directory checks use lstat and paths
 * are compared in canonical form, so symlinked folders and whatever resolves outside the root are
 * left out. Nothing is cached between calls: each one reads the disk anew.
 */
#include "platform/mail/MaildirLayout.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace MaildirLayout {

namespace {

// Deep enough for any client's nesting; stops a pathological tree.
constexpr int maildirMaxFolderDepth = 16;

// Uses lstat, not stat, so a symlink to a directory counts as a link and is refused.
bool isRealDirectory(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// Sub-directories of `path` that are real directories, sorted; nothing when it does not list.
QStringList maildirSubdirectories(const QString &path)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == u"."_s || name == u".."_s)
            continue;
        // Some file systems report DT_UNKNOWN for each entry; only then is the extra lstat paid. A
        // symlink arrives as DT_LNK and drops out here.
        if (entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && isRealDirectory(path + u'/' + name)))
            names.append(name);
    }
    ::closedir(dir);
    // readdir gives no defined order, so sorting is what keeps the result of folders() stable
    // between runs.
    names.sort();
    return names;
}

// The added slash makes the prefix end at a component: "/home/u/Mail2" is not inside
// "/home/u/Mail". An empty canonical path, which Qt returns for a missing file, fails both tests.
bool isInside(const QString &canonicalRoot, const QString &canonical)
{
    return canonical == canonicalRoot || canonical.startsWith(canonicalRoot + u'/');
}

// Depth equals the number of components in the names being listed: folders() starts at 1, so paths
// of up to 16 components are found and the call at 17 returns at once.
void collectFolders(const QString &canonicalRoot, const QString &relative, int depth, QList<Folder> &out)
{
    if (depth > maildirMaxFolderDepth)
        return;
    const QString path = relative.isEmpty() ? canonicalRoot : QString(canonicalRoot + u'/' + relative);
    for (const QString &name : maildirSubdirectories(path)) {
        if (name == u"cur"_s || name == u"new"_s || name == u"tmp"_s)
            continue;
        const QString childRelative = relative.isEmpty() ? name : QString(relative + u'/' + name);
        const QString childPath = canonicalRoot + u'/' + childRelative;
        if (!isInside(canonicalRoot, QFileInfo(childPath).canonicalFilePath()))
            continue;
        if (isMaildir(childPath)) {
            // Maildir++ keeps sub-folders flat beside cur/ as ".Parent.Child".
            const bool dotFolder = relative.isEmpty() && name.startsWith(u'.') && name.size() > 1;
            // At the top level ".Archive.2024" loses its first dot, splits into "Archive" and
            // "2024" and is labelled "Archive/2024"; its relativePath keeps the name on disk.
            // Further down, a leading dot has no such meaning and the path itself is the label.
            out.append({ childRelative, dotFolder ? name.mid(1).split(u'.', Qt::SkipEmptyParts).join(u'/')
                                                  : childRelative });
            if (dotFolder)
                continue;
        } else if (name.startsWith(u'.')) {
            continue; // hidden folders that are no Maildir (".notmuch", ".git") hold no mail
        }
        collectFolders(canonicalRoot, childRelative, depth + 1, out);
    }
}

} // namespace

QString resolveRoot(const QString &home, const QString &configuredRoot)
{
    const QString configured = configuredRoot.trimmed();
    if (!configured.isEmpty()) {
        if (configured == u"~"_s)
            return QDir::cleanPath(home);
        // mid(1) drops only the "~", so with home "/home/u" the setting "~/Mail" becomes
        // "/home/u/Mail". A configured path is returned whether or not it exists; only the
        // fallback names below are tested.
        if (configured.startsWith(u"~/"_s))
            return QDir::cleanPath(home + configured.mid(1));
        return QDir::cleanPath(configured);
    }
    for (const QString &name : { u"Maildir"_s, u"Mail"_s, u".mail"_s }) {
        const QString candidate = QDir::cleanPath(home + u'/' + name);
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return {};
}

bool isMaildir(const QString &path)
{
    return isRealDirectory(path + u"/cur"_s) && isRealDirectory(path + u"/new"_s);
}

QList<Folder> folders(const QString &root)
{
    QList<Folder> out;
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return out;
    if (isMaildir(canonicalRoot))
        out.append({ QString(), u"INBOX"_s });
    collectFolders(canonicalRoot, QString(), 1, out);
    return out;
}

// cur/ is read before new/. When one of them does not open, the other is still listed and `ok`
// turns false, so a caller can tell a partial list from files that really vanished.
QList<Entry> entries(const QString &folderPath, bool *ok)
{
    QList<Entry> out;
    bool allListed = true;
    for (const bool inNew : { false, true }) {
        const QString path = folderPath + (inNew ? u"/new"_s : u"/cur"_s);
        DIR *dir = ::opendir(QFile::encodeName(path).constData());
        if (!dir) {
            allListed = false;
            continue;
        }
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            if (entry->d_type != DT_REG) {
                struct stat info {};
                if (entry->d_type != DT_UNKNOWN
                    || ::lstat(QByteArray(QFile::encodeName(path) + '/' + entry->d_name).constData(), &info) != 0
                    || !S_ISREG(info.st_mode))
                    continue;
            }
            const QString name = QFile::decodeName(entry->d_name);
            out.append({ uniqueName(name), name, inNew });
        }
        ::closedir(dir);
    }
    if (ok)
        *ok = allListed;
    return out;
}

QString uniqueName(const QString &fileName)
{
    const qsizetype colon = fileName.indexOf(u':');
    return colon < 0 ? fileName : fileName.left(colon);
}

bool hasFlag(const QString &fileName, QChar flag)
{
    const qsizetype info = fileName.indexOf(u":2,"_s);
    // For "17.host:2,FS" the flags start three characters after the colon, giving "FS". A name
    // without ":2," has no flags.
    return info >= 0 && QStringView(fileName).sliced(info + 3).contains(flag);
}

std::optional<QString> resolvedInside(const QString &root, const QString &relative)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString path = QDir::cleanPath(root + u'/' + relative);
    // This refuses a link as the last component only; links further up are followed by
    // canonicalFilePath and judged by where they lead.
    if (canonicalRoot.isEmpty() || QFileInfo(path).isSymLink())
        return std::nullopt;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The root itself is refused too, as an empty `relative` or "." would yield it.
    if (canonical.isEmpty() || canonical == canonicalRoot || !isInside(canonicalRoot, canonical))
        return std::nullopt;
    return canonical;
}

} // namespace MaildirLayout
