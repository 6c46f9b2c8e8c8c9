import QtQuick
import Quorvel

// A clickable card that sends a ready-made prompt.
PlainClickableButton {
    id: root
    property var card
    width: parent ? parent.width : 480
    height: 54
    opacity: 1
    leftPadding: 12; rightPadding: 12
    Accessible.name: card ? card.title : ""
    background: Rectangle {
        radius: 10
        color: Qt.rgba(1, 1, 1, root.hovered ? 0.075 : 0.035)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, root.hovered ? 0.15 : 0.07)
        Behavior on color { enabled: !AccessibilitySettings.reduceMotion; ColorAnimation { duration: 140 } }
        BorderBeam { anchors.fill: parent; radius: 10; active: root.hovered; strength: 0.35; period: 3.2 }
    }
    contentItem: Item {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Rectangle {
                width: 28; height: 28; radius: 14
                color: Qt.rgba(1, 1, 1, root.hovered ? 0.09 : 0.05)
                Symbol {
                    anchors.centerIn: parent
                    name: root.card ? root.card.icon : ""; size: 11
                    color: Qt.rgba(1, 1, 1, root.hovered ? 0.78 : 0.48)
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Text {
                    text: root.card ? root.card.title : ""
                    font.pointSize: Theme.textSize(11.5); font.weight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.78)
                }
                Text {
                    text: root.card ? root.card.prompt : ""
                    width: root.availableWidth - 80
                    elide: Text.ElideRight
                    font.pointSize: Theme.textSize(10.5)
                    color: Qt.rgba(1, 1, 1, 0.36)
                }
            }
        }
        Symbol {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow.up.right"; size: 9.5
            color: Qt.rgba(1, 1, 1, root.hovered ? 0.72 : 0.25)
        }
    }
}
