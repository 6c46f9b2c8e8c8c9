import QtQuick
import QtQuick.Layouts
import Quorvel

// A clickable row of the release check's pick lists: a symbol, the title and an optional detail
// line, and a chevron, on a faint rounded rectangle that brightens under the pointer. The whole
// rectangle takes clicks.
PlainClickableButton {
    id: root

    property string title
    property string detail
    property string symbol
    readonly property bool hovering: hovered

    Layout.fillWidth: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    Accessible.role: Accessible.Button
    Accessible.name: detail.length === 0 ? title : title + ". " + detail

    contentItem: RowLayout {
        spacing: 10
        Item {
            Layout.preferredWidth: 16
            Layout.preferredHeight: iconSymbol.implicitHeight
            Symbol {
                id: iconSymbol
                anchors.centerIn: parent
                name: root.symbol
                size: 11
                color: Qt.rgba(1, 1, 1, 0.42)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "pickerRowTitle"
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.88)
            }
            Text {
                objectName: "pickerRowDetail"
                Layout.fillWidth: true
                visible: root.detail.length > 0
                text: root.detail
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10)
                color: Theme.textSecondary
            }
        }
        Symbol {
            Layout.leftMargin: 8
            name: "chevron.right"
            size: 9
            color: Qt.rgba(1, 1, 1, root.hovering ? 0.46 : 0.24)
        }
    }
    background: Rectangle {
        radius: 7
        color: Qt.rgba(1, 1, 1, root.hovering ? 0.09 : 0.04)
    }
}
