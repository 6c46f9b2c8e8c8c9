import QtQuick
import QtQuick.Layouts
import Quorvel

// The confirmation of a folder removal: what the folder holds, where it goes, and two answers.
// The removal runs in the cards; this only reports Delete and Cancel.
Item {
    id: root

    required property VaultCards cards
    readonly property var card: cards.folderDeleteCard
    readonly property string stage: card.stage !== undefined ? card.stage : ""

    implicitHeight: Math.max(300, column.implicitHeight)
    focus: true
    Keys.onEscapePressed: root.cards.cancelFolderDelete()

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        ApprovalCardHeader {
            Layout.fillWidth: true
            markName: "books.vertical.fill"
            title: root.card.title || ""
            subtitle: "Obsidian"
            closeLabel: "Close review"
            closeDisabled: root.stage === "deleting"
            onClose: root.cards.cancelFolderDelete()
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(1, 1, 1, 0.085)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 10
            Text {
                objectName: "folderDeleteFolder"
                Layout.fillWidth: true
                text: (root.card.folder || "") + " in " + (root.card.vaultName || "")
                elide: Text.ElideMiddle
                font.family: "monospace"
                font.pointSize: Theme.textSize(12.5)
                color: Theme.textPrimary
            }
            Text {
                font.family: Theme.fontFamily
                text: root.card.noteCount || ""
                font.pointSize: Theme.textSize(11.5)
                color: Theme.textSecondary
            }
            Repeater {
                model: (root.card.notes || []).slice(0, 8)
                delegate: Text {
                    required property string modelData
                    Layout.fillWidth: true
                    text: "· " + modelData
                    elide: Text.ElideMiddle
                    font.pointSize: Theme.textSize(10.5)
                    color: Theme.textSecondary
                }
            }
            Text {
                font.family: Theme.fontFamily
                text: root.card.routeText || ""
                font.pointSize: Theme.textSize(10.5)
                color: Theme.textSecondary
            }
            Text {
                font.family: Theme.fontFamily
                visible: (root.card.overrides || "") !== ""
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: root.card.overrides || ""
                font.pointSize: Theme.textSize(10.5)
                color: Qt.rgba(1, 0.7, 0.4, 0.9)
            }
            Text {
                font.family: Theme.fontFamily
                objectName: "folderDeleteMessage"
                visible: root.stage === "failed"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: root.card.message || ""
                font.pointSize: Theme.textSize(12)
                color: Theme.textSecondary
            }
            Item { Layout.fillHeight: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Item { Layout.fillWidth: true }
                ApprovalButton {
                    text: "Keep It"
                    role: "secondary"
                    enabled: root.stage !== "deleting"
                    onClicked: root.cards.cancelFolderDelete()
                }
                ApprovalButton {
                    objectName: "folderDeleteConfirm"
                    text: root.stage === "failed" ? "Try Again" : "Move to Trash"
                    role: "destructive"
                    enabled: root.stage !== "deleting"
                    onClicked: root.cards.confirmFolderDelete()
                }
            }
        }
    }
}
