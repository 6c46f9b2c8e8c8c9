import QtQuick

// Keyboard focus on a kit control: a ring just outside the item it fills.
Rectangle {
    anchors.fill: parent
    anchors.margins: -3
    radius: height / 2
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(1, 1, 1, 0.45)
}
