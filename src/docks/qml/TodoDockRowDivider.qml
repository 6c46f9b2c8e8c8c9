import QtQuick
import Quorvel

// The 1-point line between two rows of a group, indented 40 left and 12 right.
Item {
    implicitHeight: 1
    height: 1
    Rectangle {
        x: 40
        width: Math.max(0, parent.width - 52)
        height: 1
        color: TodoDockKit.rowDivider
    }
}
