import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Quorvel

// The open panel for attached and project files, in a dialog window of its own that the caller
// puts above the floating panel (the panel is too small to hold the dialog). Several files may be
// chosen, folders not. `session` is told the outcome once: accepted, cancelled, or window closed.
// It opens in `startFolder` (the home folder) and draws in the panel's dark colours. With
// `chooseFolder` it picks one folder instead; `multipleFiles` false allows one file only.
ApplicationWindow {
    id: root

    required property QtObject session
    property string message
    property var filters: []
    property string acceptText
    property url startFolder
    property bool chooseFolder: false
    property bool multipleFiles: true
    readonly property alias dialog: dialog

    // A folder chooser whose session can make folders offers "New Folder".
    readonly property bool canMakeFolders: root.chooseFolder && typeof root.session.makeFolder === "function"

    function openDialog() {
        if (root.chooseFolder)
            folderDialog.open()
        else
            dialog.open()
        Qt.callLater(root.darkenFolderBar)
        if (root.canMakeFolders)
            newFolderBar.open()
    }

    // Makes the typed folder inside the folder on show and opens it there.
    function makeFolder() {
        const made = root.session.makeFolder(folderDialog.currentFolder, newFolderName.text)
        if (made.error !== undefined) {
            newFolderError.text = made.error
            return
        }
        newFolderError.text = ""
        newFolderName.text = ""
        newFolderForm.visible = false
        // An open dialog shows the folder of its own drawn part, which its breadcrumb bar names.
        folderDialog.currentFolder = made.folder
        const bar = root.findFolderBar(root.contentItem.parent)
        if (bar && bar.dialog)
            bar.dialog.currentFolder = made.folder
    }

    // The dialog's folder bar draws on a rectangle of fixed white, whatever the palette: white
    // folder names on white. Give it the field colour of this window.
    function darkenFolderBar() {
        const bar = root.findFolderBar(root.contentItem.parent)
        if (bar && bar.background)
            bar.background.color = root.palette.base
    }
    function findFolderBar(item) {
        if (!item)
            return null
        if (String(item).startsWith("FolderBreadcrumbBar"))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = root.findFolderBar(item.children[i])
            if (found)
                return found
        }
        return null
    }

    width: 680
    height: 480
    minimumWidth: 480
    minimumHeight: 360
    title: message
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    color: Qt.rgba(0.13, 0.13, 0.15, 1)
    // The dialog's controls take their colours from here: light text on the dark frame, and a
    // selected row in a clear accent with white text.
    palette {
        window: Qt.rgba(0.13, 0.13, 0.15, 1)
        windowText: Qt.rgba(1, 1, 1, 0.92)
        base: Qt.rgba(0.10, 0.10, 0.12, 1)
        alternateBase: Qt.rgba(0.16, 0.16, 0.18, 1)
        text: Qt.rgba(1, 1, 1, 0.92)
        placeholderText: Qt.rgba(1, 1, 1, 0.45)
        button: Qt.rgba(0.22, 0.22, 0.25, 1)
        buttonText: Qt.rgba(1, 1, 1, 0.92)
        brightText: "white"
        light: Qt.rgba(0.30, 0.30, 0.34, 1)
        midlight: Qt.rgba(0.25, 0.25, 0.28, 1)
        mid: Qt.rgba(0.20, 0.20, 0.23, 1)
        dark: Qt.rgba(0.06, 0.06, 0.07, 1)
        shadow: "black"
        highlight: Qt.rgba(0.24, 0.44, 0.85, 1)
        highlightedText: "white"
        toolTipBase: Qt.rgba(0.18, 0.18, 0.20, 1)
        toolTipText: Qt.rgba(1, 1, 1, 0.92)
        link: Qt.rgba(0.45, 0.65, 1, 1)
        disabled.windowText: Qt.rgba(1, 1, 1, 0.36)
        disabled.text: Qt.rgba(1, 1, 1, 0.36)
        disabled.buttonText: Qt.rgba(1, 1, 1, 0.36)
    }
    onClosing: root.session.finish(false, root.chooseFolder ? folderDialog : dialog)

    FileDialog {
        id: dialog
        objectName: "filePickerDialog"
        title: root.message
        fileMode: root.multipleFiles ? FileDialog.OpenFiles : FileDialog.OpenFile
        nameFilters: root.filters
        acceptLabel: root.acceptText
        currentFolder: root.startFolder
        // Drawn inside this window: the same dialog on every desktop.
        options: FileDialog.DontUseNativeDialog
        onAccepted: root.session.finish(true, dialog)
        onRejected: root.session.finish(false, dialog)
    }
    FolderDialog {
        id: folderDialog
        objectName: "folderPickerDialog"
        title: root.message
        acceptLabel: root.acceptText
        currentFolder: root.startFolder
        options: FolderDialog.DontUseNativeDialog
        onAccepted: root.session.finish(true, folderDialog)
        onRejected: root.session.finish(false, folderDialog)
    }

    // "New Folder", over the chooser's lower left corner, beside its own buttons: the dialog drawn
    // by Qt has no such button. A name field opens above it.
    Popup {
        id: newFolderBar
        objectName: "newFolderBar"
        x: 12
        y: root.height - height - 10
        z: 1000
        padding: 0
        modal: false
        focus: newFolderForm.visible
        closePolicy: Popup.NoAutoClose
        background: null
        visible: false
        Column {
            spacing: 6
            Rectangle {
                id: newFolderForm
                objectName: "newFolderForm"
                visible: false
                width: 300
                height: formColumn.implicitHeight + 16
                radius: 6
                color: root.palette.alternateBase
                border.color: root.palette.light
                Column {
                    id: formColumn
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 6
                    Row {
                        spacing: 6
                        TextField {
                            id: newFolderName
                            objectName: "newFolderName"
                            width: formColumn.width - createButton.width - 6
                            placeholderText: "Name of the new folder"
                            Accessible.name: "Name of the new folder"
                            onAccepted: root.makeFolder()
                            Keys.onEscapePressed: newFolderForm.visible = false
                        }
                        Button {
                            id: createButton
                            objectName: "createFolderButton"
                            text: "Create"
                            onClicked: root.makeFolder()
                        }
                    }
                    Text {
                        id: newFolderError
                        objectName: "newFolderError"
                        visible: text.length > 0
                        width: formColumn.width
                        wrapMode: Text.Wrap
                        color: Qt.rgba(1, 0.55, 0.5, 1)
                        font.pixelSize: 12
                    }
                }
            }
            Button {
                objectName: "newFolderButton"
                text: "New Folder"
                onClicked: {
                    newFolderForm.visible = !newFolderForm.visible
                    newFolderError.text = ""
                    if (newFolderForm.visible)
                        newFolderName.forceActiveFocus()
                }
            }
        }
    }
}
