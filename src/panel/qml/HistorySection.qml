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
    sourceComponent: HistoryView {
        id: history
        fillsContainer: root.fillsContainer
        model: root.viewState.makeHistoryModel(history)
        shortcutHandler: (key, modifiers) => root.viewState.handleKey(key, modifiers)
        onSelected: (sessionID) => root.viewState.openHistorySession(history.model, sessionID)
        onDismissed: root.viewState.dismissHistory()
        NumberAnimation on opacity { from: 0; to: 1; duration: root.fadeDuration; easing.type: Easing.OutQuad }
    }
}
