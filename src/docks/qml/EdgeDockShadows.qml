import QtQuick

// The card's two soft shadows, falling toward the middle of the screen and downward.
Item {
    id: root

    property bool leftEdge: false

    enabled: false
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: root.leftEdge ? 7 : -7
        anchors.rightMargin: root.leftEdge ? -7 : 7
        anchors.topMargin: 7
        anchors.bottomMargin: -7
        radius: 22
        color: Qt.rgba(0, 0, 0, 0.22 / 3)
    }
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: root.leftEdge ? 2 : -2
        anchors.rightMargin: root.leftEdge ? -2 : 2
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: 22
        color: Qt.rgba(0, 0, 0, 0.30 / 3)
    }
}
