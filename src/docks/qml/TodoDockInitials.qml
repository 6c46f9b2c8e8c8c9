import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// An assignee's initials on a 17-point circle; the tooltip is the name.
Item {
    id: root

    property string name
    readonly property string letters: TodoDockKit.initials(name)

    implicitWidth: 17
    implicitHeight: 17
    Accessible.role: Accessible.StaticText
    Accessible.name: "Assigned to " + name

    Rectangle {
        anchors.fill: parent
        radius: 8.5
        color: Qt.rgba(1, 1, 1, 0.10)
    }
    Text {
        objectName: "initialsText"
        anchors.centerIn: parent
        text: root.letters
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(8.5)
        font.weight: Font.Bold
        color: Qt.rgba(1, 1, 1, 0.75)
    }
    HoverHandler { id: hover }
    PanelToolTip.visible: hover.hovered && name.length > 0
    PanelToolTip.text: name
}
