import QtQuick
import Quorvel

// The day's all-day events in one line: "ALL DAY", the first two as chips, then "+N".
Row {
    id: root

    required property ScheduleDockModel dock

    spacing: 6

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "ALL DAY"
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(8)
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        color: Qt.rgba(1, 1, 1, 0.35 * 0.72)
    }
    Repeater {
        model: root.dock.allDay
        delegate: Row {
            id: chip
            required property var modelData
            spacing: 4
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            Text {
                text: chip.modelData.title
                width: Math.min(implicitWidth, 80)
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: Qt.rgba(1, 1, 1, chip.modelData.selected ? 0.9 : 0.9 * 0.75)
            }
            Symbol {
                visible: !!chip.modelData.unanswered
                anchors.verticalCenter: parent.verticalCenter
                name: "questionmark.circle"
                size: 9
                color: Qt.rgba(1, 1, 1, 0.35)
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: root.dock.toggleSelection(chip.modelData.id) }
        }
    }
    Text {
        visible: root.dock.allDayMore.length > 0
        anchors.verticalCenter: parent.verticalCenter
        text: root.dock.allDayMore
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        color: Qt.rgba(1, 1, 1, 0.35)
    }
}
