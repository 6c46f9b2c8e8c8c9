import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The month picker over the dock: the month and year with previous and next, very short weekday
// names from the locale's first weekday, six weeks of days, and Cancel / Today.
Column {
    id: root

    required property ScheduleDockModel dock
    property color accent
    readonly property var picker: dock.picker
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property real cellWidth: 264 / 7

    leftPadding: 18
    rightPadding: 18
    topPadding: 18
    bottomPadding: 20

    Item {
        width: 264
        height: 24
        ScheduleFadingText {
            objectName: "schedulePickerTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.picker.title || ""
            fontSize: 15
            fontWeight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.9)
            duration: 240
            curve: [0.22, 1, 0.36, 1, 1, 1]
        }
        Row {
            anchors.right: parent.right
            spacing: 1
            EdgeDockGlyph { symbol: "chevron.left"; size: 12; target: 24; help: "Previous month"; onClicked: root.dock.stepPickerMonth(-1) }
            EdgeDockGlyph { symbol: "chevron.right"; size: 12; target: 24; help: "Next month"; onClicked: root.dock.stepPickerMonth(1) }
        }
    }
    Item { width: 1; height: 16 }
    Row {
        Repeater {
            model: root.picker.weekdays || []
            delegate: Text {
                required property var modelData
                width: root.cellWidth
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(9)
                font.weight: Font.DemiBold
                font.letterSpacing: 0.5
                color: Qt.rgba(1, 1, 1, 0.35 * 0.75)
            }
        }
    }
    Item { width: 1; height: 6 }
    // Another month's days fade in on the standard curve.
    Grid {
        id: grid
        columns: 7
        property string month: root.picker.title || ""
        onMonthChanged: if (!root.reduceMotion) monthFade.restart()
        NumberAnimation { id: monthFade; objectName: "schedulePickerMonthFade"; target: grid; property: "opacity"; from: 0; to: 1; duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
        Repeater {
            model: root.picker.cells || []
            delegate: Item {
                id: cell
                required property var modelData
                required property int index
                width: root.cellWidth
                height: 32
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.selected: modelData.isSelected
                Rectangle {
                    anchors.centerIn: parent
                    width: 28; height: 28; radius: 14
                    color: cell.modelData.isSelected ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.92)
                         : hover.hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                    Behavior on color { enabled: !root.reduceMotion; ColorAnimation { duration: 140 } }
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.modelData.day
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(12.5)
                    font.weight: cell.modelData.isSelected || cell.modelData.marksToday ? Font.DemiBold : Font.Normal
                    color: cell.modelData.isSelected ? Qt.rgba(0, 0, 0, 0.82)
                         : cell.modelData.inMonth ? Qt.rgba(1, 1, 1, 0.9) : Qt.rgba(1, 1, 1, 0.35 * 0.7)
                }
                Rectangle {
                    visible: cell.modelData.marksToday && !cell.modelData.isSelected
                    x: (parent.width - 3) / 2
                    y: (parent.height - 3) / 2 + 11
                    width: 3; height: 3; radius: 1.5
                    color: root.accent
                }
                HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: root.dock.pickCell(cell.index) }
            }
        }
    }
    Item { width: 1; height: 14 }
    Item {
        width: 264
        height: 20
        EdgeDockTextAction { anchors.verticalCenter: parent.verticalCenter; label: "Cancel"; size: 12; onClicked: root.dock.setPickingDate(false) }
        EdgeDockTextAction {
            visible: !!root.picker.showsToday
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: "Today"; symbol: "arrow.uturn.left"; prominent: true; size: 12
            onClicked: root.dock.pickToday()
        }
    }
}
