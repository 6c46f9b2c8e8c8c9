import QtQuick
import Quorvel

// The action list as one of the panel's sections, made fresh each time it opens and faded in.
Loader {
    id: root

    // The panel's SpotlightViewModel.
    property QtObject viewModel

    visible: active
    sourceComponent: Item {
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
}
