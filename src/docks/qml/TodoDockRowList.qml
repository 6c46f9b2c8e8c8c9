import QtQuick
import Quorvel

// The rows of a to-do dock group, as tall as they are: a row that comes fades in while moving from
// `offset` points (negative: from above), a row that goes fades out moving the same way, and the
// rows around them move to their places, all with the dock curve; nothing moves under reduce motion.
// Delegates carry a `shift` property (points on y, applied as a translation) that the transitions
// move, and draw the divider after themselves when they are not the last row.
// With a `scroller` (the column the list scrolls in), every row is made as a light stand-in and
// gets its content (the delegate's `made`) once it comes within `reach` points of the column's
// view; it keeps it after. Without one, the delegates make their content themselves.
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

    property Flickable scroller: null
    property real reach: 300
    // Until the list has been in a frame, only the rows in the view are made; the rows in reach
    // beyond it follow right after that frame.
    property bool framed: false
    readonly property real reachNow: framed ? reach : 0
    Connections {
        target: root.scroller && !root.framed ? root.Window.window : null
        function onAfterAnimating() { widening.start() }
    }
    Timer {
        id: widening
        interval: 0
        onTriggered: root.framed = true
    }
    // The part of the list within reach of the column's view, in the list's own coordinates. The
    // column's scroll, size and content height stand for every move of the list inside it.
    readonly property point reachSpan: {
        if (!scroller)
            return Qt.point(0, 0)
        const scroll = scroller.contentY
        const seen = scroller.height
        scroller.contentHeight
        root.height
        const top = root.mapToItem(scroller.contentItem, 0, 0).y
        return Qt.point(scroll - top - reachNow, scroll + seen - top + reachNow)
    }
    onReachSpanChanged: makeRowsInReach()
    onContentHeightChanged: makeRowsInReach()
    onCountChanged: makeRowsInReach()

    // Gives the rows in reach their content. The rows lie in order, so the first one in reach is
    // found by halving.
    function makeRowsInReach() {
        if (!scroller || count === 0)
            return
        const top = reachSpan.x
        const bottom = reachSpan.y
        let low = 0
        let high = count - 1
        while (low < high) {
            const middle = (low + high) >> 1
            const row = itemAtIndex(middle)
            if (row && row.y + row.height < top)
                low = middle + 1
            else
                high = middle
        }
        for (let i = low; i < count; ++i) {
            const row = itemAtIndex(i)
            if (!row)
                continue
            if (row.y > bottom)
                break
            if (!row.made)
                row.made = true
        }
    }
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
        NumberAnimation { property: "y"; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        // A row displaced in the middle of coming in still ends in full view.
        NumberAnimation { property: "opacity"; to: 1; duration: TodoDockKit.dockDuration }
        NumberAnimation { property: "shift"; to: 0; duration: TodoDockKit.dockDuration }
    }
}
