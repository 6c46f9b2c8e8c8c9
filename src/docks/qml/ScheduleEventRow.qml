import QtQuick
import Quorvel

// The label of one timed event: its start time, its title and a question mark for an unanswered
// invitation. Presses on it reach the timeline's surface, which drags or selects the event.
Item {
    id: root

    required property ScheduleDockModel dock
    required property var row
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool lit: !!row.selected || !!row.hovering

    width: row.width || 206
    implicitHeight: line.implicitHeight
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: row.accessibleName || ""
    Accessible.onPressAction: root.dock.toggleSelection(root.row.id)

    Row {
        id: line
        x: root.lit && !root.reduceMotion ? 2 : 0
        width: root.width - x
        spacing: 8
        Behavior on x {
            enabled: !root.reduceMotion
            NumberAnimation { duration: 140; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
        }
        Text {
            id: time
            text: root.row.timeLabel || ""
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            font.weight: root.row.selected ? Font.Medium : Font.Normal
            color: root.row.selected ? Qt.rgba(1, 1, 1, 0.9 * 0.68) : Qt.rgba(1, 1, 1, 0.4)
            anchors.baseline: title.baseline
        }
        Text {
            id: title
            text: root.row.title || ""
            width: Math.min(implicitWidth, line.width - time.width - 8 - (mark.visible ? mark.width + 8 : 0))
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(13)
            font.weight: root.row.selected ? Font.DemiBold : Font.Normal
            color: Qt.rgba(1, 1, 1, 0.9 * (root.lit ? 1 : (root.row.isPast ? 0.55 : 1)))
        }
        Symbol {
            id: mark
            visible: !!root.row.unanswered
            name: "questionmark.circle"
            size: 9
            color: Qt.rgba(1, 1, 1, 0.35 * (root.lit ? 1 : 0.8))
            anchors.verticalCenter: title.verticalCenter
        }
    }
}
