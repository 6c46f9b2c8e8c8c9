import QtQuick
import QtQuick.Layouts
import Quorvel

// One section entry of the settings sidebar.
PlainClickableButton {
    id: root

    property string section
    property string title
    property string symbolName
    property bool selected: false

    objectName: "section-" + section
    implicitHeight: row.implicitHeight + 16
    Accessible.name: title

    contentItem: Item {
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 11
            anchors.rightMargin: 11
            spacing: 11
            Symbol {
                name: root.symbolName
                size: 13
                color: root.selected ? Qt.rgba(1, 1, 1, 0.94) : Theme.textTertiary
                Layout.preferredWidth: 19
                Layout.preferredHeight: 22
            }
            Text {
                Layout.fillWidth: true
                text: root.title
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(13)
                font.weight: root.selected ? Font.DemiBold : Font.Medium
                color: root.selected ? Theme.textPrimary : Theme.textSecondary
                elide: Text.ElideRight
            }
        }
    }
    background: Rectangle {
        radius: 10
        color: root.selected ? Qt.rgba(1, 1, 1, 0.075) : "transparent"
        border.width: root.selected ? 0.5 : 0
        border.color: Qt.rgba(1, 1, 1, 0.09)
    }
}
