import QtQuick
import QtQuick.Layouts
import Quorvel

// A titled disclosure: "▸ title" that opens to show its content below ("▾ title"). Collapsed
// when made. The content goes in as children; text in it defaults to the title's size and colour.
ColumnLayout {
    id: root

    property string title
    property bool expanded: false
    property real textSize: 11
    property color textColor: Theme.textSecondary
    default property alias content: body.data

    spacing: 0

    Text {
        id: heading
        objectName: "disclosureTitle"
        Layout.fillWidth: true
        text: (root.expanded ? "▾ " : "▸ ") + root.title
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(root.textSize)
        font.weight: Font.Medium
        color: root.textColor
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.onPressAction: root.expanded = !root.expanded
        TapHandler {
            onTapped: root.expanded = !root.expanded
        }
        ClickableCursor {}
    }
    ColumnLayout {
        id: body
        objectName: "disclosureBody"
        Layout.fillWidth: true
        Layout.topMargin: 6
        visible: root.expanded
        spacing: 10
    }
}
