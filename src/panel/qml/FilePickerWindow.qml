import QtQuick
import QtQuick.Dialogs
import Quorvel

// The open panel for attached and project files, in a dialog window of its own that the caller
// puts above the floating panel (the panel is too small to hold the dialog). Several files may be
// chosen, folders not. `session` is told the outcome once: accepted, cancelled, or window closed.
Window {
    id: root

    required property QtObject session
    property string message
    property var filters: []
    property string acceptText
    readonly property alias dialog: dialog

    function openDialog() {
        dialog.open()
    }

    width: 680
    height: 480
    minimumWidth: 480
    minimumHeight: 360
    title: message
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    color: Qt.rgba(0.13, 0.13, 0.15, 1)
    onClosing: root.session.finish(false, dialog)

    FileDialog {
        id: dialog
        objectName: "filePickerDialog"
        title: root.message
        fileMode: FileDialog.OpenFiles
        nameFilters: root.filters
        acceptLabel: root.acceptText
        // Drawn inside this window: the same dialog on every desktop.
        options: FileDialog.DontUseNativeDialog
        onAccepted: root.session.finish(true, dialog)
        onRejected: root.session.finish(false, dialog)
    }
}
