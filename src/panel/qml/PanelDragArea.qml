import QtQuick

// Moves the main panel by dragging on an area that has no gesture of its own. A press that stays
// within 4 points is a click; a longer one moves the window and reports the move when it ends.
// Only a window that offers followPointer (the main panel) is moved.
MouseArea {
    id: root

    // The pointer shape over the area.
    property int pointerShape: Qt.ArrowCursor

    signal tapped

    property point startPointer
    property point startTopLeft
    property bool dragging: false

    readonly property var panelWindow: Window.window
    readonly property bool canMove: panelWindow !== null && typeof panelWindow.followPointer === "function"

    acceptedButtons: Qt.LeftButton
    cursorShape: pointerShape

    onPressed: mouse => {
        // Control-click is left to the views behind (a context menu).
        if (mouse.modifiers & Qt.ControlModifier) {
            mouse.accepted = false
            return
        }
        startPointer = mapToGlobal(mouse.x, mouse.y)
        startTopLeft = panelWindow ? Qt.point(panelWindow.x, panelWindow.y) : Qt.point(0, 0)
        dragging = false
    }
    onPositionChanged: mouse => {
        const p = mapToGlobal(mouse.x, mouse.y)
        if (!dragging) {
            if (Math.max(Math.abs(p.x - startPointer.x), Math.abs(p.y - startPointer.y)) < 4)
                return
            dragging = true
        }
        if (canMove)
            panelWindow.followPointer(p, startPointer, startTopLeft)
    }
    onReleased: {
        if (dragging) {
            if (canMove)
                panelWindow.postMoved()
        } else {
            root.tapped()
        }
        dragging = false
    }
    onCanceled: dragging = false
}
