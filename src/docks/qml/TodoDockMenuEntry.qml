import QtQuick
import QtQuick.Controls.Basic

// An entry of a dock menu made from a list: `chosen` once the menus are closed. The choice rebuilds
// the list, this entry with it, before the menu would close itself on the trigger, so the entry
// closes the menus first.
MenuItem {
    /// A line that only informs (a list's "more exist" note at its end): it is never chosen.
    property bool isNote: false
    signal chosen()
    onTriggered: {
        menu.dismiss()
        if (!isNote)
            chosen()
    }
}
