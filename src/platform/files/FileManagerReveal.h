// Shows a checkout in the desktop's file manager.
#pragma once

#include <QString>

namespace FileManagerReveal {

/// Asks the file manager (org.freedesktop.FileManager1.ShowItems on the session bus) to show `path`
/// selected; when no file manager answers, opens the folder that holds it. False when neither worked.
bool reveal(const QString &path);

/// The same without waiting: asks the file manager and, where none answers, opens the folder with the
/// desktop's handler for folders. Returns at once.
void showItem(const QString &path);

} // namespace FileManagerReveal
