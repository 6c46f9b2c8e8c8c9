import QtQuick
import QtQuick.Controls
import Quorvel

// "Adjust": asks again in a simpler, shorter or more detailed way; `refine` carries the kind.
AnswerChipButton {
    id: root

    signal refine(int kind)

    text: qsTr("Adjust")
    symbolName: "chevron.down"
    symbolSize: 7.5
    symbolWeight: Font.Bold
    symbolTrailing: true
    tooltip: qsTr("Ask again: simpler, shorter, or with more detail")
    onClicked: menu.open(root)

    // In a window of its own, so it is never cut off by the panel's edge.
    PopupMenu {
        id: menu
        objectName: "refineItems"
        rows: AnswerActions.refineItems().map(item => ({ id: item.kind, label: item.title }))
        onTriggered: id => root.refine(id)
    }
}
