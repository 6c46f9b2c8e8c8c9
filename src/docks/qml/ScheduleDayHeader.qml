import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The day's name and its line (a button that opens the month picker), back to today, the previous
// and next day, and a new event (an activity indicator while the day loads).
Item {
    id: root

    required property ScheduleDockModel dock
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion

    implicitHeight: titleColumn.implicitHeight
    height: implicitHeight

    Item {
        id: titleButton
        width: titleColumn.implicitWidth
        height: titleColumn.implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: root.dock.dayTitle + ", " + root.dock.longDate + ". Pick a date"
        Accessible.onPressAction: root.dock.setPickingDate(true)
        Column {
            id: titleColumn
            spacing: 3
            Row {
                spacing: 5
                ScheduleFadingText {
                    objectName: "scheduleDayTitle"
                    text: root.dock.dayTitle
                    fontSize: 17
                    fontWeight: Font.DemiBold
                    color: Qt.rgba(1, 1, 1, 0.9)
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: 9
                    color: titleHover.hovered ? Qt.rgba(1, 1, 1, 0.72) : Qt.rgba(1, 1, 1, 0.28)
                    Behavior on color { enabled: !root.reduceMotion; ColorAnimation { duration: 140 } }
                }
            }
            ScheduleFadingText {
                objectName: "scheduleDayLine"
                text: root.dock.dayLine
                fontSize: 12
                color: Qt.rgba(1, 1, 1, 0.35)
            }
        }
        HoverHandler { id: titleHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: root.dock.setPickingDate(true) }
        PanelToolTip.visible: titleHover.hovered
        PanelToolTip.text: "Pick a date"
    }

    Row {
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 1
        EdgeDockGlyph {
            objectName: "scheduleBackToToday"
            visible: opacity > 0
            opacity: root.dock.isToday ? 0 : 1
            // It comes and goes with the shown day, so on the day curve.
            Behavior on opacity { enabled: !root.reduceMotion; NumberAnimation { duration: 340; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] } }
            symbol: "arrow.uturn.left"; size: 12; target: 24; help: "Back to today"
            onClicked: root.dock.showToday()
        }
        EdgeDockGlyph { symbol: "chevron.left"; size: 12; target: 24; help: "Previous day"; onClicked: root.dock.stepDay(-1) }
        EdgeDockGlyph { symbol: "chevron.right"; size: 12; target: 24; help: "Next day"; onClicked: root.dock.stepDay(1) }
        Item {
            width: 24; height: 24
            EdgeDockActivityIndicator { anchors.centerIn: parent; size: 13; visible: root.dock.isLoading }
            EdgeDockGlyph {
                objectName: "scheduleNewEvent"
                anchors.fill: parent
                visible: !root.dock.isLoading
                symbol: "plus"; size: 14; target: 24; help: "New event"
                onClicked: root.dock.beginDraft(-1, 60)
            }
        }
    }
}
