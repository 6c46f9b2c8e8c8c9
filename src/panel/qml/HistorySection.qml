import QtQuick
import Quorvel

// The conversation history as one of the panel's sections, made fresh each time it opens: the
// list comes from the view state, and a pick or the close button goes back to it.
Loader {
    id: root

    // The root view's SpotlightViewState.
    property QtObject viewState
    // The compact column gives the screen its height; the chat body lets it fill the space.
    property bool fillsContainer: false
    property int fadeDuration: 200

    visible: active
    // By its address: the history's screens are compiled when it first opens, not with the panel.
    Component.onCompleted: setSource("HistorySectionContent.qml", {
        viewState: Qt.binding(() => root.viewState),
        fillsContainer: Qt.binding(() => root.fillsContainer),
        fadeDuration: Qt.binding(() => root.fadeDuration)
    })
}
