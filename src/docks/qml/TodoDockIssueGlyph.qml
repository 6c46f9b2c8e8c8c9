import QtQuick
import Quorvel

// An open GitHub issue, 14 by 14: a ring with a dot in `color`.
Item {
    id: root

    property color color: "white"

    implicitWidth: 14
    implicitHeight: 14
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 7
        color: "transparent"
        border.width: 1.4
        border.color: root.color
    }
    Rectangle {
        anchors.centerIn: parent
        width: 4
        height: 4
        radius: 2
        color: root.color
    }
}
