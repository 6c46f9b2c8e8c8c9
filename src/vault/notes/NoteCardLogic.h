// The note review card's rules: the edited draft, tags read from the tag line, the header title,
// the destination label, its tooltip and the destination menu.
#pragma once

#include "conversation/ReviewFlowStates.h"
#include "vault/notes/ObsidianWriter.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace NoteCardLogic {

/// Split at spaces, commas and line breaks; "#" stripped from both ends; empty pieces dropped.
[[nodiscard]] QStringList tagsFromText(const QString &tagText);
[[nodiscard]] NoteDraft editedDraft(NoteDraft draft, const QString &title, const QString &body, const QString &tagText);
/// The key the card's texts were loaded from: title, U+0000, body.
[[nodiscard]] QString loadKey(const NoteDraft &draft);
[[nodiscard]] QString headerTitle(const NoteFlowState &state);
[[nodiscard]] QString destinationLabel(const ObsidianWriter::Services &services, const NoteDraft &draft,
    const QString &editedTitle);
[[nodiscard]] QString destinationTooltip(const NoteDestination &destination);
/// The draft's destination, then the recent ones; no automatic or daily choice; each once.
[[nodiscard]] QList<NoteDestination> menuDestinations(const NoteDestination &current, const QList<NoteDestination> &recent);
/// "<Names> on screen were hidden from the model — check the note doesn't reference them."
[[nodiscard]] QString secretsNotice(const QStringList &names);
/// The state as the card reads it: "stage", "title", "body", "tagText", "tags", "links",
/// "sourceApp", "secretsNotice", "filingLine", "destinationLabel", "destinationTooltip", "menu"
/// (list of {"title", "storage", "checked"}), "path", "message", "hasDraft", "header".
[[nodiscard]] QVariantMap cardModel(const ObsidianWriter::Services &services, const std::optional<NoteFlowState> &state);

} // namespace NoteCardLogic

namespace NoteCardLogic {

/// A place picked in the vault browser: `folder` or `note` (a Markdown file), vault-relative,
/// links followed; none when it lies outside the vault.
[[nodiscard]] std::optional<NoteDestination> pickedDestination(const QString &pickedPath, bool chooseFolder,
    const QString &vaultFolder);
/// The alert text of a pick outside the vault.
[[nodiscard]] QString outsideVaultText(const QString &vaultFolder);

/// The folder-deletion card: "stage" ("confirm", "deleting", "failed"), "title", "folder",
/// "vaultName", "notes", "noteCount", "routeText", "overrides", "message".
[[nodiscard]] QVariantMap folderDeleteCard(const std::optional<FolderDeleteFlowState> &state);
/// The new-vault card: "stage" ("confirm", "creating", "failed"), "title", "name", "displayPath",
/// "placeCaption", "foldersTitle", "folders", "becomesConnected", "message".
[[nodiscard]] QVariantMap vaultCreateCard(const std::optional<VaultCreateFlowState> &state, const QString &home);

} // namespace NoteCardLogic
