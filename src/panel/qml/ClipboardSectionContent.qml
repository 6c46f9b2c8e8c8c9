import QtQuick
import Quorvel

// The clipboard section's screen: it lists the view state's history, and a paste or the close
// button goes back to it.
ClipboardHistoryView {
    id: clipboard

    // The root view's SpotlightViewState.
    required property QtObject viewState

    history: viewState.clipboardHistory
    inserter: viewState.fieldInserter
    opacity: 0
    Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    Component.onCompleted: opacity = 1
    onPasted: (entryID) => viewState.pasteClipboardEntry(entryID)
    onDismissed: viewState.dismissClipboard()
}
