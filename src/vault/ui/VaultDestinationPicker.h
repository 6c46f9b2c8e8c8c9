// The open panel the vault's cards browse with: a folder or a Markdown note, in a dialog window of
// its own above the floating panel, which stays open while the dialog has the focus.
#pragma once

#include "vault/notes/VaultDestinationRequest.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

class QQmlEngine;
class QWindow;

namespace VaultDestinationPicker {

/// @brief The floating panel the picker opens over (the composition root sets it); unset: the
/// picker opens on its own and no panel is brought back.
struct PanelHost {
    /// The floating panel, when there is one.
    std::function<QWindow *()> panel;
    /// Lets the panel lose the keyboard without going away (true while the picker is up).
    std::function<void(bool allows)> setAllowsResignKey;
};
void setPanelHost(PanelHost host);
[[nodiscard]] bool hasPanelHost();

/// @brief A folder made from the folder chooser: its address, or the sentence saying why not.
struct NewFolder {
    QUrl folder;
    QString error;
};
/// Makes the folder `name` (one folder name, trimmed) inside the local folder `parent`. Nothing is
/// made for an empty name, a name that holds a path separator or steps out ("." and ".."), a
/// parent that is not a folder, or a name already taken.
[[nodiscard]] NewFolder makeFolder(const QUrl &parent, const QString &name);

/// Shows the panel and returns at once; `onPicked` gets the chosen place, and is not called on
/// cancel. The floating panel is made the active window again either way.
void present(QQmlEngine *engine, const Request &request, std::function<void(const QUrl &)> onPicked);

} // namespace VaultDestinationPicker
