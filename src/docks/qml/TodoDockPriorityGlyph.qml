import QtQuick
import Quorvel

// A Linear priority, 14 by 14: the urgent badge, three bars lit by level, or three dashes for
// no priority. `priority` is Linear's number (0 to 4) or undefined.
Item {
    id: root

    property var priority
    readonly property var glyph: TodoDockKit.priorityGlyph(priority)

    implicitWidth: 14
    implicitHeight: 14
    Accessible.ignored: true

    Rectangle {
        objectName: "urgentBadge"
        visible: root.glyph.kind === "urgent"
        anchors.centerIn: parent
        width: 13
        height: 13
        radius: 3.5
        color: TodoDockKit.warningRed
        Text {
            anchors.centerIn: parent
            text: "!"
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10)
            font.weight: Font.Black
            color: Qt.rgba(0, 0, 0, 0.8)
        }
    }
    Row {
        visible: root.glyph.kind === "bars"
        anchors.centerIn: parent
        height: 12
        spacing: 1.5
        Repeater {
            model: [5, 8.5, 12]
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "priorityBar"
                y: 12 - height
                width: 3
                height: modelData
                radius: 1
                color: Qt.rgba(1, 1, 1, root.glyph.bars[index])
            }
        }
    }
    Row {
        visible: root.glyph.kind === "dashes"
        anchors.centerIn: parent
        spacing: 1.5
        Repeater {
            model: 3
            delegate: Rectangle {
                width: 3
                height: 1.5
                radius: 0.75
                color: TodoDockKit.faint
            }
        }
    }
}
