import QtQuick
import Quorvel

// The memory change card over the panel's card, while a change waits for the user.
Rectangle {
    id: root

    required property QtObject viewModel
    required property SpotlightViewState viewState

    radius: 26
    color: Qt.rgba(18 / 255, 20 / 255, 28 / 255, 0.96)

    MemoryChangeSheet {
        anchors.fill: parent
        change: root.viewModel.reviewFlows.memoryChangeCard
        onConfirmRequested: root.viewState.confirmMemoryChange()
        onCancelRequested: root.viewState.cancelMemoryChange()
        Component.onCompleted: forceActiveFocus()
    }
}
