import QtQuick
import Quorvel

// The to-do dock's notes as one list (the dock's TodoDockNoteList): the open notes, the heading row
// (made from `heading`: the work sections and the pile's title), then the finished notes. A note
// ticked off or re-opened moves with its row to its new place; a note that comes fades in while
// moving from `offset` points (open notes; finished ones only fade), one that goes fades out the
// same way, and the rows around them move to their places, all with the dock curve; nothing moves
// under reduce motion. Delegates carry a `shift` property (points on y) that the transitions move.
// Notes far from the column's view (`scroller`) are one stand-in row per stretch; the stretches
// that come within `reach` points of the view are made into rows, which stay made. The list's
// own view covers only the part of the rows near the column's view, so rows far from it are not
// drawn and move to their places at once.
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
    property alias move: view.move
    property alias displaced: view.displaced
    readonly property alias count: view.count
    readonly property alias contentHeight: view.contentHeight

    property Flickable scroller: null
    property real reach: 300
    // Rows made out of a stand-in come and push the rows after them without motion.
    property bool quiet: false
    // Until the list has been in a frame, only the rows in the view are made; the rows in reach
    // beyond it follow right after that frame.
    property bool framed: false
    readonly property real reachNow: framed ? reach : 0
    // The part of the rows within reach of the column's view, in the list's own coordinates. The
    // column's scroll, size and content height stand for every move of the list inside it.
    readonly property point reachSpan: {
        const scroll = scroller.contentY
        const seen = scroller.height
        scroller.contentHeight
        root.height
        const top = root.mapToItem(scroller.contentItem, 0, 0).y
        return Qt.point(scroll - top - reachNow, scroll + seen - top + reachNow)
    }
    // What the list's view covers: the rows near the column's view (a margin past it on both
    // sides, so rows moving into sight still move). It follows between frames (the view's rows
    // change its height, which moves the span), at first the top of the list.
    readonly property real wantedTop: Math.max(0, Math.min(view.contentHeight, reachSpan.x + reachNow - 120))
    readonly property real wantedBottom: Math.max(wantedTop, Math.min(view.contentHeight, reachSpan.y - reachNow + 120))
    property real viewTop: 0
    property real viewBottom: scroller.height + 120
    onWantedTopChanged: placing.start()
    onWantedBottomChanged: placing.start()
    // (A timer of the list's own: a call left waiting as the list goes would outlive it.)
    Timer {
        id: placing
        interval: 0
        onTriggered: root.placeView()
    }
    function placeView() {
        viewTop = wantedTop
        viewBottom = wantedBottom
        alignView()
    }

    implicitHeight: view.contentHeight
    height: view.contentHeight
    Behavior on height {
        enabled: root.settled && !root.reduceMotion
        NumberAnimation { duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
    }
    Component.onCompleted: {
        settling.start()
        makeFirstRows()
    }
    Timer {
        id: settling
        interval: 0
        onTriggered: root.settled = true
    }

    onReachSpanChanged: requestMake()

    // The view shows the rows from `viewTop` on; the list view may move its content itself (as on a
    // reset of its rows), so its scroll is kept here rather than bound.
    function alignView() {
        const wanted = view.originY + viewTop
        if (view.contentY !== wanted)
            view.contentY = wanted
    }

    Connections {
        target: !root.framed ? root.Window.window : null
        function onAfterAnimating() { widening.start() }
    }
    Timer {
        id: widening
        interval: 0
        onTriggered: root.framed = true
    }
    // Quiet lasts until the view has laid the made rows out.
    Connections {
        target: root.quiet ? root.Window.window : null
        function onBeforeSynchronizing() { root.quiet = false }
    }

    // Whether the list has its place in the column: a column does not place a part that is hidden
    // or has no height, which keeps a stale place until its room grows. The column then grows
    // too, which moves the span and makes the rows again.
    function isPlaced() {
        for (let item = root; item && item !== scroller.contentItem; item = item.parent) {
            if (!item.visible || item.height <= 0)
                return false
        }
        return true
    }

    // Before the list is first laid out, the notes at its top that its likely place in the column's
    // view takes, so that the first frame shows them; the rows in reach follow once laid out.
    function makeFirstRows() {
        if (!view.model || view.count === 0)
            return
        root.quiet = true
        // (The column may not have its size yet: a dock's height stands in for it.)
        view.model.make(0, 0, scroller.height > 0 ? scroller.height : 800)
    }

    // The rows in reach are made as the next frame begins: the rows must be laid out, and the
    // view takes no model change while it lays them out. Only the stand-ins in the column's view
    // are made in that frame; those in reach beyond it wait for the frame after, so that the frame
    // showing a change (a tick-off shifting rows up into reach) makes no row out of sight.
    property bool makePending: false
    property bool makeLater: false
    function requestMake() {
        if (makePending)
            return
        makePending = true
        if (root.Window.window)
            root.Window.window.update()
    }
    Connections {
        target: root.makePending || root.makeLater ? root.Window.window : null
        function onAfterAnimating() {
            const inReach = root.makeLater
            root.makePending = false
            root.makeLater = false
            if (root.makeRowsInReach(inReach)) {
                root.makeLater = true
                root.Window.window.update()
            }
        }
    }

    // Makes the stretches of stand-ins in the column's view, or with `inReach` those in reach,
    // into rows; true when stand-ins in reach are left for a later frame. Only the stand-ins'
    // rows are looked at (the model names them); they are made from the last, so that the rows
    // before keep their places in the model.
    function makeRowsInReach(inReach) {
        if (!view.model || view.count === 0 || !isPlaced())
            return false
        const top = reachSpan.x + view.originY
        const bottom = reachSpan.y + view.originY
        // The view with an edge of its own: a stand-in's notes are placed by their likely
        // heights, which may miss the rows' own by a few points over a long stretch.
        const edge = Math.min(reachNow, 60)
        const seenTop = top + reachNow - edge
        const seenBottom = bottom - reachNow + edge
        const standIns = view.model.standInRows()
        const found = []
        let left = false
        for (const i of standIns) {
            const row = view.itemAtIndex(i)
            if (!row || row.y > bottom || row.y + row.height < top)
                continue
            if (inReach)
                found.push({ index: i, from: top - row.y, to: bottom - row.y })
            else if (row.y <= seenBottom && row.y + row.height >= seenTop)
                found.push({ index: i, from: seenTop - row.y, to: seenBottom - row.y })
            // (A stand-in partly in view may have notes in reach beyond its part in view.)
            if (!inReach && (row.y < seenTop || row.y + row.height > seenBottom))
                left = true
        }
        if (found.length > 0) {
            root.quiet = true
            for (let i = found.length - 1; i >= 0; --i)
                view.model.make(found[i].index, found[i].from, found[i].to)
        }
        return left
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
        // The rows carry the point between them themselves (a folded pile takes no room).
        spacing: 0
        // Every row is made: there are few, the stand-ins standing for the rest.
        cacheBuffer: 100000

        onContentHeightChanged: root.requestMake()
        onCountChanged: root.requestMake()
        onContentYChanged: root.alignView()
        onOriginYChanged: root.alignView()
        Component.onCompleted: root.alignView()

        // Rows made anew all at once (a reset) are stand-ins again: those in reach are made.
        Connections {
            target: view.model
            function onModelReset() { root.requestMake() }
        }

        add: Transition {
            enabled: !root.reduceMotion && !root.quiet
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
            NumberAnimation { property: "shift"; from: root.offset; to: 0; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        }
        remove: Transition {
            enabled: !root.reduceMotion && !root.quiet
            NumberAnimation { property: "opacity"; to: 0; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
            NumberAnimation { property: "shift"; to: root.offset; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
        }
        move: Transition {
            enabled: !root.reduceMotion
            NumberAnimation { property: "y"; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
            NumberAnimation { property: "opacity"; to: 1; duration: TodoDockKit.dockDuration }
            NumberAnimation { property: "shift"; to: 0; duration: TodoDockKit.dockDuration }
        }
        displaced: Transition {
            enabled: !root.reduceMotion && !root.quiet
            NumberAnimation { property: "y"; duration: TodoDockKit.dockDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.dockCurve }
            // A row displaced in the middle of coming in still ends in full view.
            NumberAnimation { property: "opacity"; to: 1; duration: TodoDockKit.dockDuration }
            NumberAnimation { property: "shift"; to: 0; duration: TodoDockKit.dockDuration }
        }
    }
}
