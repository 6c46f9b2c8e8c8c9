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
    sourceComponent: ClipboardHistoryView {
        fillsContainer: root.fillsContainer
        history: root.viewState.clipboardHistory
        inserter: root.viewState.fieldInserter
        opacity: 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
        Component.onCompleted: opacity = 1
        onPasted: (entryID) => root.viewState.pasteClipboardEntry(entryID)
        onDismissed: root.viewState.dismissClipboard()
    }
}
