import QtQuick
import Quorvel

// A checkout's push button ("Push 2", "Publish"), made by its row only for a checkout with
// something to push; `row` is the row (LocalReposList).
ApprovalButton {
    property Item row
    objectName: "pushButton"
    text: row.entry.pushLabel
    role: "primary"
    compact: true
    onClicked: row.model.pushLocal(row.entry.path)
    PanelToolTip.text: row.entry.pushHelp
    PanelToolTip.visible: hovered
}
