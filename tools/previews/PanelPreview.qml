import QtQuick
import Quorvel

// The panel's root content as the panel window shows it, drawn as if on screen.
Item {
    id: root

    required property QtObject viewModel

    SpotlightView {
        anchors.fill: parent
        viewModel: root.viewModel
        showsWithoutPanel: true
    }
}
