import QtQuick

// The invisible 20 by 20 hit area in the panel's bottom-right corner: a press starts a resize that
// keeps the left and top edges and lets the bottom-right corner follow the pointer; the diagonal
// resize pointer shows over it.
MouseArea {
    id: root

    // The panel shows a conversation (a taller minimum height).
    property bool isInChatMode: false

    signal resizeBegan
    signal resizeEnded

    property point startPointer
    property rect startFrame
    readonly property var panelWindow: Window.window

    width: 20
    height: 20
    acceptedButtons: Qt.LeftButton
    cursorShape: Qt.SizeFDiagCursor
    Accessible.ignored: true

    onPressed: mouse => {
        startPointer = mapToGlobal(mouse.x, mouse.y)
        startFrame = panelWindow ? Qt.rect(panelWindow.x, panelWindow.y, panelWindow.width, panelWindow.height)
                                 : Qt.rect(0, 0, 0, 0)
        root.resizeBegan()
    }
    onPositionChanged: mouse => {
        if (panelWindow && typeof panelWindow.resizeFollowing === "function")
            panelWindow.resizeFollowing(mapToGlobal(mouse.x, mouse.y), startPointer, startFrame, root.isInChatMode)
    }
    onReleased: root.resizeEnded()
    onCanceled: root.resizeEnded()
}
