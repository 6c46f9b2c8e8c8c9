import QtQuick
import Quorvel

// The rows of a to-do dock group, as tall as they are: a row that comes fades in while moving from
// `offset` points (negative: from above), a row that goes fades out moving the same way, and the
// rows around them move to their places, all with the dock curve; nothing moves under reduce motion.
// Delegates carry a `shift` property (points on y, applied as a translation) that the transitions
// move, and draw the divider after themselves when they are not the last row.
ListView {
    id: root

    property real offset: 0
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    // The height follows the rows with the dock curve once the first rows are laid out.
    property bool settled: false

    interactive: false
    boundsBehavior: Flickable.StopAtBounds
    currentIndex: -1
    highlightFollowsCurrentItem: false
    keyNavigationEnabled: false
    spacing: 1
    // Every row is made, even while the height still catches up with them.
    cacheBuffer: 100000
    implicitHeight: contentHeight
    height: contentHeight
    Behavior on height {
        enabled: root.settled && !root.reduceMotion
        NumberAnimation { duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
    }
    Component.onCompleted: Qt.callLater(() => root.settled = true)

    add: Transition {
        enabled: !root.reduceMotion
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        NumberAnimation { property: "shift"; from: root.offset; to: 0; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
    }
    remove: Transition {
        enabled: !root.reduceMotion
        NumberAnimation { property: "opacity"; to: 0; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        NumberAnimation { property: "shift"; to: root.offset; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
    }
    displaced: Transition {
        enabled: !root.reduceMotion
        NumberAnimation { properties: "x,y"; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        // A row displaced in the middle of coming in still ends in full view.
        NumberAnimation { property: "opacity"; to: 1; duration: TodoDockKit.dockDuration }
        NumberAnimation { property: "shift"; to: 0; duration: TodoDockKit.dockDuration }
    }
}
