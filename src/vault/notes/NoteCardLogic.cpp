/*
 * Turns the states of three flows (saving a note, deleting a vault folder, creating a vault) into
 * maps of ready-to-show texts for their cards, and turns the user's edits and picks back into
 * drafts and destinations. cardModel gathers the small text functions around one NoteFlowState,
 * while editedDraft goes the other way, from the card's fields to a draft. Nothing here keeps
 * changing state, but cardModel reads the recent destinations from the settings and
 * pickedDestination looks at the disk, so equal arguments can give different results later.
 */
#include "vault/notes/NoteCardLogic.h"

#include "vault/notes/NoteDestinationLogic.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace NoteCardLogic {

// Splits first and strips "#" per piece, so "#work, ideas# ##" gives "work" and "ideas": the last
// piece is all "#" and ends up empty. A "#" inside a piece stays, and repeated tags are kept.
QStringList tagsFromText(const QString &tagText)
{
    static const QRegularExpression separators(u"[ ,\\n\\r\\x{2028}\\x{2029}]"_s);
    QStringList tags;
    for (QString piece : tagText.split(separators, Qt::SkipEmptyParts)) {
        while (piece.startsWith(u'#'))
            piece.remove(0, 1);
        while (piece.endsWith(u'#'))
            piece.chop(1);
        if (!piece.isEmpty())
            tags.append(piece);
    }
    return tags;
}

// Takes the draft by value and replaces only the three editable fields, so links, destination,
// detected secrets and the rest pass through unchanged.
NoteDraft editedDraft(NoteDraft draft, const QString &title, const QString &body, const QString &tagText)
{
    draft.title = title.trimmed();
    draft.body = body.trimmed();
    draft.tags = tagsFromText(tagText);
    return draft;
}

// The U+0000 keeps the boundary between the two texts visible: title "ab" with body "c" and title
// "a" with body "bc" would otherwise give the same key.
QString loadKey(const NoteDraft &draft)
{
    return draft.title + QChar(0) + draft.body;
}

QString headerTitle(const NoteFlowState &state)
{
    switch (state.stage) {
    case NoteFlowState::Stage::review:
        return state.draft && state.draft->isProposed ? u"Worth saving to your vault?"_s : u"Review before saving"_s;
    case NoteFlowState::Stage::done:
        return state.inNotion ? u"Saved to Notion"_s : u"Saved to your vault"_s;
    case NoteFlowState::Stage::failed:
        return u"Couldn't save"_s;
    // These two stages have no header of their own and leave the switch to return an empty string.
    // With no default label, the compiler can warn when a new stage is not handled.
    case NoteFlowState::Stage::saving:
    case NoteFlowState::Stage::drafting:
        break;
    }
    return {};
}

// A preview path wins; the menu title is the fallback for when previewPath gives none. An empty
// editedTitle means "use the draft's own title", which is how cardModel calls it.
QString destinationLabel(const ObsidianWriter::Services &services, const NoteDraft &draft, const QString &editedTitle)
{
    const QString title = editedTitle.isEmpty() ? draft.title : editedTitle;
    if (const auto path = ObsidianWriter::previewPath(services, draft.destination, title))
        return *path;
    return NoteDestinationLogic::menuTitle(draft.destination);
}

QString destinationTooltip(const NoteDestination &destination)
{
    if (destination.kind == NoteDestination::Kind::note || destination.kind == NoteDestination::Kind::dailyNote)
        return u"The note this will be appended to — click to save somewhere else"_s;
    return u"The note this will create — click to save somewhere else"_s;
}

// Keeps the first occurrence, so the current destination stays on top. With folder "A" current and
// recent entries note "B.md" and folder "A", the result is folder "A", then "B.md". An automatic
// or daily current destination is left out too, and then cardModel checks no menu row.
QList<NoteDestination> menuDestinations(const NoteDestination &current, const QList<NoteDestination> &recent)
{
    QList<NoteDestination> list;
    QList<NoteDestination> candidates { current };
    candidates += recent;
    for (const NoteDestination &destination : candidates) {
        if (destination.kind == NoteDestination::Kind::automatic || destination.kind == NoteDestination::Kind::dailyNote)
            continue;
        if (!list.contains(destination))
            list.append(destination);
    }
    return list;
}

QString secretsNotice(const QStringList &names)
{
    // The joining words and commas follow the default locale. Only the first character of the
    // joined list is capitalised, not each name.
    QString list = QLocale().createSeparatedList(names);
    // An empty list has no character at index 0, so this test guards the write below.
    if (!list.isEmpty())
        list[0] = list.at(0).toUpper();
    return list + u" on screen were hidden from the model — check the note doesn't reference them."_s;
}

// Builds the map in two steps: the keys up to "saveTitle" exist for any state, the remaining ones
// only when there is a draft. Readers should look at "hasDraft" before using "title", "body" or
// "menu". No state at all gives an empty map.
QVariantMap cardModel(const ObsidianWriter::Services &services, const std::optional<NoteFlowState> &state)
{
    // Indexed by the enum's number, so the order here must match the order of
    // NoteFlowState::Stage. Adding or moving a stage there needs the same change here, or the card
    // gets a wrong name or at() runs out of range.
    static const QStringList stages { u"review"_s, u"saving"_s, u"done"_s, u"failed"_s, u"drafting"_s };
    QVariantMap model;
    if (!state)
        return model;
    model[u"stage"_s] = stages.at(int(state->stage));
    model[u"header"_s] = headerTitle(*state);
    model[u"path"_s] = state->path;
    model[u"message"_s] = state->message;
    model[u"hasDraft"_s] = state->draft.has_value();
    // A note for a Notion page names Notion, not the vault, on the card.
    const bool notion = state->inNotion
        || (state->draft && state->draft->destination.kind == NoteDestination::Kind::notionPage);
    model[u"service"_s] = notion ? u"Notion"_s : u"Obsidian"_s;
    model[u"saveTitle"_s] = notion ? u"Save to Notion"_s : u"Save to Vault"_s;
    if (!state->draft)
        return model;
    const NoteDraft &draft = *state->draft;
    model[u"title"_s] = draft.title;
    model[u"body"_s] = draft.body;
    // Joined with spaces, which tagsFromText splits at again, so tags without spaces, commas or
    // line breaks survive the trip through the text field.
    model[u"tagText"_s] = draft.tags.join(u' ');
    model[u"loadKey"_s] = loadKey(draft);
    QStringList chips;
    for (const QString &link : draft.links)
        chips.append(u"[["_s + link + u"]]"_s);
    model[u"links"_s] = chips;
    model[u"sourceApp"_s] = draft.sourceApp.value_or(QString());
    model[u"usesScreen"_s] = draft.usesScreenContext;
    // secretsNotice would still produce a sentence for an empty list, so the empty case is decided
    // here.
    model[u"secretsNotice"_s] = draft.detectedSecrets.isEmpty() ? QString() : secretsNotice(draft.detectedSecrets);
    model[u"filingLine"_s] = draft.filingRationale ? u"Filed here — "_s + *draft.filingRationale : QString();
    model[u"destinationLabel"_s] = destinationLabel(services, draft, QString());
    model[u"destinationTooltip"_s] = destinationTooltip(draft.destination);
    QVariantList menu;
    // The "storage" text is the form NoteDestinationLogic::fromStorage reads, so a chosen row can
    // be turned back into a destination without keeping the object. "checked" marks the row equal
    // to the draft's destination.
    for (const NoteDestination &destination : menuDestinations(draft.destination, NoteDestinationLogic::recent())) {
        menu.append(QVariantMap { { u"title"_s, NoteDestinationLogic::menuTitle(destination) },
            { u"storage"_s, NoteDestinationLogic::storageValue(destination) },
            { u"checked"_s, destination == draft.destination } });
    }
    model[u"menu"_s] = menu;
    return model;
}

} // namespace NoteCardLogic

namespace NoteCardLogic {

// Compares canonical paths, so a link inside the vault that points elsewhere counts as outside.
// With vault "/v/Notes", picking the file "/v/Notes/Work/a.md" gives a note at "Work/a.md".
std::optional<NoteDestination> pickedDestination(const QString &pickedPath, bool chooseFolder, const QString &vaultFolder)
{
    const QString root = QFileInfo(vaultFolder).canonicalFilePath();
    const QString picked = QFileInfo(pickedPath).canonicalFilePath();
    // canonicalFilePath is empty for a path that doesn't exist, so a missing vault or pick ends
    // here.
    if (root.isEmpty() || picked.isEmpty())
        return std::nullopt;
    // The vault root is a valid folder choice and is stored as an empty path. It needs its own
    // case because the prefix test below requires a "/" after the root.
    if (chooseFolder && picked == root)
        return NoteDestination { NoteDestination::Kind::folder, QString(), {} };
    // The added "/" stops a sibling with a longer name from matching: "/v/Notes2/a.md" starts with
    // "/v/Notes" but not with "/v/Notes/".
    if (!picked.startsWith(root + u'/'))
        return std::nullopt;
    const QString relative = picked.mid(root.size() + 1);
    if (chooseFolder)
        return QFileInfo(picked).isDir() ? std::optional(NoteDestination { NoteDestination::Kind::folder, relative, {} })
                                         : std::nullopt;
    if (!QFileInfo(picked).isFile())
        return std::nullopt;
    return NoteDestination { NoteDestination::Kind::note, relative, {} };
}

QString outsideVaultText(const QString &vaultFolder)
{
    // cleanPath drops a trailing "/"; without that, fileName of "/v/Notes/" would be empty instead
    // of "Notes".
    return u"Notes have to be saved inside "_s + QFileInfo(QDir::cleanPath(vaultFolder)).fileName()
        + u" so Quorvel can index and link them. Pick something in that folder, or connect a different vault in Settings ▸ Integrations ▸ Obsidian."_s;
}

QVariantMap folderDeleteCard(const std::optional<FolderDeleteFlowState> &state)
{
    // Indexed by the number of FolderDeleteFlowState::Stage, so both orders must stay the same.
    // The card's word for the running stage is "deleting".
    static const QStringList stages { u"confirm"_s, u"deleting"_s, u"failed"_s };
    if (!state)
        return {};
    const ObsidianWriter::FolderRemoval &removal = state->subject;
    const int count = int(removal.audit.quorvelNotes.size());
    QVariantMap card;
    card[u"stage"_s] = stages.at(int(state->stage));
    card[u"title"_s] = state->stage == FolderDeleteFlowState::Stage::failed ? u"Couldn't remove it"_s
        : state->stage == FolderDeleteFlowState::Stage::running            ? u"Removing…"_s
                                                                           : u"Remove this folder?"_s;
    card[u"folder"_s] = removal.folder;
    card[u"vaultName"_s] = removal.vaultName;
    card[u"notes"_s] = removal.audit.quorvelNotes;
    // Three wordings by count: 0 gives "It's empty.", 1 uses "note" and larger counts use "notes".
    // The count is the size of the list placed under "notes", so the two agree.
    card[u"noteCount"_s] = count == 0
        ? u"It's empty."_s
        : QString(QString::number(count) + (count == 1 ? u" note"_s : u" notes"_s) + u", all written by Quorvel"_s);
    card[u"routeText"_s] = removal.route == VaultFolderAudit::TrashRoute::vaultTrash
        ? u"Goes to the vault's .trash folder"_s
        : u"Goes to the Trash"_s;
    card[u"overrides"_s] = removal.overridesVaultSetting
        ? u"Your vault is set to delete files outright; Quorvel moves it to the Trash instead."_s
        : QString();
    card[u"message"_s] = state->message;
    return card;
}

QVariantMap vaultCreateCard(const std::optional<VaultCreateFlowState> &state, const QString &home)
{
    // Same rule as in folderDeleteCard: the position in this list is the number of
    // VaultCreateFlowState::Stage.
    static const QStringList stages { u"confirm"_s, u"creating"_s, u"failed"_s };
    if (!state)
        return {};
    const VaultScaffold::Plan &plan = state->subject;
    QVariantMap card;
    card[u"stage"_s] = stages.at(int(state->stage));
    card[u"title"_s] = state->stage == VaultCreateFlowState::Stage::failed ? u"Couldn't create it"_s
        : state->stage == VaultCreateFlowState::Stage::running             ? u"Creating…"_s
                                                                           : u"Create a new vault?"_s;
    card[u"name"_s] = plan.name;
    card[u"displayPath"_s] = VaultScaffold::displayPath(plan, home);
    QString place;
    // Each phrase must read on from "picked this spot — " and end without a full stop, since the
    // caption below supplies both. A kind without a case would leave the phrase empty.
    switch (plan.location.kind) {
    case VaultScaffold::VaultLocation::Kind::besideConnectedVault:
        place = u"beside your current vault"_s;
        break;
    case VaultScaffold::VaultLocation::Kind::chosen:
        place = u"in the folder you picked"_s;
        break;
    case VaultScaffold::VaultLocation::Kind::documents:
        place = u"in your Documents folder"_s;
        break;
    }
    card[u"placeCaption"_s] = QString(u"Quorvel picked this spot — "_s + place + u". Choose a different one if it's wrong."_s);
    card[u"foldersTitle"_s] = QString(u"WITH "_s + QString::number(plan.categoryFolders.size()) + u" CATEGORY FOLDERS"_s);
    card[u"folders"_s] = plan.categoryFolders.join(u" · "_s);
    card[u"becomesConnected"_s] = plan.becomesConnectedVault;
    card[u"message"_s] = state->message;
    return card;
}

} // namespace NoteCardLogic
