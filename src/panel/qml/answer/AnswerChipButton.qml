import QtQuick
import Quorvel

// The chip the answer's buttons share: a symbol and a label (or the label first, with
// `symbolTrailing`) on a rounded fill, 8 by 4 points of padding.
AnswerPressableButton {
    id: root

    property string symbolName
    property real symbolSize: 10
    property int symbolWeight: Font.Normal
    property bool symbolTrailing: false
    property int labelWeight: Font.Medium
    property color foreground: Qt.rgba(1, 1, 1, 0.44)
    property color fill: Qt.rgba(1, 1, 1, 0.06)

    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    Accessible.name: text

    contentItem: Row {
        spacing: 4
        layoutDirection: root.symbolTrailing ? Qt.RightToLeft : Qt.LeftToRight
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.symbolName
            size: root.symbolSize
            color: root.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            font.weight: root.labelWeight
            color: root.foreground
        }
    }
    background: Rectangle {
        radius: 6
        color: root.fill
    }
}
