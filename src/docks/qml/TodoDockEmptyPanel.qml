import QtQuick
import Quorvel

// The empty state of a group: symbol and title, an optional message and an optional action pill.
Item {
    id: root

    property string symbol
    property string title
    property string message
    property string actionTitle
    property bool hasAction: false
    signal action()

    width: parent ? parent.width : implicitWidth
    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 16

    Column {
        id: column
        x: 12
        y: 6
        width: parent.width - 24
        spacing: 6
        Row {
            spacing: 10
            Item {
                width: 18
                height: titleText.implicitHeight
                Symbol {
                    anchors.centerIn: parent
                    name: root.symbol
                    size: 13
                    color: TodoDockKit.faint
                }
            }
            Text {
                id: titleText
                text: root.title
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, TodoDockKit.emptyTitle.a * 0.85)
            }
        }
        Text {
            objectName: "emptyMessage"
            visible: root.message.length > 0
            x: 28
            width: parent.width - 28
            text: root.message
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(fontInfo.pixelSize * 1.25) + 2
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            color: TodoDockKit.emptyMessage
        }
        Item {
            visible: root.hasAction && root.actionTitle.length > 0
            x: 28
            width: actionPill.implicitWidth
            height: actionPill.implicitHeight + (root.message.length > 0 ? 4 : 0)
            TodoDockPillButton {
                id: actionPill
                objectName: "emptyAction"
                y: parent.height - height
                label: root.actionTitle
                symbol: "plus"
                onClicked: root.action()
            }
        }
    }
}
