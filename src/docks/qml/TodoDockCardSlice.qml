import QtQuick
import Quorvel

// One part's slice of a rounded group card, behind that part (fill, and the border on its sides),
// so that the parts of a group move on their own and only what moves is drawn again. The first
// part rounds the card's upper corners (`roundsTop`), the last one its lower corners
// (`roundsBottom`), 4 points past its own bottom.
Item {
    id: root

    property bool roundsTop: false
    property bool roundsBottom: false

    width: parent ? parent.width : 0
    height: (parent ? parent.height : 0) + (roundsBottom ? 4 : 0)
    clip: true

    Rectangle {
        y: root.roundsTop ? 0 : -14
        width: root.width
        height: root.height + (root.roundsTop ? 0 : 14) + (root.roundsBottom ? 0 : 14)
        // A slice between the first and the last shows no corner: square, it draws the same
        // without the rounded corners' images.
        radius: root.roundsTop || root.roundsBottom ? 14 : 0
        color: TodoDockKit.groupFill
        border.width: 1
        border.color: TodoDockKit.groupBorder
    }
}
