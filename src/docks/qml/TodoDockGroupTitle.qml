import QtQuick
import Quorvel

// A group's title line: icon (mark over symbol), title, count from 1 on, then trailing controls.
Item {
    id: root

    property string title
    property string mark
    property string symbol
    // A number, or undefined for none.
    property var count
    default property alias trailing: trailingRow.data
    readonly property color iconInk: Qt.rgba(1, 1, 1, TodoDockKit.groupTitle.a * 0.8)

    width: parent ? parent.width : implicitWidth
    implicitWidth: leading.implicitWidth + 4 + trailingRow.implicitWidth
    implicitHeight: Math.max(22, leading.implicitHeight, trailingRow.implicitHeight)

    Row {
        id: leading
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7
        Item {
            visible: root.mark.length > 0 || root.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            Accessible.ignored: true
            // The mark's tinted image is made only for a group with a mark.
            Loader {
                anchors.fill: parent
                active: root.mark.length > 0
                sourceComponent: TodoDockMarkImage {
                    mark: root.mark
                    ink: root.iconInk
                }
            }
            Symbol {
                anchors.centerIn: parent
                visible: root.mark.length === 0 && root.symbol.length > 0
                name: root.mark.length === 0 ? root.symbol : ""
                size: 11
                color: root.iconInk
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12.5)
            font.weight: Font.DemiBold
            color: TodoDockKit.groupTitle
        }
        EdgeDockRollingText {
            objectName: "groupCount"
            visible: TodoDockKit.showsCount(root.count)
            anchors.verticalCenter: parent.verticalCenter
            text: visible ? String(root.count) : ""
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            font.weight: Font.Medium
            color: TodoDockKit.faint
        }
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
    }
}
