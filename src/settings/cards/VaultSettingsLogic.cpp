/*
 * Works out the texts, menu entries and file dialog requests for a notes vault's settings. The
 * functions keep no state between calls: the caller passes in the saved destination, the counts
 * and which services are connected, and gets back a finished value to show. The menu and the
 * detail sentence take the same saved destination and connection flags, so the caller should give
 * both the same values.
 */
#include "settings/cards/VaultSettingsLogic.h"

#include "base/text/Graphemes.h"
#include "vault/notes/NoteDestinationLogic.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace Qt::StringLiterals;

namespace VaultSettingsLogic {

QString subtitle(const std::optional<QString> &location)
{
    if (!location)
        return u"Answer from your own notes"_s;
    // Cleaning the path first drops a trailing slash, after which fileName would be empty:
    // "/home/me/Notes/" gives "Notes". The root "/" still has no name and reads "Connected".
    const QString name = QFileInfo(QDir::cleanPath(*location)).fileName();
    return name.isEmpty() ? u"Connected"_s : name;
}

QString instructionsDetail(const std::optional<std::pair<QString, QString>> &note, const QString &routerNotePath)
{
    // The match is exact and covers the whole name, so other spellings, or a default name with a
    // folder in front, get no "found automatically".
    static const QStringList defaults { u"Quorvel.md"_s, u"QUORVEL.md"_s, u"quorvel.md"_s };
    if (note) {
        // Counts graphemes and not QString units, so an emoji built from several code points
        // counts as one character.
        return u"Using "_s + note->first + (defaults.contains(note->first) ? u" (found automatically)"_s : QString())
            + u" — "_s + QString::number(Graphemes::count(note->second))
            + u" characters of your instructions go to the model with every question."_s;
    }
    if (!routerNotePath.isEmpty())
        return routerNotePath + u" is empty or missing. Pick another note, or clear this to fall back to Quorvel.md."_s;
    return u"Optional. Create Quorvel.md in your vault — or pick any note — describing where things live, and Quorvel will follow it when searching your notes."_s;
}

QString indexStatus(const std::optional<QString> &failure, int indexed, int embedded, bool hasEmbedding)
{
    if (failure)
        return *failure;
    if (indexed < 1)
        return u"No notes indexed yet."_s;
    // The full stop is added at the end, so the parts carry none. 12 indexed and 5 embedded give
    // "12 notes indexed, 5 searchable by meaning as well as by keyword."; 1 and 0 with an
    // embedding available give "1 note indexed."
    QString text = QString::number(indexed) + u" note"_s + (indexed == 1 ? u""_s : u"s"_s) + u" indexed"_s;
    if (embedded >= 1)
        text += u", "_s + QString::number(embedded) + u" searchable by meaning as well as by keyword"_s;
    else if (!hasEmbedding)
        text += u". Keyword search only — this computer has no on-device English embedding"_s;
    return text + u'.';
}

QList<MenuItem> destinationItems(const NoteDestination &saved, const QList<NoteDestination> &recent,
    bool vaultConnected, bool notionConnected)
{
    // The saved destination goes first so that it leads the menu, and a repeat of it among the
    // recent ones is dropped below.
    QList<NoteDestination> candidates { saved };
    candidates += recent;
    QList<NoteDestination> kept;
    for (const NoteDestination &destination : candidates) {
        switch (destination.kind) {
        case NoteDestination::Kind::automatic:
        case NoteDestination::Kind::dailyNote:
            // Continues the for loop, not the switch. These two kinds are skipped here because
            // they are added once at the end, when a vault is connected.
            continue;
        case NoteDestination::Kind::note:
        case NoteDestination::Kind::folder:
            if (!vaultConnected)
                continue;
            break;
        case NoteDestination::Kind::notionPage:
            if (!notionConnected)
                continue;
            break;
        }
        if (!kept.contains(destination))
            kept.append(destination);
    }
    if (vaultConnected) {
        kept.append(NoteDestinationLogic::automatic());
        kept.append(NoteDestinationLogic::dailyNote());
    }
    QList<MenuItem> items;
    // The check mark comes from equality with the saved destination. If that one was dropped
    // because its service is not connected, no entry is checked.
    for (const NoteDestination &destination : kept)
        items.append({ destination, destination == saved });
    return items;
}

QString destinationDetail(const NoteDestination &saved, bool vaultConnected, bool notionConnected)
{
    // These three kinds are described the same way whatever is connected; the flags matter only
    // for the two kinds that break out of the switch.
    switch (saved.kind) {
    case NoteDestination::Kind::notionPage:
        return u"Created as a new Notion page under "_s + saved.title + u", titled from the note itself."_s;
    case NoteDestination::Kind::note:
        return u"Appended to "_s + NoteDestinationLogic::pathWithoutMarkdownExtension(saved.path) + u'.';
    case NoteDestination::Kind::folder:
        // An empty folder path stands for the vault root. The QString conversion gives both
        // branches one type, as the joined text may be a string builder.
        return saved.path.isEmpty() ? u"Created as a new note in your vault root, titled from the note itself."_s
                                    : QString(u"Created as a new note in "_s + saved.path + u", titled from the note itself."_s);
    case NoteDestination::Kind::automatic:
    case NoteDestination::Kind::dailyNote:
        break;
    }
    if (vaultConnected)
        return saved.kind == NoteDestination::Kind::automatic
            ? u"Filed beside the notes it's most like, tagged the way you tag them. Falls back to today's daily note when your vault has no clear home for it."_s
            : u"Appended to today's daily note, the same file Obsidian's daily-note hotkey opens."_s;
    return notionConnected ? u"Nowhere yet — pick a Notion page, or connect an Obsidian vault."_s
                           : u"Nowhere yet — connect an Obsidian vault to save notes."_s;
}

QString instructionsOutsideText(const QString &vaultFolder)
{
    return u"The instructions note has to live inside "_s + QFileInfo(QDir::cleanPath(vaultFolder)).fileName() + u'.';
}

// Names are matched exactly, including case; for an unknown one the caller gets no purpose and
// must handle that.
std::optional<BrowsePurpose> browsePurposeFromName(const QString &name)
{
    if (name == u"vault")
        return BrowsePurpose::vault;
    if (name == u"instructions")
        return BrowsePurpose::instructions;
    if (name == u"noteDestination")
        return BrowsePurpose::noteDestination;
    if (name == u"folderDestination")
        return BrowsePurpose::folderDestination;
    return std::nullopt;
}

VaultDestinationPicker::Request browseRequest(
    BrowsePurpose purpose, const QString &vaultFolder, const QString &homeFolder)
{
    // Used by every purpose except choosing the vault itself, which starts from the home folder
    // even when a vault is already set.
    const QString inVault = vaultFolder.isEmpty() ? homeFolder : vaultFolder;
    VaultDestinationPicker::Request request;
    switch (purpose) {
    case BrowsePurpose::vault:
        // The first field is true when a folder is to be picked and false for a note, like the
        // flag given to noteRequest below.
        request = { true, u"Choose your Obsidian vault folder."_s, u"Connect"_s, QUrl::fromLocalFile(homeFolder) };
        break;
    case BrowsePurpose::instructions:
        request = { false, u"Choose the note holding your instructions for this vault."_s, u"Use Note"_s,
            QUrl::fromLocalFile(inVault) };
        break;
    case BrowsePurpose::noteDestination:
        request = VaultDestinationPicker::noteRequest(false, inVault);
        break;
    case BrowsePurpose::folderDestination:
        request = VaultDestinationPicker::noteRequest(true, inVault);
        break;
    }
    return request;
}

} // namespace VaultSettingsLogic
