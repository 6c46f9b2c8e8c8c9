import QtQuick
import Quorvel

// Linear's priority: the urgent mark, three bars lit by level (high three, medium two, low one),
// or the no-priority ellipsis.
Item {
    id: root

    property int priority: 0
    readonly property bool bars: priority >= 2 && priority <= 4

    implicitWidth: bars ? barRow.width : mark.implicitWidth
    implicitHeight: bars ? 10 : mark.implicitHeight

    Symbol {
        id: mark
        visible: !root.bars
        anchors.centerIn: parent
        name: root.priority === 1 ? "exclamationmark.square.fill" : "ellipsis"
        size: root.priority === 1 ? 11 : 10
        color: root.priority === 1 ? Qt.rgba(1, 0.58, 0, 0.9) : Qt.rgba(1, 1, 1, 0.56)
    }
    Row {
        id: barRow
        visible: root.bars
        anchors.bottom: parent.bottom
        spacing: 1.5
        Repeater {
            model: 3
            Rectangle {
                required property int index
                anchors.bottom: parent.bottom
                width: 2.5
                height: 4 + 3 * index
                radius: 0.75
                color: index < 5 - root.priority ? Qt.rgba(1, 1, 1, 0.8) : Qt.rgba(1, 1, 1, 0.22)
            }
        }
    }
}
