import QtQuick
import Quorvel

// A small tooltip shown under its parent while `shown` (after a short delay).
Item {
    id: root
    property bool shown: false
    property string text
    anchors.top: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.topMargin: 6
    z: 100
    width: label.implicitWidth + 14
    height: label.implicitHeight + 8
    visible: opacity > 0
    opacity: 0
    enabled: false

    Timer {
        interval: 600
        running: root.shown
        onTriggered: root.opacity = 1
    }
    onShownChanged: if (!shown) opacity = 0

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: Qt.rgba(30 / 255, 31 / 255, 36 / 255, 0.96)
        border.color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 0.5
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        color: Theme.textPrimary
    }
}
