import QtQuick
import Quorvel

// The actions section's screen, faded in: the action list over the panel's view model.
Item {
    id: root

    // The panel's SpotlightViewModel.
    required property QtObject viewModel

    opacity: 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    Component.onCompleted: opacity = 1
    ActionLedgerSection {
        id: section
        viewModel: root.viewModel
    }
    ActionLedgerView {
        anchors.fill: parent
        model: section.model
    }
}
