import QtQuick
import QtQuick.Layouts
import Quorvel

// A glass card: header with symbol, title, optional subtitle and accessory; a hairline; then the
// body (children), padded 20 and spaced 14, on the glass card background.
GlassCardBackground {
    id: root

    property string icon
    property string title
    property string subtitle
    property alias accessory: accessoryArea.data
    default property alias body: bodyColumn.data

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: root.width
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 11
            Symbol {
                name: root.icon
                size: 14
                color: Qt.rgba(1, 1, 1, 0.72)
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: root.title
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(14.5)
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    visible: root.subtitle.length > 0
                    text: root.subtitle
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(11.5)
                    color: Theme.textTertiary
                    wrapMode: Text.Wrap
                }
            }
            Item {
                id: accessoryArea
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
        GlassInnerDivider {
            Layout.fillWidth: true
        }
        ColumnLayout {
            id: bodyColumn
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 14
        }
    }
}
