import QtQuick
import Quorvel

// What the accessibility bus sees of a password field: an editable text named `name` that reads
// as the field shows it, the mask, never the secret. The field itself stays off the bus (its own
// accessible text would be its whole text): put this inside it and set `Accessible.ignored` on it.
// Qt reports no name for an item marked as a password edit, whatever it is given, so the name
// goes out as its description too, which screen readers speak with the field.
Item {
    id: root

    required property TextInput field
    property string name

    // Qt's accessible text of an editable text item reads its "text".
    readonly property string text: field.displayText

    anchors.fill: parent
    Accessible.role: Accessible.EditableText
    Accessible.name: root.name
    Accessible.description: root.name
    Accessible.passwordEdit: root.field.echoMode !== TextInput.Normal
    Accessible.focusable: true
    Accessible.focused: root.field.activeFocus
}
