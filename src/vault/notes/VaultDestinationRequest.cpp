/*
 * Builds the picker's request from one flag, which sets the mode, the sentence and the button
 * label together, and turns the vault folder's local path into the starting URL.
 */
#include "vault/notes/VaultDestinationRequest.h"

using namespace Qt::StringLiterals;

namespace VaultDestinationPicker {

Request noteRequest(bool chooseFolder, const QString &vaultFolder)
{
    Request request;
    request.chooseFolder = chooseFolder;
    request.message = chooseFolder ? u"Choose the folder new notes should be created in"_s
                                   : u"Choose the note Quorvel should append to"_s;
    request.acceptText = chooseFolder ? u"Use Folder"_s : u"Use Note"_s;
    request.startFolder = QUrl::fromLocalFile(vaultFolder);
    return request;
}

} // namespace VaultDestinationPicker
