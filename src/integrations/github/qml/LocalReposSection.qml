import QtQuick
import QtQuick.Layouts
import Quorvel

// "On this computer": the heading of one affiliation's checkouts. `entry` is the entry's map.
Item {
    id: root
    property var model
    property var sheet: ({})
    property var entry: ({})
    implicitHeight: sectionRow.implicitHeight + 14
    RowLayout {
        id: sectionRow
        x: 16
        y: 10
        width: parent.width - 32
        spacing: 6
        Text { objectName: "sectionTitle"; text: root.entry.title; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.34) }
        Text { visible: root.entry.collaborator; text: "collaborator"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.24) }
        Item { Layout.fillWidth: true }
        Text { text: String(root.entry.count); font.family: Theme.fontFamily; font.pointSize: Theme.textSize(9.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.22) }
    }
}
