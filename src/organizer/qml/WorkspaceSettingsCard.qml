import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The filing workspaces under the vault card: one row per workspace with "Edit…", "Add
// Workspace…" and the editor sheet. Every change goes through the workspace store.
GlassCard {
    id: root

    property WorkspaceCardModel model

    component Help: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Qt.rgba(1, 1, 1, 0.55)
        wrapMode: Text.Wrap
    }

    icon: "square.grid.2x2.fill"
    title: "Workspaces"
    subtitle: root.model.subtitle
    Component.onCompleted: root.model.start()

    Help {
        objectName: "noVaultText"
        visible: !root.model.vaultConnected
        text: "Connect an Obsidian vault in the card above and Quorvel can sort what it learns into workspaces — Work, Personal, Job Search — instead of one folder."
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.model.vaultConnected
        spacing: 10

        GlassRow {
            Layout.fillWidth: true
            title: "Organize notes into workspaces"
            description: "Quorvel decides which workspace and category something belongs to, writes a real note, and explains why. Off means everything behaves exactly as it did before — takeaways go to your single destination and nothing new appears in your vault."
            GlassSwitch {
                objectName: "organizerSwitch"
                checked: root.model.organizerEnabled
                Accessible.name: "Organize notes into workspaces"
                onToggled: root.model.organizerEnabled = checked
            }
        }
        GlassInnerDivider { Layout.fillWidth: true }
        GlassRow {
            objectName: "inboxRow"
            Layout.fillWidth: true
            title: "Inbox"
            description: root.model.inboxSummary
            GlassSecondaryButton {
                objectName: "inboxButton"
                text: root.model.inboxButtonText
                onClicked: root.model.openInbox()
            }
        }
        GlassInnerDivider { Layout.fillWidth: true }

        Repeater {
            objectName: "workspaceRows"
            model: root.model.rows
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                GlassRow {
                    Layout.fillWidth: true
                    title: modelData.name
                    description: modelData.summary
                    GlassSecondaryButton {
                        text: "Edit…"
                        onClicked: root.model.edit(modelData.id)
                    }
                }
                GlassInnerDivider { Layout.fillWidth: true }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            GlassSecondaryButton {
                objectName: "addWorkspaceButton"
                text: "Add Workspace…"
                onClicked: root.model.addWorkspace()
            }
            Item { Layout.fillWidth: true }
        }
        Help {
            text: "A workspace is a folder in your vault plus the rules for what lands there. Notes are filed by category — Projects, People, Decisions — and anything Quorvel isn't sure about waits in the inbox instead of being written."
        }
    }

    Popup {
        id: inboxSheet
        objectName: "inboxSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        padding: 0
        modal: true
        visible: root.model.showingInbox
        closePolicy: Popup.CloseOnEscape
        onClosed: root.model.closeInbox()
        background: Rectangle { color: Qt.rgba(0.1, 0.11, 0.14, 0.98); radius: 12; border.color: Theme.rim }
        contentItem: Loader {
            active: inboxSheet.visible
            sourceComponent: OrganizerInboxView {
                model: OrganizerInboxModel {}
                onCloseRequested: root.model.closeInbox()
            }
        }
    }

    WorkspaceEditorSheet {
        objectName: "workspaceEditor"
        model: root.model
    }
}
