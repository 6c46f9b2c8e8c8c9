import QtQuick
import Quorvel

// The memory change card over the panel's card, while a change waits for the user.
PanelCardCover {
    id: root

    required property QtObject viewModel
    required property SpotlightViewState viewState

    MemoryChangeSheet {
        anchors.fill: parent
        change: root.viewModel.reviewFlows.memoryChangeCard
        onConfirmRequested: root.viewState.confirmMemoryChange()
        onCancelRequested: root.viewState.cancelMemoryChange()
        Component.onCompleted: forceActiveFocus()
    }
}
