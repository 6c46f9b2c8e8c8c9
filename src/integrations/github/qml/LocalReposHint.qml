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
    color: Qt.rgba(1, 1, 1, 0.03)
    RowLayout {
        id: hintRow
        x: 16
        y: 8
        width: parent.width - 32
        spacing: 8
        Symbol { Layout.alignment: Qt.AlignTop; name: "lock.shield"; size: 10; color: Qt.rgba(1, 1, 1, 0.42) }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { text: "Some folders couldn't be read"; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(11); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.66) }
            Text { objectName: "accessHintText"; Layout.fillWidth: true; text: root.entry.text || ""; wrapMode: Text.Wrap; font.family: Theme.fontFamily; font.pointSize: Theme.textSize(10.5); font.weight: Font.Medium; color: Qt.rgba(1, 1, 1, 0.36) }
        }
    }
}
