// The entries of the status item's menu, built afresh for every right click.
#pragma once

#include "app/UpdateStatus.h"

#include <QList>
#include <QString>

namespace StatusMenu {

enum class Action {
    separator,
    installUpdate,
    newConversation,
    resumeConversation,
    openProjects,
    addCurrentPageToZuzLinks,
    copyTextFromScreen,
    openSettings,
    signOut,
    quit,
};

struct Entry {
    Action action;
    QString title; ///< empty for a separator
    QString iconName; ///< a themed icon name, or empty

    friend bool operator==(const Entry &, const Entry &) = default;
};

/// The menu for this moment: the update entry (and a separator) while an update waits, the
/// resume entry while a conversation can be resumed, sign-out while signed in.
[[nodiscard]] QList<Entry> entries(const UpdateStatus &update, bool canResumeConversation, bool isAuthenticated);

/// The primary hot key of a stored preset as the desktop writes it: "Ctrl+Space" (the default and
/// any unknown preset), "Alt+Space", "Ctrl+Alt+Space".
[[nodiscard]] QString hotkeyText(const QString &preset);

/// The desktop notification shown once when no tray host can show the status item.
struct Notice {
    QString title;
    QString body;

    friend bool operator==(const Notice &, const Notice &) = default;
};
[[nodiscard]] Notice noTrayHostNotice(const QString &hotkeyText);

} // namespace StatusMenu
