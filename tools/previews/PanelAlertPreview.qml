import QtQuick
import Quorvel

// The panel with the alert of a failed insertion over the bar; `inserter` holds the notice.
Item {
    id: root

    required property QtObject viewModel
    required property QtObject inserter

    SpotlightView {
        id: panel
        anchors.fill: parent
        viewModel: root.viewModel
        showsWithoutPanel: true
    }

    Binding {
        target: panel.viewState
        property: "fieldInserter"
        value: root.inserter
    }
}
