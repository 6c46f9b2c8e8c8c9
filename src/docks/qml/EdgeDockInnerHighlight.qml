import QtQuick

// A faint inner line at the top of the dock card.
Rectangle {
    anchors.margins: 1
    color: "transparent"
    radius: 21
    border.width: 0.75
    border.color: Qt.rgba(1, 1, 1, 0.045)
    enabled: false
}
