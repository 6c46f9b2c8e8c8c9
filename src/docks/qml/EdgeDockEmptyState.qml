import QtQuick
import Quorvel

// The message of an empty dock list: a ring and a title, an optional message, an optional action.
Column {
    id: root

    property string title
    property string message
    property string actionTitle
    property bool hasAction: false
    signal action()

    spacing: 8

    Row {
        spacing: 9
        Rectangle { width: 13; height: 13; radius: 6.5; color: "transparent"; border.width: 1; border.color: EdgeDockPalette.ring; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: root.title
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(13)
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.9 * 0.78)
        }
    }
    Text {
        visible: root.message.length > 0
        x: 22
        width: root.width - 22
        text: root.message
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: 17
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(12)
        color: EdgeDockPalette.secondaryText
    }
    EdgeDockTextAction {
        visible: root.hasAction && root.actionTitle.length > 0
        x: 22
        label: root.actionTitle
        symbol: "arrow.right"
        size: 11
        onClicked: root.action()
    }
}
