import QtQuick
import QtQuick.Layouts
import Quorvel

// "On this computer": the hint that some folders could not be read. `entry` is the entry's map.
Rectangle {
    id: root
    property var model
    property var sheet: ({})
    property var entry: ({})
    objectName: "accessHint"
    implicitHeight: hintRow.implicitHeight + 16
    color: "#08ffffff"
    RowLayout {
        id: hintRow
        x: 16
        y: 8
        width: parent.width - 32
        spacing: 8
        Symbol { Layout.alignment: Qt.AlignTop; name: "lock.shield"; size: 10; color: "#6bffffff" }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { text: "Some folders couldn't be read"; font.family: "Inter"; font.pointSize: 8.25; font.weight: Font.DemiBold; color: "#a8ffffff" }
            Text { objectName: "accessHintText"; Layout.fillWidth: true; text: root.entry.text || ""; wrapMode: Text.Wrap; font.family: "Inter"; font.pointSize: 7.875; font.weight: Font.Medium; color: "#5cffffff" }
        }
    }
}
