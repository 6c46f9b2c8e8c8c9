// Files and folders of user data that only their owner may read.
#pragma once

#include <QtCore/QString>

class QFileDevice;

/// Every file the app writes under its data and config folders is made 0600, every folder 0700.
namespace PrivateFiles {

/// Makes `path` and any missing parents, each new one 0700 (an existing folder is tightened to 0700
/// when it is one of ours, i.e. owned by this user). False when it cannot be made.
[[nodiscard]] bool makeFolder(const QString &path);
/// Sets an open file (a QSaveFile before commit, too) to 0600. False when it cannot.
[[nodiscard]] bool restrict(QFileDevice &file);
/// Sets the file at `path` to 0600 when it exists; true when it does not or was set.
bool restrictPath(const QString &path);
/// Creates `path` empty and 0600 unless it exists (for files another library then opens, such as
/// an SQLite database, whose side files take its mode). True when it is there afterwards.
bool createEmpty(const QString &path);
/// Walks `root` (not following links): files readable, writable or runnable by group or others
/// become 0600 (their owner's run bit kept), folders 0700. Returns how many entries were changed.
int tighten(const QString &root);

} // namespace PrivateFiles
