import QtQuick
import Quorvel

// The detail panel under the selected event: when, where, with whom and what about, the user's
// answer with buttons to change it, and Join, Edit, Delete (with a confirmation) and Open.
Column {
    id: root

    required property ScheduleDockModel dock
    property var panel: ({})
    readonly property bool working: dock.isWorking
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion

    spacing: 5

    Repeater {
        model: root.panel.lines || []
        delegate: Row {
            id: line
            required property var modelData
            width: root.width
            spacing: 7
            Symbol {
                width: 11
                name: line.modelData.glyph
                size: 9
                color: Qt.rgba(1, 1, 1, 0.35)
                anchors.top: parent.top
                anchors.topMargin: 2
            }
            Text {
                width: root.width - 18
                text: line.modelData.text
                wrapMode: Text.Wrap
                maximumLineCount: line.modelData.lines
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                color: Qt.rgba(1, 1, 1, 0.45)
            }
        }
    }

    Item { width: 1; height: 1; visible: !!root.panel.showsReplies }
    EdgeDockFlow {
        visible: !!root.panel.showsReplies
        width: root.width
        spacing: 12
        lineSpacing: 8
        enabled: !root.working
        Text {
            visible: !!root.panel.asksGoing
            text: "Going?"
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            color: Qt.rgba(1, 1, 1, 0.45)
        }
        EdgeDockTextAction { label: "Yes"; size: 12; selected: root.panel.reply === "accepted"; symbol: selected ? "checkmark" : ""; onClicked: root.dock.respondToSelected("accepted") }
        EdgeDockTextAction { label: "Maybe"; size: 12; selected: root.panel.reply === "tentative"; symbol: selected ? "checkmark" : ""; onClicked: root.dock.respondToSelected("tentative") }
        EdgeDockTextAction { label: "No"; size: 12; selected: root.panel.reply === "declined"; symbol: selected ? "checkmark" : ""; onClicked: root.dock.respondToSelected("declined") }
    }

    Item { width: 1; height: 3 }
    // The actions and the delete confirmation take one place and cross-fade when one replaces the
    // other; the place is as tall as the one being shown.
    Item {
        width: root.width
        height: root.panel.confirming ? confirmFlow.implicitHeight : actionFlow.implicitHeight
        EdgeDockFlow {
            id: confirmFlow
            width: root.width
            opacity: root.panel.confirming ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] } }
            spacing: 14
            lineSpacing: 9
            enabled: !root.working && !!root.panel.confirming
            Text {
                text: "Delete this event?"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                color: Qt.rgba(1, 1, 1, 0.45)
            }
            EdgeDockTextAction { objectName: "scheduleConfirmDelete"; label: "Delete"; destructive: true; size: 12; onClicked: root.dock.deleteSelected() }
            EdgeDockTextAction { label: "Keep"; size: 12; onClicked: root.dock.keepEvent() }
        }
        EdgeDockFlow {
            id: actionFlow
            width: root.width
            opacity: root.panel.confirming ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: 240; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] } }
            spacing: 14
            lineSpacing: 9
            enabled: !root.working && !root.panel.confirming
            EdgeDockTextAction { visible: !!root.panel.canJoin; label: "Join"; symbol: "video.fill"; prominent: true; size: 12; onClicked: root.dock.joinSelected() }
            EdgeDockTextAction { objectName: "scheduleEdit"; label: "Edit"; size: 12; onClicked: root.dock.editSelected() }
            EdgeDockTextAction { objectName: "scheduleDelete"; label: "Delete"; size: 12; onClicked: root.dock.askToDelete() }
            EdgeDockTextAction { visible: !!root.panel.canOpen; label: "Open"; size: 12; onClicked: root.dock.openSelectedInCalendar() }
        }
    }
}
