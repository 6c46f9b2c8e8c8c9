import QtQuick
import Quorvel

// The schedule dock at the left edge: one day as a 24-hour timeline in the dock card, with the
// event editor and the month picker over it. The model lays everything out; this file only draws.
EdgeDockCard {
    id: root
    leading: true

    property string kind: "schedule"
    property string edge: "left"
    property alias model: dockModel
    readonly property real columnWidth: cardWidth
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property color accent: { EdgeDockTheme.revision; return EdgeDockTheme.accent }
    readonly property color labelColor: Qt.rgba(1, 1, 1, 0.35)
    readonly property color spineColor: Qt.rgba(1, 1, 1, 0.12)
    readonly property color textColor: Qt.rgba(1, 1, 1, 0.9)

    ScheduleDockModel { id: dockModel }

    // The card's content: everything below fills the card.
    Item {
        id: content
        anchors.fill: parent

        // Not connected: the one message and the way to the settings, in the middle of the card.
        EdgeDockEmptyState {
            visible: !dockModel.connected
            x: 20
            width: parent.width - 40
            anchors.verticalCenter: parent.verticalCenter
            title: "No calendar connected"
            message: "Connect Google and your day shows up here."
            actionTitle: "Open Settings"
            hasAction: true
            onAction: dockModel.openSettings()
        }

        ScheduleTimelineLayer {
            id: layer
            visible: dockModel.connected
            anchors.fill: parent
            dock: dockModel
            accent: root.accent
        }

        // The month picker: only while no draft is open; it drops in from 12 points above.
        EdgeDockBackdrop {
            id: pickerOverlay
            anchors.fill: parent
            opacity: dockModel.isPickingDate && !dockModel.hasDraft ? 1 : 0
            ScheduleMonthPicker {
                objectName: "scheduleMonthPicker"
                y: root.reduceMotion ? 0 : -12 * (1 - pickerOverlay.opacity)
                width: parent.width
                dock: dockModel
                accent: root.accent
            }
        }

        // The event editor covers the card; it slides in from the screen edge.
        EdgeDockBackdrop {
            id: editorOverlay
            anchors.fill: parent
            opacity: dockModel.hasDraft ? 1 : 0
            Loader {
                x: root.reduceMotion ? 0 : -14 * (1 - editorOverlay.opacity)
                width: parent.width
                height: parent.height
                active: dockModel.hasDraft
                sourceComponent: ScheduleEventEditor {
                    objectName: "scheduleEditor"
                    dock: dockModel
                    accent: root.accent
                }
            }
        }
    }

    // Escape closes the editor first, then the picker; with neither open it hides the dock.
    EdgeDockEscape {
        kind: root.kind
        isActive: true
        onTriggered: if (!dockModel.escape()) EdgeDockTheme.conceal(root.kind)
    }
}
