/*
 * Finds git checkouts by listing folders and reading a few small files of git's. The scan lists
 * each folder it takes from its stack, hands that listing to the detection step, and goes deeper
 * only where no checkout was found. Detection gathers the file texts and leaves their parsing to
 * LocalRepoLogic. The folder budget and the set of paths already reported are shared by all roots
 * of one scan. The default roots are a separate step whose result a caller can pass in.
 */
#include "integrations/git/LocalRepoScanner.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <dirent.h>
#include <sys/stat.h>

#include <array>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLocalRepoScanner, "tamsorvell.pravel.LocalRepoScanner")

namespace LocalRepoScanner {

namespace {

constexpr std::array<QLatin1StringView, 4> kScannerSkippedSuffixes { ".xcodeproj"_L1, ".xcworkspace"_L1, ".app"_L1,
    ".framework"_L1 };

// Reads at most 1 MiB (1 << 20 bytes). Bytes that are not valid UTF-8 give nothing rather than
// text with replacement characters.
std::optional<QString> scannerReadUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(1 << 20);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so the type must be spelled
    // out: with `auto`, hasError would be asked before any decoding.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Follows links. Seconds and nanoseconds are joined into milliseconds: 5 s and 250000000 ns give
// 5250.
std::optional<QDateTime> scannerModified(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

// Links are left out so that the walk cannot loop or leave its root. The roots themselves do not
// pass through here, so a root named "build" is still scanned.
bool scannerSkips(const Entry &e)
{
    if (!e.isDirectory || e.isSymlink || e.name.startsWith(u'.'))
        return true;
    if (LocalRepoLogic::skippedDirectoryNames().contains(e.name))
        return true;
    for (const auto suffix : kScannerSkippedSuffixes) {
        if (e.name.endsWith(suffix))
            return true;
    }
    return false;
}

QString scannerExpandTilde(const QString &path)
{
    if (path == "~"_L1)
        return QDir::homePath();
    if (path.startsWith("~/"_L1))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

QStringList defaultRoots(const Settings &settings)
{
    QStringList candidates { LocalRepoLogic::cloneDirectory(settings) };
    const QVariant extra = settings.storedValue(SettingsKeys::githubExtraScanRoots.name);
    // A setting of any other type adds no roots, and within a list the items that are not strings
    // are passed over.
    if (extra.typeId() == QMetaType::QVariantList || extra.typeId() == QMetaType::QStringList) {
        for (const QVariant &v : extra.toList()) {
            if (v.typeId() != QMetaType::QString)
                continue;
            const QString s = v.toString();
            if (s.trimmed().isEmpty())
                continue;
            candidates.append(scannerExpandTilde(s));
        }
    }
    static const char *const homeFolders[] = { "Developer", "Development", "dev", "Projects", "projects", "Code",
        "code", "src", "Sites", "work", "Work", "repos", "Repos", "git", "GitHub", "Desktop", "Documents" };
    const QString home = QDir::homePath();
    for (const char *name : homeFolders)
        candidates.append(home + u'/' + QLatin1StringView(name));

    QStringList kept;
    QSet<QString> seen;
    for (const QString &c : std::as_const(candidates)) {
        // Relative paths are taken from the process's current folder. Cleaning makes "/w/dev/" and
        // "/w/dev" the same entry for `seen`.
        const QString clean = QDir::cleanPath(QDir::isAbsolutePath(c) ? c : QDir::current().filePath(c));
        if (seen.contains(clean) || !QFileInfo(clean).isDir())
            continue;
        seen.insert(clean);
        kept.append(clean);
    }
    QStringList roots;
    for (const QString &r : std::as_const(kept)) {
        // The added slash keeps "/w/dev" from swallowing "/w/develop"; "/" already ends in one.
        // Testing against all of `kept` makes the result independent of the order of the
        // candidates.
        const bool nested = std::any_of(kept.cbegin(), kept.cend(),
            [&](const QString &other) { return other != r && r.startsWith(other == "/"_L1 ? other : other + u'/'); });
        if (!nested)
            roots.append(r);
    }
    return roots;
}

// An empty list means an empty folder; nothing means that it could not be opened.
std::optional<QList<Entry>> listDirectory(const QString &folder)
{
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir)
        return std::nullopt;
    QList<Entry> entries;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    while (const dirent *d = ::readdir(dir)) {
        const char *n = d->d_name;
        // Other dot names must stay in the list, because detect looks for ".git" in it.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        Entry e;
        e.name = QFile::decodeName(n);
        e.path = prefix + e.name;
        unsigned char type = d->d_type;
        // Some file systems do not report the type. lstat then looks at the entry itself, not at a
        // link's target; if it fails, the entry counts as neither folder nor link and the walk
        // skips it.
        if (type == DT_UNKNOWN) {
            struct stat st { };
            if (::lstat(QByteArray(encoded + '/' + n).constData(), &st) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        e.isDirectory = type == DT_DIR;
        e.isSymlink = type == DT_LNK;
        entries.append(std::move(e));
    }
    ::closedir(dir);
    return entries;
}

// Takes the first of the three that has a time, not the newest. The HEAD log comes first because
// git appends to it when HEAD moves.
std::optional<QDateTime> lastActivity(const QString &gitDir, const QString &checkoutFolder)
{
    for (const QString &p : QStringList { gitDir + u"/logs/HEAD"_s, gitDir, checkoutFolder }) {
        if (auto date = scannerModified(p))
            return date;
    }
    return std::nullopt;
}

std::optional<LocalRepoLogic::LocalRepo> detect(const QString &folder, const std::optional<QList<Entry>> &given)
{
    const QList<Entry> entries = given ? *given : listDirectory(folder).value_or(QList<Entry> {});
    const auto dotGit
        = std::find_if(entries.cbegin(), entries.cend(), [](const Entry &e) { return e.name == ".git"_L1; });
    if (dotGit == entries.cend())
        return std::nullopt;
    const QString clean = QDir::cleanPath(folder);
    QString gitDir;
    bool linked = false;
    if (dotGit->isDirectory) {
        gitDir = clean + u"/.git"_s;
    } else {
        // A ".git" that is not a folder is read as text naming the real git folder; without a
        // usable "gitdir:" line there is no checkout here.
        const auto text = scannerReadUtf8(dotGit->path);
        if (!text)
            return std::nullopt;
        const auto target = LocalRepoLogic::gitDirFromDotGitFile(*text, clean);
        if (!target)
            return std::nullopt;
        gitDir = *target;
        linked = true;
    }
    // Worktrees of one repository share the config in the common folder, but each has its own
    // HEAD, so the two files are read from different places. A config that cannot be read leaves
    // the checkout without remotes.
    const QString common = LocalRepoLogic::commonDir(gitDir, scannerReadUtf8(gitDir + u"/commondir"_s));
    LocalRepoLogic::LocalRepo repo;
    repo.path = clean;
    repo.remotes = LocalRepoLogic::parseRemotes(scannerReadUtf8(common + u"/config"_s).value_or(QString()));
    if (const auto head = scannerReadUtf8(gitDir + u"/HEAD"_s))
        repo.branch = LocalRepoLogic::branchFromHEAD(*head);
    repo.lastActivity = lastActivity(gitDir, clean);
    repo.isLinkedWorktree = linked;
    return repo;
}

ScanResult scan(const QStringList &roots, int maxDepth, bool includeLinkedWorktrees, int folderBudget)
{
    QElapsedTimer timer;
    timer.start();
    ScanResult result;
    QSet<QString> seen;
    int folders = 0;
    struct Pending {
        QString path;
        int depth;
    };
    QList<Pending> stack;
    bool stop = false;
    for (const QString &root : roots) {
        stack.clear();
        stack.append({ root, 0 });
        bool listedAny = false;
        while (!stack.isEmpty()) {
            // Checked before each listing, so `truncated` is set only when a folder was still
            // waiting. Later roots are not tried, and a root reached with the budget already spent
            // is put among the unreadable ones.
            if (folders >= folderBudget) {
                result.truncated = true;
                if (!listedAny)
                    result.unreadableRoots.append(root);
                stop = true;
                break;
            }
            const Pending current = stack.takeLast();
            const auto entries = listDirectory(current.path);
            // Folders that fail to open use up budget too.
            ++folders;
            if (!entries)
                continue;
            listedAny = true;
            if (auto repo = detect(current.path, entries)) {
                if ((includeLinkedWorktrees || !repo->isLinkedWorktree) && !seen.contains(repo->path)) {
                    seen.insert(repo->path);
                    result.repos.append(std::move(*repo));
                }
                // Nothing below a checkout is searched, even when it was a linked worktree left
                // out of the result.
                continue;
            }
            // Comes after detection, so a checkout at the last depth is still found: with a
            // maximum of 3, folders three levels below the root are listed but their children are
            // not.
            if (current.depth >= maxDepth)
                continue;
            for (const Entry &e : *entries) {
                if (!scannerSkips(e))
                    stack.append({ e.path, current.depth + 1 });
            }
        }
        if (stop)
            break;
        if (!listedAny)
            result.unreadableRoots.append(root);
    }
    qCInfo(lcLocalRepoScanner, "Scanned %d directories in %.2fs, found %lld repositories%s", folders,
        double(timer.nsecsElapsed()) / 1e9, qlonglong(result.repos.size()), result.truncated ? " (truncated)" : "");
    return result;
}

} // namespace LocalRepoScanner
