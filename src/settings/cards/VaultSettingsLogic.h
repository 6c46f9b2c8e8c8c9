// The vault card of the settings: its subtitle and detail texts, and the "Save notes to" menu.
#pragma once

#include "conversation/ReviewFlowDrafts.h"
#include "vault/notes/VaultDestinationRequest.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <optional>
#include <utility>

namespace VaultSettingsLogic {

[[nodiscard]] QString subtitle(const std::optional<QString> &location);
/// The "Vault instructions" row's detail.
[[nodiscard]] QString instructionsDetail(
    const std::optional<std::pair<QString, QString>> &note, const QString &routerNotePath);
/// The "Index" row's detail: the failure, or the counts.
[[nodiscard]] QString indexStatus(const std::optional<QString> &failure, int indexed, int embedded, bool hasEmbedding);

/// One entry of the "Save notes to" menu.
struct MenuItem {
    NoteDestination destination;
    bool checked = false;
    friend bool operator==(const MenuItem &, const MenuItem &) = default;
};
/// The saved destination, then the recent ones, each once, kept while their service is
/// connected; with a vault, then "File it for me" and "Today's daily note".
[[nodiscard]] QList<MenuItem> destinationItems(const NoteDestination &saved, const QList<NoteDestination> &recent,
    bool vaultConnected, bool notionConnected);
/// "Appended to <label>." and the other explanations of the saved destination.
/// Where saved notes go, in a sentence (the vault card and the Notion section show the same).
[[nodiscard]] QString destinationDetail(const NoteDestination &saved, bool vaultConnected, bool notionConnected);
/// The alert text of an instructions note outside the vault.
[[nodiscard]] QString instructionsOutsideText(const QString &vaultFolder);

/// What the card's browse buttons pick: the vault folder, the instructions note, a note or a
/// folder for "Save notes to".
enum class BrowsePurpose { vault, instructions, noteDestination, folderDestination };
[[nodiscard]] std::optional<BrowsePurpose> browsePurposeFromName(const QString &name);
/// The open panel of a browse button: choosing the vault starts in the home folder, everything
/// else in the vault's folder (the home folder while there is none).
[[nodiscard]] VaultDestinationPicker::Request browseRequest(
    BrowsePurpose purpose, const QString &vaultFolder, const QString &homeFolder);

} // namespace VaultSettingsLogic
