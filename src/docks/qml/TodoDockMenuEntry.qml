import QtQuick
import QtQuick.Controls.Basic

// An entry of a dock menu made from a list: `chosen` once the menus are closed. The choice rebuilds
// the list, this entry with it, before the menu would close itself on the trigger, so the entry
// closes the menus first.
MenuItem {
    signal chosen()
    onTriggered: {
        menu.dismiss()
        chosen()
    }
}
