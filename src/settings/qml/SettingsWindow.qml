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

    SettingsConfirmation {
        objectName: "clearMemoriesConfirm"
        anchors.fill: parent
        visible: window.model.memoryCard.showClearConfirm
        title: qsTr("Clear all memories?")
        message: window.model.memoryCard.clearConfirmMessage
        confirmTitle: qsTr("Clear All")
        onConfirmed: window.model.memoryCard.confirmClearAll()
        onCancelled: window.model.memoryCard.showClearConfirm = false
    }
    SettingsConfirmation {
        anchors.fill: parent
        visible: window.model.yourStyle.showDisableConfirm
        title: qsTr("Turn off Your style?")
        message: qsTr("Everything Quorvel learned about how you like answers is deleted, along with the choices you made here.")
        confirmTitle: qsTr("Turn Off and Delete")
        onConfirmed: window.model.yourStyle.confirmDisable()
        onCancelled: window.model.yourStyle.showDisableConfirm = false
    }
    SettingsConfirmation {
        anchors.fill: parent
        visible: window.model.yourStyle.showResetConfirm
        title: qsTr("Reset what Quorvel learned?")
        message: qsTr("Quorvel forgets what it learned and starts again from your next conversations. Your choices on this card stay.")
        confirmTitle: qsTr("Reset")
        onConfirmed: window.model.yourStyle.confirmReset()
        onCancelled: window.model.yourStyle.showResetConfirm = false
    }
    SettingsMemoryImportSheet {
        objectName: "memoryImportSheet"
        anchors.fill: parent
        sheet: window.model.memoryCard.importSheet
    }
    SettingsMemoryEditSheet {
        objectName: "memoryEditSheet"
        anchors.fill: parent
        sheet: window.model.memoryCard.editSheet
    }
    SettingsConfirmation {
        anchors.fill: parent
        visible: window.model.showDeleteAllConfirm
        title: qsTr("Delete all local data?")
        message: qsTr("This permanently removes your conversations, projects, memories, and saved API keys from this computer, and signs you out. This cannot be undone.")
        confirmTitle: qsTr("Delete Everything")
        onConfirmed: window.model.deleteEverything()
        onCancelled: window.model.showDeleteAllConfirm = false
    }
    SettingsConfirmation {
        anchors.fill: parent
        visible: window.model.showDeleteAccountConfirm
        title: qsTr("Delete your Quorvel account?")
        message: qsTr("This closes your account for good: your profile and memories are deleted from Quorvel's servers, and everything on this computer is deleted too. This cannot be undone.")
        confirmTitle: qsTr("Delete Account")
        onConfirmed: window.model.deleteAccount()
        onCancelled: window.model.showDeleteAccountConfirm = false
    }
}
