import QtQuick
import Quorvel

// What a dock shows until its own screen lands: the dock card with a short note. Escape closes it.
Item {
    id: root

    property string kind
    property string edge: "right"
    readonly property real columnWidth: kind === "todos" ? 340 : 300

    EdgeDockShadows {
        anchors.fill: card
        leftEdge: root.edge === "left"
    }
    Item {
        id: card
        x: root.edge === "left" ? 10 : root.width - 10 - root.columnWidth
        y: 10
        width: root.columnWidth
        height: root.height - 20
        EdgeDockCardSurface { anchors.fill: parent; edge: root.edge }
        EdgeDockRim { anchors.fill: parent; edge: root.edge }
        EdgeDockInnerHighlight { anchors.fill: parent }
        EdgeDockEmptyState {
            x: 18
            y: 20
            width: parent.width - 36
            title: root.kind === "todos" ? "To-dos" : "Schedule"
            message: "Nothing to show here yet."
        }
    }
    EdgeDockEscape {
        kind: root.kind
        isActive: true
        onTriggered: EdgeDockTheme.conceal(root.kind)
    }
}
