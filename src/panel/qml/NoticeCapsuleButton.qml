import QtQuick
import QtQuick.Layouts
import Quorvel

// The action button of a notice row: a symbol (or a small spinner) and a title, white 0.92, on a
// capsule filled white 0.14; pressed look 0.96.
AnswerPressableButton {
    id: root

    property string title
    // "" shows no symbol.
    property string symbol
    property bool showsSpinner: false

    leftPadding: 11
    rightPadding: 11
    topPadding: 5
    bottomPadding: 5
    Layout.alignment: Qt.AlignVCenter
    Accessible.name: title

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.14)
    }

    contentItem: Row {
        spacing: 5

        SmallSpinner {
            objectName: "noticeButtonSpinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsSpinner
            implicitWidth: 10
            implicitHeight: 10
            lineWidth: 1.4
            color: Qt.rgba(1, 1, 1, 0.82)
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.symbol.length > 0
            name: root.symbol
            size: 10
            color: Qt.rgba(1, 1, 1, 0.92)
        }
        Text {
            objectName: "noticeButtonTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.92)
        }
    }
}
