/*
 * Writes, extends, moves and trashes notes and folders in an Obsidian vault, and creates new
 * vaults. An operation first finds its vault root, turns the destination into a vault-relative
 * path, and passes that through resolveInside, which follows links and throws if the path leaves
 * the vault. New files and moves are published without replacing anything, and appends swap in a
 * complete new file. Folder removal is planned by an audit before anything moves. Failures are
 * thrown as WriteError, and changes to the connected vault end with an index refresh.
 */
#include "vault/notes/ObsidianWriter.h"

#include "vault/ObsidianIndexer.h"
#include "vault/ObsidianParser.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultLogging.h"
#include "vault/VaultRecall.h"
#include "vault/notes/NoteText.h"
#include "vault/notes/VaultAutoFiler.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryFile>

#include <QCoroFuture>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace ObsidianWriter {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// exists() follows links and is false for a link whose target is gone. Such a link still occupies
// the name, so it counts too.
bool existsOrLink(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// canonicalFilePath is empty for a missing path. Throwing here keeps an empty root from turning
// later joins into paths from the top of the file system.
QString canonicalRoot(const QString &vaultFolder)
{
    const QString canonical = QFileInfo(vaultFolder).canonicalFilePath();
    if (canonical.isEmpty())
        throw WriteError::unwritable(vaultFolder + u" can't be reached"_s);
    return canonical;
}

// The slash makes the match end at a folder name: "/notes-old/a" doesn't lie in "/notes". A root
// of "/" already ends in one and would otherwise be compared as "//".
bool liesIn(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root == u"/"_s ? root : root + u'/');
}

/// Moves `from` to `to` unless something is at `to`; link and unlink where the file system has no
/// such rename.
void renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel tests and renames in one step, so a file created in between can't be overwritten,
    // as it could be after a separate existence check.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    int error = errno;
    // link() also fails when the target exists, so the fallback keeps the no-replace rule. It is
    // for regular files only, since folders can't be hard linked; a folder gets the original
    // error.
    if ((error == EINVAL || error == ENOSYS) && QFileInfo(from).isFile()) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return;
        }
        error = errno;
    }
    if (error == EEXIST || error == ENOTEMPTY)
        throw WriteError::unwritable(QFileInfo(to).fileName() + u" already exists"_s);
    throw WriteError::unwritable(errnoText(error));
}

/// Writes a new file beside its final place and publishes it without replacing anything.
void writeNewFile(const QString &path, const QByteArray &bytes)
{
    // The temporary file sits in the target's own folder because a rename can't cross file
    // systems. The leading dot keeps the unfinished file hidden.
    QTemporaryFile temporary(QFileInfo(path).path() + u"/.quorvel-XXXXXX"_s);
    if (!temporary.open())
        throw WriteError::unwritable(temporary.errorString());
    // A short write, as on a full disk, counts as a failure. flush must come before fsync, which
    // knows nothing of bytes still in Qt's buffer.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush())
        throw WriteError::unwritable(temporary.errorString());
    ::fsync(temporary.handle());
    temporary.close();
    renameNoReplace(temporary.fileName(), path);
    // Reached only after the rename, when the temporary name no longer belongs to this file. If
    // the rename throws, removal is still on and the temporary file is deleted.
    temporary.setAutoRemove(false);
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short write
// leaves the old note whole.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError::unwritable(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw WriteError::unwritable(file.errorString());
}

void makeParent(const QString &absolute)
{
    const QString parent = QFileInfo(absolute).path();
    if (!QDir().mkpath(parent))
        throw WriteError::unwritable(u"couldn't create the folder "_s + QFileInfo(parent).fileName());
}

/// Appends the section; a note that isn't UTF-8 is left untouched.
void appendSection(const QString &absolute, const QString &relative, const QString &section)
{
    // A missing note is created with the section as its whole text. This path doesn't replace
    // either, should the file appear meanwhile.
    if (!QFileInfo(absolute).exists()) {
        writeNewFile(absolute, NoteText::appendedText(section, std::nullopt).toUtf8());
        return;
    }
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly))
        throw WriteError::unwritable(file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    // The whole file is decoded before anything is written. Writing back text with decoding errors
    // would turn the unreadable bytes into replacement characters for good.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString current = decoder.decode(bytes);
    if (decoder.hasError())
        throw WriteError::unwritable(relative + u" isn't UTF-8 text, so it was left as it is"_s);
    replaceFile(absolute, NoteText::appendedText(section, current).toUtf8());
}

void refreshIndex(const Services &services)
{
    if (services.indexer)
        services.indexer->refresh(false);
}

// The index covers the connected vault, so a write to another workspace vault doesn't refresh it.
// An absent or empty workspace vault means that the connected one was used.
void refreshIndexIfConnected(const Services &services, const std::optional<QString> &workspaceVault)
{
    if (!workspaceVault || workspaceVault->isEmpty()) {
        refreshIndex(services);
        return;
    }
    if (services.vault && services.vault->location() == *workspaceVault)
        refreshIndex(services);
}

std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 1 << 20 bytes, which is 1 MiB; a longer file is cut there. A file that can't
    // be opened gives no value, as opposed to an empty one.
    return file.read(1 << 20);
}

/// The front-matter block of a note (between a first line "---" and the next "---" line, blanks
/// around the dashes allowed), decoding only those bytes: UTF-8, else Latin-1. Empty without one.
QString frontMatterBlock(const QByteArray &bytes)
{
    // A UTF-8 byte order mark takes three bytes and would keep the first line from equalling
    // "---". The lambda shares this position: each call tests one line and moves past it.
    qsizetype next = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto isFence = [&bytes, &next] {
        const qsizetype start = next;
        const qsizetype end = bytes.indexOf('\n', start);
        next = end < 0 ? bytes.size() : end + 1;
        // Trimming also removes the carriage return of a CRLF file.
        return QByteArrayView(bytes).sliced(start, (end < 0 ? bytes.size() : end) - start).trimmed() == "---";
    };
    if (!isFence())
        return {};
    const qsizetype blockStart = next;
    // For "---\ntitle: A\n---\nBody" the block starts at byte 4 and the closing fence at 13,
    // giving the 9 bytes "title: A\n". lineStart is kept because isFence has already moved on when
    // it reports a match.
    while (next < bytes.size()) {
        const qsizetype lineStart = next;
        if (isFence()) {
            const QByteArray block = bytes.sliced(blockStart, lineStart - blockStart);
            QStringDecoder decoder(QStringDecoder::Utf8);
            QString text = decoder.decode(block);
            return decoder.hasError() ? QString::fromLatin1(block) : text;
        }
    }
    // Without a closing fence there is no front matter, so an opening rule in ordinary text isn't
    // read as fields.
    return {};
}

/// Moves a folder into the freedesktop Trash. Qt trashes into the working folder when the home
/// trash can't be made (a missing or relative data folder) and still reports success, so the data
/// folder is made first and a relative result is moved back and reported as a failure.
void moveFolderToSystemTrash(const QString &source, const QString &folder)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome) || !QDir().mkpath(dataHome + u"/Trash"_s))
        throw WriteError::unwritable(folder + u" couldn't be moved to the Trash (there is no Trash folder)"_s);
    QFile moving(source);
    if (!moving.moveToTrash())
        throw WriteError::unwritable(folder + u" couldn't be moved to the Trash ("_s + moving.errorString() + u')');
    // After a successful moveToTrash the QFile carries the new path, which is how a relative
    // landing place is noticed.
    if (QDir::isRelativePath(moving.fileName())) {
        const QString landed = QFileInfo(moving.fileName()).absoluteFilePath();
        // If moving back fails too, the log keeps the only record of where the folder lies. The
        // caller gets an error either way.
        if (::rename(QFile::encodeName(landed).constData(), QFile::encodeName(source).constData()) != 0)
            qCWarning(lcVault).noquote() << u"A trashed folder was left at %1"_s.arg(landed);
        throw WriteError::unwritable(folder + u" couldn't be moved to the Trash (there is no Trash folder)"_s);
    }
}

} // namespace

WriteError::WriteError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
    // Encoded once at construction, so the bytes live as long as the error. text() reads the kind
    // and detail, which are initialised before this body runs.
    m_utf8 = text().toUtf8();
}

// The labels are fixed words without the detail, which can hold paths or note names.
const char *WriteError::label() const noexcept
{
    switch (m_kind) {
    case Kind::unwritable:
        return "unwritable";
    case Kind::refused:
        return "refused";
    case Kind::noVault:
        return "no vault";
    case Kind::notAVaultDestination:
        return "not a vault destination";
    }
    return "unexpected error";
}

const char *WriteError::labelOf(const std::exception &error) noexcept
{
    // The pointer form of dynamic_cast gives null for another exception type instead of throwing,
    // as this noexcept function requires.
    const auto *write = dynamic_cast<const WriteError *>(&error);
    return write ? write->label() : "unexpected error";
}

// Only unwritable puts a prefix before its detail. A refusal's detail is already a full sentence,
// and the other two kinds need none.
QString WriteError::text() const
{
    switch (m_kind) {
    case Kind::unwritable:
        return u"Couldn't write to the vault: "_s + m_detail;
    case Kind::refused:
        return m_detail;
    case Kind::noVault:
        return u"No Obsidian vault is connected. Connect one in Settings ▸ Obsidian."_s;
    case Kind::notAVaultDestination:
        return u"That note is addressed to Notion, not the vault."_s;
    }
    return m_detail;
}

Services Services::shared()
{
    Services services;
    services.vault = &ObsidianVault::shared();
    services.indexer = &ObsidianIndexer::shared();
    services.recall = &VaultRecall::shared();
    return services;
}

// Turns a vault-relative path into an absolute one whose existing part has its links followed.
// With only "a" present in the vault "/v", "a/b/c.md" is probed at 3, 2 and then 1 parts; "a" is
// resolved and "b/c.md" added back. If "a" links to a folder outside, it throws. An empty path
// gives the root itself, so callers that need a file must check for that.
QString resolveInside(const QString &vaultFolder, const QString &relative)
{
    const QString outside = relative + u" isn't inside the vault"_s;
    // Splitting drops empty parts, so without this test "/etc/x" would quietly be read as "etc/x"
    // in the vault.
    if (relative.startsWith(u'/') || relative.startsWith(u'~') || relative.startsWith(u'\\'))
        throw WriteError::unwritable(outside);
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    // Only a whole part equal to ".." is refused; a name such as "a..b" is allowed.
    if (parts.contains(u".."_s))
        throw WriteError::unwritable(outside);
    const QString root = canonicalRoot(vaultFolder);
    // The deepest part of the path that exists, links followed, decides where the rest goes.
    qsizetype existing = parts.size();
    QString probe = root + u'/' + parts.join(u'/');
    // A dangling link stops the walk here. Its canonical path is then empty and the check below
    // rejects it, so nothing is created through it.
    while (existing > 0 && !existsOrLink(probe)) {
        --existing;
        probe = root + u'/' + parts.first(existing).join(u'/');
    }
    const QString resolved = existing == 0 ? root : QFileInfo(probe).canonicalFilePath();
    if (resolved.isEmpty() || !liesIn(resolved, root))
        throw WriteError::unwritable(outside);
    const QStringList rest = parts.mid(existing);
    return rest.isEmpty() ? resolved : resolved + u'/' + rest.join(u'/');
}

// A vault folder that can't be reached also answers false, because resolveInside reports it with
// the same error type.
bool isInside(const QString &vaultFolder, const QString &relative)
{
    try {
        (void)resolveInside(vaultFolder, relative);
        return true;
    } catch (const WriteError &) {
        return false;
    }
}

// A workspace vault wins while its folder exists; an unreachable one falls back to the connected
// vault. The result may be empty, which callers turn into the "no vault" error or an empty answer.
std::optional<QString> vaultRoot(const Services &services, const std::optional<QString> &workspaceVault)
{
    if (workspaceVault && !workspaceVault->isEmpty()) {
        if (QFileInfo(*workspaceVault).isDir())
            return *workspaceVault;
        qCInfo(lcVault).noquote() << u"Workspace vault %1 is unreachable; using the connected vault."_s.arg(*workspaceVault);
    }
    if (!services.vault)
        return std::nullopt;
    return services.vault->location();
}

NoteDestinationLogic::DailyNoteSettings dailyNoteSettings(const QString &vaultFolder)
{
    return NoteDestinationLogic::dailyNoteSettings(readSmallFile(vaultFolder + u"/.obsidian/daily-notes.json"_s));
}

QString dailyNotesFolder(const Services &services)
{
    const std::optional<QString> root = vaultRoot(services, std::nullopt);
    if (!root)
        return {};
    return NoteDestinationLogic::trimmedFolder(dailyNoteSettings(*root).folder);
}

QString resolvedNotePath(const NoteDestination &destination, const std::optional<QString> &title,
    const QDateTime &moment, const QString &vaultFolder, const QTimeZone &zone, bool logGone)
{
    switch (destination.kind) {
    case NoteDestination::Kind::note: {
        const QString path = NoteDestinationLogic::normalizedNotePath(destination.path);
        // An existing note is used as it stands. A path outside the vault is an error, while one
        // that is merely missing or empty leaves the switch and ends at the daily note.
        if (!path.isEmpty() && isInside(vaultFolder, path) && QFileInfo(resolveInside(vaultFolder, path)).isFile())
            return path;
        if (!path.isEmpty() && !isInside(vaultFolder, path))
            throw WriteError::unwritable(path + u" isn't inside the vault"_s);
        if (logGone)
            qCInfo(lcVault).noquote()
                << u"Destination note %1 is gone; using the daily note."_s.arg(destination.path);
        break;
    }
    case NoteDestination::Kind::folder: {
        const QString folder = NoteDestinationLogic::trimmedFolder(destination.path);
        const QString name = NoteText::fileName(title, moment, zone);
        return NoteText::uniqueNotePath(folder, name, moment, zone, [&vaultFolder](const QString &candidate) {
            // Dangling links count as taken here, so a new note isn't given the name of one.
            return existsOrLink(vaultFolder + u'/' + candidate);
        });
    }
    // Automatic and Notion destinations would get the daily note here. saveDraft and previewPath
    // deal with both before calling.
    case NoteDestination::Kind::dailyNote:
    case NoteDestination::Kind::automatic:
    case NoteDestination::Kind::notionPage:
        break;
    }
    return NoteDestinationLogic::dailyNoteName(moment, dailyNoteSettings(vaultFolder), zone);
}

// Shows where a note would go, without creating anything. The name is only a forecast: another
// file may take it before the save, and a name made from the time will differ. Errors become an
// empty result, and a missing note isn't logged.
std::optional<QString> previewPath(const Services &services, const NoteDestination &destination, const QString &title)
{
    if (destination.kind == NoteDestination::Kind::notionPage || destination.kind == NoteDestination::Kind::automatic)
        return std::nullopt;
    const std::optional<QString> root = vaultRoot(services, std::nullopt);
    if (!root)
        return std::nullopt;
    try {
        return resolvedNotePath(destination, title, services.now(), *root, services.zone, false);
    } catch (const WriteError &) {
        return std::nullopt;
    }
}

Filing autoFile(const Services &services, const QList<VaultHit> &hits, const QStringList &tags,
    const NoteDestination &fallback)
{
    // Without a connected vault there is nothing to compare with, so the fallback and the caller's
    // tags come back unchanged and without supporting titles.
    if (!services.vault || !services.vault->isConnected())
        return { fallback, tags, {} };
    const int indexed = services.indexer ? services.indexer->indexedNoteCount() : 0;
    const VaultAutoFiler::Choice choice
        = VaultAutoFiler::choose(hits, tags, fallback, { dailyNotesFolder(services) }, indexed);
    if (const auto why = VaultAutoFiler::rationale(choice.destination, choice.supportingTitles))
        qCInfo(lcVault).noquote() << u"Auto-filed: %1"_s.arg(*why);
    else
        qCDebug(lcVault).noquote() << u"Auto-filing declined; using %1"_s.arg(NoteDestinationLogic::menuTitle(fallback));
    return { choice.destination, choice.tags, choice.supportingTitles };
}

// Looks up similar notes first, then leaves the choice to the overload above. Without recall it
// returns the fallback straight away.
QCoro::Task<Filing> autoFile(Services services, QString text, QStringList tags, NoteDestination fallback)
{
    if (!services.vault || !services.vault->isConnected() || !services.recall)
        co_return Filing { fallback, tags, {} };
    auto recalling = services.recall->recallFromVault(text, true);
    const VaultRecallHits found = co_await recalling;
    co_return autoFile(services, found.hits, tags, fallback);
}

QCoro::Task<QString> saveDraft(Services services, QString body, std::optional<QString> title, QStringList tags,
    QStringList links, std::optional<NoteDestination> destination)
{
    NoteDestination target = destination.value_or(NoteDestinationLogic::saved());
    if (target.kind == NoteDestination::Kind::automatic) {
        // The title joins the body in the search text, since it often names the subject best. The
        // fallback is the daily note rather than the saved default, which may itself be automatic
        // and would settle nothing.
        const QString query = title && !title->isEmpty() ? *title + u'\n' + body : body;
        auto filing = autoFile(services, query, tags, NoteDestinationLogic::dailyNote());
        const Filing filed = co_await filing;
        target = filed.destination;
        // Filing may change the tags, so the note is written with those it returned.
        tags = filed.tags;
    }
    // Checked after filing, so a Notion destination is stopped here whether it was passed in or
    // came from the saved default.
    if (target.kind == NoteDestination::Kind::notionPage)
        throw WriteError(WriteError::Kind::notAVaultDestination);
    const std::optional<QString> root = vaultRoot(services, std::nullopt);
    if (!root)
        throw WriteError(WriteError::Kind::noVault);
    if (body.trimmed().isEmpty())
        throw WriteError::unwritable(u"nothing to write"_s);
    // The time is read once for the path and the heading. Two readings around midnight could put a
    // section headed 00:00 into the previous day's note.
    const QDateTime moment = services.now();
    const QString path = resolvedNotePath(target, title, moment, *root, services.zone);
    const QString absolute = resolveInside(*root, path);
    makeParent(absolute);
    // The folders just made must still lie inside the vault.
    const QString checked = resolveInside(*root, path);
    // A folder destination gets a new file with a title heading. A note or daily note gets a timed
    // section at its end, and is created if it doesn't exist.
    if (target.kind == NoteDestination::Kind::folder) {
        writeNewFile(checked, NoteText::noteText(body, title, tags, links).toUtf8());
    } else {
        appendSection(checked, path, NoteText::section(body, title, tags, links, moment, services.zone));
    }
    qCInfo(lcVault).noquote() << u"Saved note to %1"_s.arg(path);
    refreshIndex(services);
    co_return path;
}

// Writes the given text unchanged, with no heading, tags or links added; the title serves only for
// the file name. The caller's date is used for names that need a time.
QString writeOrganizedNote(const Services &services, const QString &text, const QString &folder, const QString &title,
    const std::optional<QString> &workspaceVault, const QDateTime &date)
{
    const std::optional<QString> root = vaultRoot(services, workspaceVault);
    if (!root)
        throw WriteError(WriteError::Kind::noVault);
    const QString path = NoteText::uniqueNotePath(NoteDestinationLogic::trimmedFolder(folder), NoteText::fileName(title, date, services.zone),
        date, services.zone, [&root](const QString &candidate) { return existsOrLink(*root + u'/' + candidate); });
    makeParent(resolveInside(*root, path));
    // Resolved a second time because the parent folders exist only now, and their real location
    // must be checked before writing.
    writeNewFile(resolveInside(*root, path), text.toUtf8());
    qCInfo(lcVault).noquote() << u"Organized note written to %1"_s.arg(path);
    refreshIndexIfConnected(services, workspaceVault);
    return path;
}

QString appendOrganizedSection(const Services &services, const QString &section, const QString &notePath,
    const std::optional<QString> &workspaceVault)
{
    const std::optional<QString> root = vaultRoot(services, workspaceVault);
    if (!root)
        throw WriteError(WriteError::Kind::noVault);
    const QString path = NoteDestinationLogic::normalizedNotePath(notePath);
    const QString absolute = resolveInside(*root, path);
    // An empty path resolves to the vault root, which isn't a file. Unlike saveDraft, this never
    // falls back to the daily note: the section belongs to the named note or nowhere.
    if (path.isEmpty() || !QFileInfo(absolute).isFile())
        throw WriteError::unwritable(path + u" no longer exists"_s);
    appendSection(absolute, path, section);
    qCInfo(lcVault).noquote() << u"Appended an organized section to %1"_s.arg(path);
    refreshIndexIfConnected(services, workspaceVault);
    return path;
}

QString move(const Services &services, const QString &notePath, const QString &targetFolder,
    const std::optional<QString> &workspaceVault, const QDateTime &date)
{
    const std::optional<QString> root = vaultRoot(services, workspaceVault);
    if (!root)
        throw WriteError(WriteError::Kind::noVault);
    const QString path = NoteDestinationLogic::normalizedNotePath(notePath);
    const QString source = resolveInside(*root, path);
    if (path.isEmpty() || !QFileInfo(source).isFile())
        throw WriteError::unwritable(path + u" doesn't exist"_s);
    const QString folder = NoteDestinationLogic::trimmedFolder(targetFolder);
    const qsizetype slash = path.lastIndexOf(u'/');
    // A note already in the folder keeps its path. Going on would find its own name taken and
    // rename "Idea.md" to "Idea 1.md".
    if ((slash < 0 ? QString() : path.left(slash)) == folder)
        return path;
    const QString target = NoteText::uniqueNotePath(folder, path.mid(slash + 1), date, services.zone,
        [&root](const QString &candidate) { return existsOrLink(*root + u'/' + candidate); });
    makeParent(resolveInside(*root, target));
    // If the chosen name was taken since it was tested, this throws and the note stays where it
    // was.
    renameNoReplace(source, resolveInside(*root, target));
    qCInfo(lcVault).noquote() << u"Moved %1 → %2"_s.arg(path, target);
    refreshIndexIfConnected(services, workspaceVault);
    return target;
}

// No value means that the folder couldn't be listed, which must stay distinct from an empty list:
// planFolderRemoval throws on the first, while the second is audited as an empty folder.
std::optional<QList<VaultFolderAudit::Entry>> folderEntries(const QString &folder, const QString &vaultFolder)
{
    const QString root = QFileInfo(vaultFolder).canonicalFilePath();
    const QString directory = root + u'/' + folder;
    const QFileInfo directoryInfo(directory);
    if (root.isEmpty() || !directoryInfo.isDir() || directoryInfo.isSymLink() || !directoryInfo.isReadable()) {
        qCWarning(lcVault).noquote() << u"Couldn't enumerate %1 for a delete audit."_s.arg(folder);
        return std::nullopt;
    }
    QList<VaultFolderAudit::Entry> entries;
    // Hidden items are skipped and links never followed: neither linked folders nor linked files.
    QDirIterator it(directory, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile())
            continue;
        const std::optional<QString> relative = ObsidianVault::relativePath(info.absoluteFilePath(), root);
        if (!relative)
            continue;
        // Each file starts as something other than a note. A Markdown file that can't be opened or
        // is larger than largestNote stays that way, but it is still listed for the audit to see.
        VaultFolderAudit::Entry entry { *relative, false, std::nullopt };
        const QString extension = info.suffix().toLower();
        if (extension == u"md"_s || extension == u"markdown"_s) {
            // Sized through the open file: one path lookup per note, as any reader needs.
            QFile file(info.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly) && file.size() <= ObsidianVault::largestNote) {
                entry.isNote = true;
                const auto fields = ObsidianParser::frontMatterFields(frontMatterBlock(file.readAll()));
                // Trimmed on both sides of the unquoting and lowered, so blanks and letter case
                // don't affect the comparison. An empty value counts as no source.
                const QString source = ObsidianParser::unquoted(fields.value(u"source"_s).trimmed()).trimmed().toLower();
                if (!source.isEmpty())
                    entry.source = source;
            }
        }
        entries.append(entry);
    }
    return entries;
}

// Decides whether and how a folder could be removed, without changing anything. The audit runs
// first with no entries, to clean and judge the folder name alone, and again with the real
// listing. A refusal comes back as a result with its reason, while a missing or unreadable folder
// throws.
QCoro::Task<FolderRemoval> planFolderRemoval(Services services, QString folder, std::optional<QString> workspaceVault)
{
    using namespace VaultFolderAudit;
    const std::optional<QString> root = vaultRoot(services, workspaceVault);
    if (!root)
        throw WriteError(WriteError::Kind::noVault);
    Result first = audit(folder, {});
    const std::optional<TrashRoute> setting = trashSetting(readSmallFile(*root + u"/.obsidian/app.json"_s));
    // With no usable setting in app.json the system Trash is taken, and the last field of the
    // result records that this wasn't the vault's own choice.
    const TrashRoute route = setting.value_or(TrashRoute::systemTrash);
    const bool overrides = !setting.has_value();
    const QString vaultName = QFileInfo(QDir::cleanPath(*root)).fileName();
    const auto removal = [&](Result result) { return FolderRemoval { result.folder, vaultName, result, route, overrides }; };
    if (first.verdict.kind == Verdict::Kind::refused)
        co_return removal(first);
    const QString cleaned = first.folder;
    // A folder that is itself a link, or resolves outside the vault, is not the vault's to remove.
    const QString plain = QDir::cleanPath(*root + u'/' + cleaned);
    const QString canonical = QFileInfo(*root).canonicalFilePath();
    const QString resolved = QFileInfo(plain).canonicalFilePath();
    // A missing folder has an empty resolved path and passes through to the "doesn't exist" error
    // below. A path that resolves to the vault root is refused, as it would remove the whole
    // vault.
    if (QFileInfo(plain).isSymLink() || (!resolved.isEmpty() && !liesIn(resolved, canonical))
        || resolved == canonical) {
        first.verdict = Verdict { Verdict::Kind::refused, 0, Refusal { Refusal::Kind::unsafePath, {}, 0 } };
        co_return removal(first);
    }
    const QFileInfo info(plain);
    if (!info.exists())
        throw WriteError::unwritable(cleaned + u" doesn't exist"_s);
    if (!info.isDir())
        throw WriteError::unwritable(cleaned + u" is a file, not a folder"_s);
    const QString vaultFolder = *root;
    // Listing opens and reads each note, so it runs on a pool thread. The lambda holds its own
    // copies of both strings and shares nothing with the coroutine.
    auto listing = QtConcurrent::run([cleaned, vaultFolder] { return folderEntries(cleaned, vaultFolder); });
    const std::optional<QList<Entry>> entries = co_await listing;
    if (!entries)
        throw WriteError::unwritable(cleaned + u" couldn't be read"_s);
    co_return removal(audit(cleaned, *entries));
}

QCoro::Task<FolderRemoval> removeFolder(Services services, QString folder, std::optional<QString> workspaceVault)
{
    using namespace VaultFolderAudit;
    const std::optional<QString> root = vaultRoot(services, workspaceVault);
    if (!root)
        throw WriteError(WriteError::Kind::noVault);
    // The plan is made afresh here, so files added since an earlier preview are judged too. A
    // refusal becomes an error, and nothing has been moved by then.
    auto planning = planFolderRemoval(services, folder, workspaceVault);
    const FolderRemoval removal = co_await planning;
    if (removal.audit.verdict.kind == Verdict::Kind::refused)
        throw WriteError::refused(refusalText(*removal.audit.verdict.refusal, removal.folder));
    const QString source = resolveInside(*root, removal.folder);
    if (removal.route == TrashRoute::vaultTrash) {
        const QString trash = resolveInside(*root, u".trash"_s);
        if (!QDir().mkpath(trash))
            throw WriteError::unwritable(u"couldn't create the .trash folder"_s);
        QString name = removal.folder.section(u'/', -1);
        if (name.isEmpty())
            name = u"Folder"_s;
        QString target = trash + u'/' + name;
        // With "Old" taken in .trash this tries "Old 1" to "Old 50", and at n = 51 a timestamped
        // name that ends the loop. If that is taken as well, renameNoReplace throws and the folder
        // stays in place.
        for (int n = 1; existsOrLink(target) && n <= 51; ++n) {
            target = n <= 50 ? trash + u'/' + name + u' ' + QString::number(n)
                             : trash + u'/' + name + u' ' + trashTimestamp(services.now(), services.zone);
        }
        renameNoReplace(source, target);
    } else {
        moveFolderToSystemTrash(source, removal.folder);
    }
    qCInfo(lcVault).noquote() << u"Trashed %1 (%2 notes) → %3"_s.arg(removal.folder)
                                     .arg(removal.audit.quorvelNotes.size())
                                     .arg(removal.route == TrashRoute::vaultTrash ? u"the vault's .trash folder"_s
                                                                                  : u"the system Trash"_s);
    refreshIndexIfConnected(services, workspaceVault);
    co_return removal;
}

} // namespace ObsidianWriter

namespace VaultScaffold {

// Gathers what the rules need from the system, the connected vault's location and the Documents
// folder, and passes them to the overload that decides. Without a Documents location the one under
// the home folder is assumed.
std::variant<Plan, Refusal> plan(const ObsidianWriter::Services &services, const QString &name,
    const VaultLocation &location)
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath() + u"/Documents"_s;
    const std::optional<QString> connected = services.vault ? services.vault->location() : std::nullopt;
    return plan(name, location, connected, documents);
}

QCoro::Task<void> create(ObsidianWriter::Services services, Plan plan)
{
    // The file work runs on a pool thread and reports through its text: an empty string means
    // success, and anything else is thrown after the wait as a refusal, shown without a prefix.
    auto making = QtConcurrent::run([plan]() -> QString {
        if (!QDir().mkpath(QFileInfo(plan.path).path()))
            return u"Couldn't create the folder that holds "_s + plan.name + u'.';
        // Made exclusively: a folder that appeared since the plan is not written into.
        if (::mkdir(QFile::encodeName(plan.path).constData(), 0777) != 0) {
            // errno is saved at once, because later calls may overwrite it.
            const int error = errno;
            if (error == EEXIST)
                return Refusal { Refusal::Kind::alreadyExists, plan.path }.text();
            return u"Couldn't create "_s + plan.path + u": "_s + ObsidianWriter::errnoText(error);
        }
        if (!QDir(plan.path).mkdir(u".obsidian"_s))
            return u"Couldn't create the .obsidian folder in "_s + plan.path + u'.';
        QSaveFile settings(plan.path + u"/.obsidian/app.json"_s);
        // "{}\n" is 3 bytes long, so any other count is a short write. The file holds an empty
        // JSON object, which sets no options.
        if (!settings.open(QIODevice::WriteOnly) || settings.write("{}\n") != 3 || !settings.commit())
            return u"Couldn't write .obsidian/app.json: "_s + settings.errorString();
        for (const QString &folder : plan.categoryFolders) {
            // mkdir makes one level and fails if the folder exists, so a nested category needs its
            // parent earlier in the list, and a repeated name ends the creation with an error.
            if (!QDir(plan.path).mkdir(folder))
                return u"Couldn't create the folder "_s + folder + u" in "_s + plan.path + u'.';
        }
        return {};
    });
    const QString failure = co_await making;
    if (!failure.isEmpty())
        throw ObsidianWriter::WriteError::refused(failure);
    qCInfo(lcVault).noquote() << u"Created vault %1 with %2 category folders"_s.arg(plan.name).arg(plan.categoryFolders.size());
    // Connected last, once the folders and settings are in place, so the application doesn't
    // switch to a vault whose creation failed.
    if (plan.becomesConnectedVault && services.vault)
        services.vault->connectTo(plan.path);
}

} // namespace VaultScaffold
