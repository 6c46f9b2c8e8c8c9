// What the vault's destination picker is asked to browse for: a folder or a Markdown note, with the
// sentence and button it shows and where it starts.
#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace VaultDestinationPicker {

struct Request {
    bool chooseFolder = false;
    QString message;
    QString acceptText;
    QUrl startFolder;
};

/// The request of the note card's browse buttons: a folder for new notes or a note to append to,
/// starting in the vault's folder.
[[nodiscard]] Request noteRequest(bool chooseFolder, const QString &vaultFolder);

} // namespace VaultDestinationPicker
