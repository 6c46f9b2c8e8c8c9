import QtQuick
import Quorvel

// The projects screen with a view model of its own, made each time the section opens.
ProjectsView {
    id: root

    required property QtObject panelViewModel
    required property SpotlightViewState panelViewState

    model: ProjectsViewModel { viewModel: root.panelViewModel; viewState: root.panelViewState }
}
