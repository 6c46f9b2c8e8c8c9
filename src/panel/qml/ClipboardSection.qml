import QtQuick
import Quorvel

// The clipboard history as one of the panel's sections, made fresh each time it opens: it lists
// the view state's history, and a paste or the close button goes back to it.
Loader {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    // The compact column gives the screen its height; the chat body lets it fill the space.
    property bool fillsContainer: false

    visible: active
    // By its address: the clipboard's screens are compiled when it first opens, not with the panel.
    Component.onCompleted: setSource("ClipboardSectionContent.qml", {
        viewState: Qt.binding(() => root.viewState),
        fillsContainer: Qt.binding(() => root.fillsContainer)
    })
}
