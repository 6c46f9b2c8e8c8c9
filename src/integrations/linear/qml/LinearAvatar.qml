import QtQuick
import Quorvel

// A Linear person: initials on a circle of the person's hue (both given by the composer model).
Rectangle {
    property string initials
    property color tint

    width: 15
    height: 15
    radius: 7.5
    color: tint
    Text {
        anchors.centerIn: parent
        text: parent.initials
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(7)
        font.bold: true
        color: Qt.rgba(1, 1, 1, 0.95)
    }
}
