// The Maildir tree under the user's mail root, read only: which root, which folders, which files.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace MaildirLayout {

/// @brief One Maildir folder (it has cur/ and new/).
struct Folder {
    /// Path from the root, "/"-separated; empty for the root itself.
    QString relativePath;
    /// The folder as the user knows it: "INBOX" for the root, "[Gmail]/All Mail" for nested folders,
    /// "Archive/2024" for the Maildir++ folder ".Archive.2024".
    QString label;
    friend bool operator==(const Folder &, const Folder &) = default;
};

/// @brief One message file seen in a folder's cur/ or new/.
struct Entry {
    /// The file name before ":" (the part that a flag change keeps).
    QString uniqueName;
    QString fileName;
    bool inNew = false;
};

/// The root: the configured one ("~" expanded against `home`) when set, else the first existing
/// folder of ~/Maildir, ~/Mail and ~/.mail; empty when there is none.
[[nodiscard]] QString resolveRoot(const QString &home, const QString &configuredRoot);

/// Whether `path` has the sub-folders cur/ and new/ (no symlinks).
[[nodiscard]] bool isMaildir(const QString &path);

/// Every Maildir folder under the root (the root first when it is one), in a stable order.
/// Symlinks, anything that resolves outside the root and folders deeper than a sane limit are left out.
[[nodiscard]] QList<Folder> folders(const QString &root);

/// The regular files of the folder's cur/ and new/ (hidden files and symlinks left out). `ok` turns
/// false when a listing fails.
[[nodiscard]] QList<Entry> entries(const QString &folderPath, bool *ok = nullptr);

/// The unique name of a Maildir file name: the text before the first ":".
[[nodiscard]] QString uniqueName(const QString &fileName);
/// Flags of a file name in cur/: "S" seen, "T" trashed (after ":2,").
[[nodiscard]] bool hasFlag(const QString &fileName, QChar flag);

/// The canonical path of `relative` (one or more components) inside `root`, or nothing when it does
/// not exist, is a symlink or resolves outside the root.
[[nodiscard]] std::optional<QString> resolvedInside(const QString &root, const QString &relative);

} // namespace MaildirLayout
