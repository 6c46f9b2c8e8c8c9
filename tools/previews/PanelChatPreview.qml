import QtQuick
import Quorvel

// The conversation layout of the panel with a few turns and the follow-up composer.
Item {
    id: root

    required property QtObject viewModel

    SpotlightViewState {
        id: viewState
        viewModel: root.viewModel
    }
    ComposerControlsState {
        id: controls
        viewState: viewState
    }

    SpotlightLiquidGlassSurface {
        anchors.fill: parent
        anchors.margins: 48
        focused: true
        ChatModeBody {
            anchors.fill: parent
            viewState: viewState
            controls: controls
            labelSpace: root
        }
    }
}
