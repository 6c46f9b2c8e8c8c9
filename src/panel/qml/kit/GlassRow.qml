import QtQuick
import QtQuick.Layouts
import Quorvel

// A settings-style row: title and optional description on the left, the trailing view on the right.
// A long description wraps and makes the row taller.
RowLayout {
    id: root

    property string title
    property string description
    default property alias trailing: trailingArea.data

    spacing: 16

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 3
        Text {
            Layout.fillWidth: true
            text: root.title
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(13)
            font.weight: Font.Medium
            color: Theme.textPrimary
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            visible: root.description.length > 0
            text: root.description
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.ceil(font.pixelSize * 1.21) + 1.5
        }
    }
    Item {
        id: trailingArea
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
