import QtQuick
import Quorvel

// The whole line of a GitHub row as a button that expands it, made by the row once the pointer, a
// tap or the keyboard reaches the line; it draws nothing of its own, the line dims with it while it
// is pressed. `row` is the row (RepoBrowserRow).
PlainClickableButton {
    property Item row
    objectName: "githubExpand"
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    onClicked: row.model.toggleExpand(row.entry.slug)
}
