import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Quorvel

// The settings window: sidebar of sections with the search field, a pane heading, and the scrolling
// column of the selected section's cards or of the search results. The controller
// (SettingsWindowController) makes, shows and hides it.
Window {
    id: window

    required property SettingsView model

    title: qsTr("Quorvel Settings")
    width: 1020
    height: 780
    minimumWidth: 840
    minimumHeight: 620
    color: Qt.rgba(8 / 255, 10 / 255, 15 / 255, 1)

    // Ctrl+F anywhere in the window focuses the search field.
    Shortcut {
        sequence: "Ctrl+F"
        context: Qt.WindowShortcut
        onActivated: window.model.focusSearchField()
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(8 / 255, 10 / 255, 15 / 255, 0.72)
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: Qt.rgba(115 / 255, 130 / 255, 168 / 255, 0.10) }
            GradientStop { position: 0.55; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(78 / 255, 91 / 255, 124 / 255, 0.07) }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SettingsSidebar {
            Layout.preferredWidth: 228
            Layout.fillHeight: true
            model: window.model
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Theme.hairline
        }
        SettingsPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: window.model
        }
    }

    // The confirmations and sheets are made when they show, not with the window.
    Loader {
        anchors.fill: parent
        active: window.model.memoryCard.showClearConfirm
        onLoaded: item.forceActiveFocus()
        sourceComponent: SettingsConfirmation {
            objectName: "clearMemoriesConfirm"
            title: qsTr("Clear all memories?")
            message: window.model.memoryCard.clearConfirmMessage
            confirmTitle: qsTr("Clear All")
            onConfirmed: window.model.memoryCard.confirmClearAll()
            onCancelled: window.model.memoryCard.showClearConfirm = false
        }
    }
    Loader {
        anchors.fill: parent
        active: window.model.yourStyle.showDisableConfirm
        onLoaded: item.forceActiveFocus()
        sourceComponent: SettingsConfirmation {
            title: qsTr("Turn off Your style?")
            message: qsTr("Everything Quorvel learned about how you like answers is deleted, along with the choices you made here.")
            confirmTitle: qsTr("Turn Off and Delete")
            onConfirmed: window.model.yourStyle.confirmDisable()
            onCancelled: window.model.yourStyle.showDisableConfirm = false
        }
    }
    Loader {
        anchors.fill: parent
        active: window.model.yourStyle.showResetConfirm
        onLoaded: item.forceActiveFocus()
        sourceComponent: SettingsConfirmation {
            title: qsTr("Reset what Quorvel learned?")
            message: qsTr("Quorvel forgets what it learned and starts again from your next conversations. Your choices on this card stay.")
            confirmTitle: qsTr("Reset")
            onConfirmed: window.model.yourStyle.confirmReset()
            onCancelled: window.model.yourStyle.showResetConfirm = false
        }
    }
    Loader {
        anchors.fill: parent
        z: 10
        // Made when first opened, then kept; the sheet is handed over once made, as it would change.
        active: false
        readonly property var sheet: window.model.memoryCard.importSheet
        onSheetChanged: if (sheet) active = true
        Component.onCompleted: if (sheet) active = true
        onLoaded: item.sheet = Qt.binding(() => window.model.memoryCard.importSheet)
        sourceComponent: SettingsMemoryImportSheet {
            objectName: "memoryImportSheet"
        }
    }
    Loader {
        anchors.fill: parent
        z: 10
        // Made when first opened, then kept; the sheet is handed over once made, as it would change.
        active: false
        readonly property var sheet: window.model.memoryCard.editSheet
        onSheetChanged: if (sheet) active = true
        Component.onCompleted: if (sheet) active = true
        onLoaded: item.sheet = Qt.binding(() => window.model.memoryCard.editSheet)
        sourceComponent: SettingsMemoryEditSheet {
            objectName: "memoryEditSheet"
        }
    }
    Loader {
        anchors.fill: parent
        active: window.model.showDeleteAllConfirm
        onLoaded: item.forceActiveFocus()
        sourceComponent: SettingsConfirmation {
            title: qsTr("Delete all local data?")
            message: qsTr("This permanently removes your conversations, projects, memories, and saved API keys from this computer, and signs you out. This cannot be undone.")
            confirmTitle: qsTr("Delete Everything")
            onConfirmed: window.model.deleteEverything()
            onCancelled: window.model.showDeleteAllConfirm = false
        }
    }
    Loader {
        anchors.fill: parent
        active: window.model.showDeleteAccountConfirm
        onLoaded: item.forceActiveFocus()
        sourceComponent: SettingsConfirmation {
            title: qsTr("Delete your Quorvel account?")
            message: qsTr("This closes your account for good: your profile and memories are deleted from Quorvel's servers, and everything on this computer is deleted too. This cannot be undone.")
            confirmTitle: qsTr("Delete Account")
            onConfirmed: window.model.deleteAccount()
            onCancelled: window.model.showDeleteAccountConfirm = false
        }
    }
}
