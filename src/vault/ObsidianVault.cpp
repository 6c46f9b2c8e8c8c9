/*
 * Keeps one vault folder connected and serves its notes: a crawl that lists note files, a reader
 * that decodes them, the user's instructions note, and the text block for the system prompt. The
 * constructor fills the connection state from the stored setting, and later changes go through
 * methods that update the members first and emit changed() last, so a listener reads the new
 * state. Crawling, path arithmetic, decoding and prompt text are static and touch none of that
 * state. Folder and status are held apart, so a vault can stay connected while it is unreadable.
 */
#include "vault/ObsidianVault.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/Graphemes.h"
#include "base/text/TextHelpers.h"
#include "vault/ObsidianParser.h"
#include "vault/VaultLogging.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Matched exactly, case included, at every depth below the root; the root folder itself is not
// tested.
const QStringList &skippedFolders()
{
    static const QStringList names { u".obsidian"_s, u".trash"_s, u".git"_s, u".stfolder"_s, u".stversions"_s,
        u"node_modules"_s };
    return names;
}

bool isReadableFolder(const QString &path)
{
    // QFileInfo follows links here, so a link to a readable folder passes.
    const QFileInfo info(path);
    return info.exists() && info.isDir() && info.isReadable();
}

// Purely textual, so both paths must be in the same form (both canonical in this file). The added
// slash stops "/v/Notes2/a.md" from counting as inside "/v/Notes"; the root itself does not count
// either.
bool isInside(const QString &path, const QString &root)
{
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(prefix);
}

// Depth first, appending to `out`: a folder's subfolders are walked before its own files are
// added, each group in name order. `root` is the spelling that relative paths are cut from,
// `resolvedRoot` the canonical form that link targets are compared with; the two differ when the
// vault is reached through a link.
void walkFolder(const QString &folder, const QString &root, const QString &resolvedRoot, QList<VaultFile> &out)
{
    // QDir::System also lists broken links and special files on Unix; the link check and the
    // isFile() check below drop them.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::System, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName().startsWith(u'.'))
            continue;
        if (entry.isSymLink()) {
            // A link to a folder is never followed; a linked file counts only inside the vault.
            const QFileInfo target(entry.canonicalFilePath());
            // A broken link has an empty canonical path, so exists() is false and it is skipped.
            if (!target.exists() || target.isDir() || !isInside(target.filePath(), resolvedRoot))
                continue;
        }
        if (entry.isDir()) {
            if (!skippedFolders().contains(entry.fileName()))
                walkFolder(entry.filePath(), root, resolvedRoot, out);
            continue;
        }
        if (!entry.isFile())
            continue;
        const QString suffix = entry.suffix().toLower();
        if (suffix != u"md"_s && suffix != u"markdown"_s)
            continue;
        // For a link this is the size of the target. Empty files are skipped, and a note of
        // exactly largestNote bytes still counts.
        const qint64 size = entry.size();
        if (size < 1 || size > ObsidianVault::largestNote)
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid())
            continue;
        // Cut from the entry's own path, so a linked file is listed under the link's name and not
        // under its target's.
        const auto relative = ObsidianVault::relativePath(entry.filePath(), root);
        if (!relative)
            continue;
        out.append({ *relative, entry.filePath(), modified.toUTC(), size });
    }
}

} // namespace

ObsidianVault::ObsidianVault(QObject *parent)
    : QObject(parent)
{
    const QVariant stored = Settings::shared().storedValue(SettingsKeys::obsidianVaultPath);
    if (!stored.isValid() || stored.toString().isEmpty())
        return;
    // The folder is kept even when the check below fails, so isConnected() stays true and the
    // stored path survives for the next launch.
    m_location = QDir::cleanPath(stored.toString());
    if (isReadableFolder(*m_location)) {
        m_status = Status::ready;
    } else {
        m_status = Status::unreadable;
        m_message = u"Can't read "_s + QFileInfo(*m_location).fileName()
            + u". It may have moved, or Quorvel may have lost permission to it."_s;
    }
}

ObsidianVault &ObsidianVault::shared()
{
    // Deliberately not deleted: the instance lasts until the process ends and so takes no part in
    // the destruction order of statics.
    static ObsidianVault *instance = new ObsidianVault();
    return *instance;
}

void ObsidianVault::connectTo(const QString &folder)
{
    // cleanPath drops a trailing slash, without which fileName() would be empty: "/v/Notes/"
    // becomes "/v/Notes", named "Notes".
    const QString path = QDir::cleanPath(folder);
    const QString name = QFileInfo(path).fileName();
    if (!isReadableFolder(path)) {
        // A refused folder changes only status and message; m_location and the stored path keep
        // their earlier values.
        m_status = Status::unreadable;
        m_message = u"Can't read "_s + name + u"."_s;
        qCCritical(lcVault, "Vault at %s is not readable.", qUtf8Printable(path));
        Q_EMIT changed();
        return;
    }
    m_location = path;
    Settings::shared().setStoredValue(SettingsKeys::obsidianVaultPath, path);
    m_status = Status::ready;
    // The count stays 0 until setReady() reports the result of a crawl.
    m_noteCount = 0;
    m_message.clear();
    qCInfo(lcVault, "Vault connected: %s", qUtf8Printable(name));
    Q_EMIT changed();
}

// Hides the QObject::disconnect overloads for callers of this class; those need the QObject::
// qualifier. The stored path is removed too, so the next launch starts disconnected.
void ObsidianVault::disconnect()
{
    m_location.reset();
    Settings::shared().remove(SettingsKeys::obsidianVaultPath);
    m_status = Status::disconnected;
    m_noteCount = 0;
    m_message.clear();
    qCInfo(lcVault, "Vault disconnected.");
    Q_EMIT changed();
}

// Does not touch m_location, so it cannot connect a vault by itself. It also clears the message
// left by an earlier failure.
void ObsidianVault::setReady(int noteCount)
{
    m_status = Status::ready;
    m_noteCount = noteCount;
    m_message.clear();
    Q_EMIT changed();
}

// The last note count is kept, and the vault still counts as connected as long as a folder is set.
void ObsidianVault::setUnreadable(const QString &message)
{
    m_status = Status::unreadable;
    m_message = message;
    Q_EMIT changed();
}

std::optional<QUrl> ObsidianVault::openURL(const QString &notePath) const
{
    if (!m_location || notePath.isEmpty())
        return std::nullopt;
    QUrlQuery query;
    // Encoding each value first keeps a "&", "=" or "%" inside a name from being read as query
    // syntax: "R&D" travels as "R%26D".
    query.addQueryItem(u"vault"_s, QString::fromUtf8(QUrl::toPercentEncoding(QFileInfo(*m_location).fileName())));
    query.addQueryItem(u"file"_s, QString::fromUtf8(QUrl::toPercentEncoding(notePath)));
    QUrl url;
    url.setScheme(u"obsidian"_s);
    url.setHost(u"open"_s);
    QString encoded = query.toString(QUrl::FullyEncoded);
    // A "+" in a query is read as a space by form-style decoders, so any still left is written out
    // as "%2B".
    encoded.replace(u'+', u"%2B"_s);
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

std::optional<QString> ObsidianVault::readNoteText(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The bytes are read whole, because the choice of encoding covers the entire file: one invalid
    // UTF-8 sequence sends all of it to Latin-1, which has a character for every byte and so
    // cannot fail.
    const QByteArray bytes = file.readAll();
    if (auto text = decodeUtf8(bytes))
        return text;
    return QString::fromLatin1(bytes);
}

// Tries the candidates in order and returns the first with a body, paired with its vault-relative
// path as written in the candidate list. A candidate that is absent, unreadable or holds nothing
// but front matter is passed over, so a bad router setting falls back to the default names.
std::optional<std::pair<QString, QString>> ObsidianVault::instructionsNote() const
{
    if (!m_location)
        return std::nullopt;
    QStringList candidates;
    const QString router = Settings::shared().value(SettingsKeys::obsidianRouterNotePath);
    if (!router.isEmpty())
        candidates.append(router);
    candidates << u"Quorvel.md"_s << u"QUORVEL.md"_s << u"quorvel.md"_s;
    const QString resolvedRoot = QFileInfo(*m_location).canonicalFilePath();
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString file = *m_location + u'/' + candidates[i];
        if (!QFileInfo::exists(file))
            continue;
        // The stored router path comes from settings: it must resolve (links too) inside the vault.
        if (i == 0 && !router.isEmpty()) {
            // canonicalFilePath resolves ".." and links, so a setting such as "../other.md" is
            // compared by where it really leads.
            const QString resolved = QFileInfo(file).canonicalFilePath();
            if (resolved.isEmpty() || resolvedRoot.isEmpty() || !isInside(resolved, resolvedRoot))
                continue;
        }
        const auto text = readNoteText(file);
        if (!text)
            continue;
        QString body = ObsidianParser::frontMatter(*text).second.trimmed();
        if (body.isEmpty())
            continue;
        // The limit counts user-perceived characters. The cut then moves back to the last line
        // break so that no line ends halfway: with breaks at 1200 and 1950 the text ends before
        // 1950. A body without a break in its first 2000 characters is cut right there.
        if (Graphemes::count(body) > 2000) {
            body = ObsidianParser::prefix(body, 2000);
            const qsizetype newline = body.lastIndexOf(u'\n');
            if (newline >= 0)
                body.truncate(newline);
        }
        return std::pair { candidates[i], body };
    }
    return std::nullopt;
}

std::optional<QString> ObsidianVault::relativePath(const QString &filePath, const QString &rootPath)
{
    // Only the file path is cleaned, so `rootPath` must already be clean. With root "/v/Notes",
    // "/v/Notes/a/../b.md" gives "b.md". Links are not resolved.
    const QString path = QDir::cleanPath(filePath);
    const QString prefix = rootPath.endsWith(u'/') ? rootPath : rootPath + u'/';
    if (!path.startsWith(prefix))
        return std::nullopt;
    return path.mid(prefix.size());
}

QList<VaultFile> ObsidianVault::crawlFiles(const QString &rootPath)
{
    QList<VaultFile> files;
    const QString root = QDir::cleanPath(rootPath);
    if (!QFileInfo(root).isDir()) {
        qCCritical(lcVault, "Couldn't enumerate vault at %s.", qUtf8Printable(root));
        return files;
    }
    // Resolved once for the whole walk, since link targets are compared with the canonical root.
    const QString resolvedRoot = QFileInfo(root).canonicalFilePath();
    walkFolder(root, root, resolvedRoot, files);
    qCDebug(lcVault, "Vault crawl found %ld notes under %s.", long(files.size()),
        qUtf8Printable(QFileInfo(root).fileName()));
    return files;
}

std::optional<QString> ObsidianVault::promptBlock(const VaultMap &map, bool canCallTools)
{
    // A vault without indexed notes still gets a block when it has instructions.
    if (map.stats.noteCount == 0 && !map.instructions)
        return std::nullopt;
    QStringList lines;
    lines << u"Obsidian vault: connected. These are the user's own notes, authoritative about their decisions, "
             u"projects, and preferences, and preferred over general knowledge when they conflict."_s;
    lines << u"The notes you use are listed under your answer, so don't cite them inline. Never write Obsidian "
             u"[[wikilink]] brackets in a reply; name a note by its plain title."_s;
    // One of the two texts is used, so a model without tool calls is not told about tools it
    // cannot use.
    if (canCallTools) {
        lines << u"Search it with search_vault whenever the answer could depend on something they've written down, "
                 u"and read_note to open a specific note the search or a citation named. Relevant notes may already "
                 u"be attached below as a <vault> block; search anyway when the question shifts subject, when you "
                 u"need a note that block only referenced, or when a follow-up says \"that\" or \"why\" about "
                 u"something the block doesn't cover."_s;
        lines << u"Use save_note when the exchange produced something durable (a decision and why, a conclusion "
                 u"they worked to reach, something they asked you to remember). They review every note before it is "
                 u"written, so proposing one is cheap, but it does interrupt them: at most one per response, and "
                 u"none at all when nothing lasting came out of the turn."_s;
    } else {
        lines << u"You cannot search or write to this vault on the current model because it does not support tool "
                 u"calls. Any notes below arrived through automatic recall. If the user asks you to search their "
                 u"vault or save a note, say plainly that this model can't, and that switching to Claude, GPT-5, or "
                 u"Gemini in the model menu enables it. Never claim to have saved or searched anything."_s;
    }
    if (!map.stats.folders.isEmpty()) {
        QStringList names;
        for (const VaultStats::Entry &entry : map.stats.folders)
            names.append(entry.name);
        lines << u"Top-level folders: "_s + names.join(u", "_s);
    }
    if (!map.stats.tags.isEmpty()) {
        QStringList names;
        for (const VaultStats::Entry &entry : map.stats.tags)
            names.append(u'#' + entry.name);
        lines << u"Most-used tags: "_s + names.join(u", "_s);
    }
    // Instructions that are present but empty pass the first check yet add no section here.
    if (map.instructions && !map.instructions->isEmpty()) {
        QString section = u"The user's own instructions for this vault"_s;
        if (map.instructionsPath)
            section += u", from "_s + *map.instructionsPath;
        section += u" — follow these over the generic guidance above:\n<vault_instructions>\n"_s + *map.instructions
            + u"\n</vault_instructions>"_s;
        lines << section;
    }
    return lines.join(u'\n');
}
