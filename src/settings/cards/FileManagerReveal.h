// Shows a file in the desktop's file manager.
#pragma once

#include <QString>

namespace FileManagerReveal {

/// Asks the file manager to open the file's folder with the file selected
/// (org.freedesktop.FileManager1.ShowItems on the session bus); where no file manager answers,
/// opens the folder with the desktop's handler for folders. Returns at once.
void showItem(const QString &path);

} // namespace FileManagerReveal
