import QtQuick
import QtQuick.Layouts
import Quorvel

// One row of the launcher cards: a symbol tile, the typed name over its description, and the
// row's own buttons at the trailing end.
RowLayout {
    id: root

    property string symbol
    property string name
    property string description
    property int descriptionLines: 0
    default property alias trailing: trailingArea.data

    spacing: 12
    Layout.fillWidth: true
    Layout.minimumHeight: 44

    Rectangle {
        visible: root.symbol.length > 0
        Layout.preferredWidth: 30
        Layout.preferredHeight: 30
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.055)
        border.width: 0.5
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            size: 13
            color: Theme.textSecondary
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        Text {
            text: root.name
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12.5)
            font.weight: Font.Medium
            color: Theme.textPrimary
        }
        Text {
            Layout.fillWidth: true
            text: root.description
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
            maximumLineCount: root.descriptionLines > 0 ? root.descriptionLines : 1000
            elide: root.descriptionLines > 0 ? Text.ElideRight : Text.ElideNone
        }
    }
    Item { Layout.minimumWidth: 12; Layout.fillWidth: false }
    RowLayout {
        id: trailingArea
        spacing: 12
    }
}
