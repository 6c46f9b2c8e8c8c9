import QtQuick
import Quorvel

// The projects screen with a view model of its own, made each time the section opens.
ProjectsView {
    id: root

    required property QtObject panelViewModel
    required property SpotlightViewState panelViewState

    model: ProjectsViewModel { viewModel: root.panelViewModel; viewState: root.panelViewState }

    // A turn sent from the composer while the screen shows finishes it first.
    Connections {
        target: root.panelViewState
        function onTurnWillSend() { root.model.finishBeforeTurn() }
    }
}
