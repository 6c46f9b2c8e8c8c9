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
    onClicked: menu.popup(root, 0, root.height + 4)

    Menu {
        id: menu
        objectName: "refineItems"
    }
    Instantiator {
        model: AnswerActions.refineItems()
        delegate: MenuItem {
            required property var modelData
            text: modelData.title
            onTriggered: root.refine(modelData.kind)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
