import QtQuick
import Quorvel

// A small key cap ("↵", "↑↓") on suggestion rows and in key hints.
Rectangle {
    property alias text: capLabel.text
    implicitWidth: capLabel.implicitWidth + 10
    implicitHeight: 18
    radius: 5
    color: Qt.rgba(1, 1, 1, 0.07)
    border.color: Qt.rgba(1, 1, 1, 0.09)
    border.width: 0.5
    Text {
        id: capLabel
        anchors.centerIn: parent
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(9)
        font.weight: Font.DemiBold
        color: Qt.rgba(1, 1, 1, 0.52)
    }
}
