import QtQuick
import Quorvel

// The action list as one of the panel's sections, made fresh each time it opens and faded in.
Loader {
    id: root

    // The panel's SpotlightViewModel.
    property QtObject viewModel

    visible: active
    // By its address: the action list's screens are compiled when it first opens, not with the panel.
    Component.onCompleted: setSource("ActionsSectionContent.qml", { viewModel: Qt.binding(() => root.viewModel) })
}
