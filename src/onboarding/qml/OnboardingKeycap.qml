import QtQuick
import Quorvel

// One key of a shortcut: at least 25 points square, longer names padded 6 points a side.
Rectangle {
    property string text
    width: Math.max(25, label.implicitWidth + (text.length >= 2 ? 12 : 0))
    height: 25
    radius: 6
    color: Qt.rgba(1, 1, 1, 0.05)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.08)
    Text {
        id: label
        anchors.centerIn: parent
        text: parent.text
        font.pointSize: Theme.textSize(12); font.weight: Font.DemiBold
        color: Qt.rgba(1, 1, 1, 0.48)
    }
}
