import QtQuick
import Quorvel

// The selectable card of one task.
PlainClickableButton {
    id: root
    property var job
    property bool isSelected: job ? job.selected : false
    width: parent ? parent.width : 480
    opacity: 1
    Accessible.role: Accessible.Button
    Accessible.name: job ? job.title : ""
    Accessible.selected: isSelected
    leftPadding: 12; rightPadding: 12; topPadding: 11; bottomPadding: 11
    background: Rectangle {
        radius: 10
        color: Qt.rgba(1, 1, 1, root.isSelected ? 0.07 : (root.hovered ? 0.05 : 0.03))
        border.width: root.isSelected ? 1 : 0.5
        border.color: Qt.rgba(1, 1, 1, root.isSelected ? 0.22 : 0.07)
        Behavior on color { enabled: !AccessibilitySettings.reduceMotion; ColorAnimation { duration: 180 } }
        BorderBeam { anchors.fill: parent; radius: 10; active: root.hovered; strength: 0.42; period: 3.2 }
    }
    contentItem: Row {
        spacing: 11
        Symbol {
            width: 22; height: 22
            name: root.job ? root.job.icon : ""; size: 13
            color: Qt.rgba(1, 1, 1, root.isSelected ? 0.86 : 0.5)
        }
        Column {
            width: root.availableWidth - 22 - 13 - 33
            spacing: 2
            Text {
                text: root.job ? root.job.title : ""
                font.pointSize: Theme.textSize(12.5); font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, root.isSelected ? 0.92 : 0.78)
            }
            Text {
                width: parent.width
                text: root.job ? root.job.detail : ""
                wrapMode: Text.WordWrap
                font.pointSize: Theme.textSize(10.5)
                color: Qt.rgba(1, 1, 1, 0.36)
            }
        }
        Symbol {
            y: 2
            name: root.isSelected ? "checkmark.circle.fill" : "circle"; size: 13
            color: Qt.rgba(1, 1, 1, root.isSelected ? 0.8 : 0.2)
        }
    }
}
