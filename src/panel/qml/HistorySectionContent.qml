import QtQuick
import Quorvel

// The history section's screen: the list comes from the view state, and a pick or the close
// button goes back to it.
HistoryView {
    id: history

    // The root view's SpotlightViewState.
    required property QtObject viewState
    required property int fadeDuration

    model: viewState.makeHistoryModel(history)
    shortcutHandler: (key, modifiers) => viewState.handleKey(key, modifiers)
    onSelected: (sessionID) => viewState.openHistorySession(history.model, sessionID)
    onDismissed: viewState.dismissHistory()
    NumberAnimation on opacity { from: 0; to: 1; duration: history.fadeDuration; easing.type: Easing.OutQuad }
}
