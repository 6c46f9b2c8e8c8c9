import QtQuick
import Quorvel

// One work source of the chosen task: ready, or a button that connects it in settings.
Rectangle {
    id: root
    property var row
    signal connectClicked()
    width: parent ? parent.width : 480
    height: 46
    radius: 9
    color: Qt.rgba(1, 1, 1, 0.035)
    border.width: 0.5
    border.color: Qt.rgba(1, 1, 1, 0.07)
    Row {
        anchors.fill: parent
        anchors.leftMargin: 12; anchors.rightMargin: 12
        spacing: 11
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 16; height: 16; radius: 4
            color: Qt.rgba(1, 1, 1, 0.12)
            Text {
                anchors.centerIn: parent
                text: root.row ? root.row.name.charAt(0) : ""
                font.pointSize: Theme.textSize(9); font.bold: true
                color: Qt.rgba(1, 1, 1, 0.78)
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 16 - 22 - 110
            spacing: 1
            Text {
                text: root.row ? root.row.name : ""
                font.pointSize: Theme.textSize(11.5); font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.78)
            }
            Text {
                width: parent.width
                text: root.row ? root.row.description : ""
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Theme.textSize(8.5)
                font.pointSize: Theme.textSize(10)
                color: Qt.rgba(1, 1, 1, 0.36)
            }
        }
    }
    Row {
        visible: root.row ? root.row.connected : false
        anchors.right: parent.right; anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Symbol { name: "checkmark.circle.fill"; size: 10; color: Qt.rgba(1, 1, 1, 0.72) }
        Text { text: "Ready"; font.pointSize: Theme.textSize(10); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.72) }
    }
    PlainClickableButton {
        visible: root.row ? !root.row.connected : false
        anchors.right: parent.right; anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 25
        leftPadding: 9; rightPadding: 9
        Accessible.name: "Connect " + (root.row ? root.row.name : "")
        background: Rectangle { radius: 6; color: Qt.rgba(1, 1, 1, 0.09) }
        contentItem: Row {
            spacing: 5
            Text { text: "Connect"; font.pointSize: Theme.textSize(10); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.82) }
            Symbol { name: "arrow.up.right"; size: 8; color: Qt.rgba(1, 1, 1, 0.82) }
        }
        onClicked: root.connectClicked()
    }
}
