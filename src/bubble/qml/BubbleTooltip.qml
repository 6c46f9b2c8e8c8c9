import QtQuick
import Quorvel

// The dark capsule that names the hovered rail button, with its shortcut when it has one.
Item {
    id: root

    property string text
    property string keyHint
    property bool hasKeyHint: keyHint.length > 0

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 22
    enabled: false

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.20)
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(20 / 255, 22 / 255, 30 / 255, 0.97)
        border.width: 0.75
        border.color: Qt.rgba(1, 1, 1, 0.11)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.hasKeyHint
            width: hint.implicitWidth + 8
            height: hint.implicitHeight + 3
            radius: 4
            color: Qt.rgba(1, 1, 1, 0.1)
            Text {
                id: hint
                anchors.centerIn: parent
                text: root.keyHint
                font.family: Theme.roundedFontFamily
                font.pointSize: Theme.textSize(9.5)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.5)
            }
        }
    }
}
