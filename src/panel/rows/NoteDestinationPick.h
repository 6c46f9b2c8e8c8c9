// Turning a folder or note picked in the open panel into a note destination inside the vault.
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QString>

#include <optional>

namespace NoteDestinationPick {

/// The destination for `picked` (a folder when `chooseFolder`, else a note file); none when it
/// lies outside the vault at `vaultRoot`. Both paths are resolved (symbolic links followed) before
/// they are compared, so a sibling sharing the root's prefix or a link out of the vault is outside.
[[nodiscard]] std::optional<NoteDestination> destination(
    const QString &picked, const QString &vaultRoot, bool chooseFolder);

inline constexpr char16_t outsideTitle[] = u"That's outside your vault.";
/// The alert's sentence, naming the vault's folder.
[[nodiscard]] QString outsideMessage(const QString &vaultRoot);

} // namespace NoteDestinationPick
