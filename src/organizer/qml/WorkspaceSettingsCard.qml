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

    WorkspaceEditorSheet {
        objectName: "workspaceEditor"
        model: root.model
    }
}
