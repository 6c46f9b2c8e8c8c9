import QtQuick
import Quorvel

// The face of the to-do dock's pills, pill menus and tabs: symbol, mark, text and an optional
// chevron on a bordered capsule 22 points high.
Item {
    id: root

    property string text
    property string symbol
    property string mark
    property bool trailingChevron: false
    property color ink: TodoDockKit.pillInk
    property color fill: TodoDockKit.pillFill
    property color stroke: TodoDockKit.pillBorder
    property int weight: Font.Medium
    // Negative: no limit, the text keeps its natural width.
    property real maxTextWidth: -1

    implicitWidth: row.implicitWidth + 18
    implicitHeight: 22

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.fill
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: root.stroke
    }
    Row {
        id: row
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Symbol {
            visible: root.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: root.symbol
            size: 9.5
            color: root.ink
        }
        TodoDockMarkImage {
            visible: root.mark.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            mark: root.mark
            ink: root.ink
        }
        Text {
            id: label
            objectName: "pillText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            width: root.maxTextWidth >= 0 ? Math.min(implicitWidth, root.maxTextWidth) : implicitWidth
            elide: root.maxTextWidth >= 0 ? Text.ElideMiddle : Text.ElideNone
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            font.weight: root.weight
            color: root.ink
        }
        Symbol {
            visible: root.trailingChevron
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 7.5
            color: root.ink
            opacity: 0.55
        }
    }
}
