import QtQuick
import Quorvel

// The rows of a to-do dock group, as tall as they are: a row that comes fades in while moving from
// `offset` points (negative: from above), a row that goes fades out moving the same way, and the
// rows around them move to their places, all with the dock curve; nothing moves under reduce motion.
// Delegates carry a `shift` property (points on y, applied as a translation) that the transitions
// move, and draw the divider after themselves when they are not the last row.
// With a `scroller` (the column the list scrolls in), every row is made as a light stand-in and
// gets its content (the delegate's `made`) once it comes within `reach` points of the column's
// view; it keeps it after. The list's own view then covers only the part of the rows near the
// column's view, so rows far from it are not drawn and move to their places at once. Without a
// scroller, the list views all its rows and the delegates make their content themselves.
Item {
    id: root

    property real offset: 0
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    // The height follows the rows with the dock curve once the first rows are laid out.
    property bool settled: false
    property alias model: view.model
    property alias delegate: view.delegate
    property alias add: view.add
    property alias remove: view.remove
    property alias displaced: view.displaced
    readonly property alias count: view.count
    readonly property alias contentHeight: view.contentHeight

    property Flickable scroller: null
    property real reach: 300
    // Until the list has been in a frame, only the rows in the view are made; the rows in reach
    // beyond it follow right after that frame.
    property bool framed: false
    readonly property real reachNow: framed ? reach : 0
    // The part of the rows within reach of the column's view, in the list's own coordinates. The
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
    // What the list's view covers: the rows near the column's view (a margin past it on both
    // sides, so rows moving into sight still move), or all of them.
    readonly property real viewTop: scroller ? Math.max(0, Math.min(view.contentHeight, reachSpan.x + reachNow - 120)) : 0
    readonly property real viewBottom: scroller ? Math.max(viewTop, Math.min(view.contentHeight, reachSpan.y - reachNow + 120))
        : view.contentHeight

    implicitHeight: view.contentHeight
    height: view.contentHeight
    Behavior on height {
        enabled: root.settled && !root.reduceMotion
        NumberAnimation { duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
    }
    Component.onCompleted: Qt.callLater(() => root.settled = true)

    onReachSpanChanged: makeRowsInReach()
    onViewTopChanged: alignView()

    // The view shows the rows from `viewTop` on; the list view may move its content itself (as on a
    // reset of its rows), so its scroll is kept here rather than bound.
    function alignView() {
        const wanted = view.originY + viewTop
        if (view.contentY !== wanted)
            view.contentY = wanted
    }

    Connections {
        target: root.scroller && !root.framed ? root.Window.window : null
        function onAfterAnimating() { widening.start() }
    }
    Timer {
        id: widening
        interval: 0
        onTriggered: root.framed = true
    }

    // Whether the list has its place in the column: a column does not place a part that is hidden
    // or has no height (a group just shown, a folded pile), which keeps a stale place until its
    // room grows. The column then grows too, which moves the span and makes the rows again.
    function isPlaced() {
        for (let item = root; item && item !== scroller.contentItem; item = item.parent) {
            if (!item.visible || item.height <= 0)
                return false
        }
        return true
    }

    // Gives the rows in reach their content. The rows lie in order, so the first one in reach is
    // found by halving.
    function makeRowsInReach() {
        if (!scroller || view.count === 0 || !isPlaced())
            return
        const top = reachSpan.x + view.originY
        const bottom = reachSpan.y + view.originY
        let low = 0
        let high = view.count - 1
        while (low < high) {
            const middle = (low + high) >> 1
            const row = view.itemAtIndex(middle)
            if (row && row.y + row.height < top)
                low = middle + 1
            else
                high = middle
        }
        for (let i = low; i < view.count; ++i) {
            const row = view.itemAtIndex(i)
            if (!row)
                continue
            if (row.y > bottom)
                break
            if (!row.made)
                row.made = true
        }
    }

    ListView {
        id: view

        width: root.width
        y: root.viewTop
        // At least a point, so that the view lays out its rows while none is near.
        height: Math.max(1, root.viewBottom - root.viewTop)
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1
        highlightFollowsCurrentItem: false
        keyNavigationEnabled: false
        spacing: 1
        // Every row is made, even while the height still catches up with them.
        cacheBuffer: 100000

        onContentHeightChanged: root.makeRowsInReach()
        onCountChanged: root.makeRowsInReach()
        onContentYChanged: root.alignView()
        onOriginYChanged: root.alignView()
        Component.onCompleted: root.alignView()

        // Rows made anew all at once (a reset) are stand-ins again: those in reach get their content.
        Connections {
            target: view.model && root.scroller ? view.model : null
            ignoreUnknownSignals: true
            function onModelReset() { Qt.callLater(root.makeRowsInReach) }
        }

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
}
