// Where dictation clips are written: a private folder of this user (0700, files 0600), never the
// shared temporary folder.
#pragma once

#include <QString>

namespace DictationClips {

/// The clip folder, made (0700) when missing; empty when it cannot be made private.
[[nodiscard]] QString folder();
/// A new private, empty clip file ("quorvel-dictation-<UUID>.m4a", 0600); empty on failure.
[[nodiscard]] QString createClipFile();
/// Deletes clips a previous run left behind; the number deleted.
int removeLeftovers();

/// Tests point the folder elsewhere; empty goes back to the default.
void setFolderForTests(const QString &path);

} // namespace DictationClips
