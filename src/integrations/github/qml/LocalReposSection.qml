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
        Text { objectName: "sectionTitle"; text: root.entry.title; font.family: "Inter"; font.pointSize: 7.5; font.weight: Font.DemiBold; color: "#57ffffff" }
        Text { visible: root.entry.collaborator; text: "collaborator"; font.family: "Inter"; font.pointSize: 6.75; font.weight: Font.Medium; color: "#3dffffff" }
        Item { Layout.fillWidth: true }
        Text { text: String(root.entry.count); font.family: "Inter"; font.pointSize: 7.125; font.weight: Font.Medium; color: "#38ffffff" }
    }
}
