import QtQuick
import Quorvel

// The composer's controls: the panel's root content as the query leaves it (`opens` empty), or
// the conversation layout with one floating editor open: "expanded" (the expanded composer) or
// "promptEditor" (edit and resend).
Item {
    id: root

    required property QtObject viewModel
    property string opens: ""

    Loader {
        anchors.fill: parent
        sourceComponent: root.opens === "" ? compact : conversation
    }

    Component {
        id: compact
        SpotlightView {
            viewModel: root.viewModel
            showsWithoutPanel: true
        }
    }

    Component {
        id: conversation
        Item {
            id: chat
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
                    labelSpace: chat
                }
                FloatingEditorCards {
                    anchors.fill: parent
                    controls: controls
                    viewState: viewState
                }
            }
            Component.onCompleted: {
                if (root.opens === "expanded")
                    controls.expand()
                else if (root.opens === "promptEditor")
                    controls.startPromptTitleEdit()
            }
        }
    }
}
