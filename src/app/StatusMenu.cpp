/*
 * Builds plain values for the status item: an ordered list of menu entries from the update status
 * and two flags, the readable hot key, and the notice for a desktop without a tray. It keeps no
 * state and touches no widget, so equal arguments give equal results. The text from hotkeyText is
 * in the form that noTrayHostNotice splices into its sentence.
 */
#include "app/StatusMenu.h"

using namespace Qt::StringLiterals;

namespace StatusMenu {

QList<Entry> entries(const UpdateStatus &update, bool canResumeConversation, bool isAuthenticated)
{
    const Entry separator { Action::separator, {}, {} };
    QList<Entry> menu;
    // The separator is added together with the update entry, so without an update the menu starts
    // at New Conversation.
    if (update.hasUpdate()) {
        menu << Entry { Action::installUpdate, update.menuTitle(), u"software-update-available"_s } << separator;
    }
    menu << Entry { Action::newConversation, u"New Conversation"_s, {} };
    if (canResumeConversation)
        menu << Entry { Action::resumeConversation, u"Resume Last Conversation"_s, {} };
    menu << Entry { Action::openProjects, u"Projects\u2026"_s, {} }
         << Entry { Action::addCurrentPageToZuzLinks, u"Add Current Page to Zuz Links"_s, u"bookmark-new"_s }
         << Entry { Action::copyTextFromScreen, u"Copy Text from Screen"_s, u"edit-select-text"_s } << separator
         << Entry { Action::openSettings, u"Settings\u2026"_s, {} } << separator;
    if (isAuthenticated)
        menu << Entry { Action::signOut, u"Sign Out"_s, {} };
    menu << Entry { Action::quit, u"Quit Quorvel"_s, {} };
    return menu;
}

QString hotkeyText(const QString &preset)
{
    // The match is exact and case-sensitive, so an empty preset or "Opt-Space" falls through to
    // Ctrl+Space.
    if (preset == "opt-space"_L1)
        return u"Alt+Space"_s;
    if (preset == "ctrl-opt-space"_L1)
        return u"Ctrl+Alt+Space"_s;
    return u"Ctrl+Space"_s;
}

Notice noTrayHostNotice(const QString &hotkeyText)
{
    return { u"Quorvel is running"_s,
        u"Press "_s + hotkeyText
            + u" to open the panel. This desktop shows no status icons, so Quorvel has no icon or menu in "
              "the top bar; a tray extension (such as AppIndicator on GNOME) adds them."_s };
}

} // namespace StatusMenu
