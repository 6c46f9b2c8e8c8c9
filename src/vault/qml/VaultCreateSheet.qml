import QtQuick
import QtQuick.Layouts
import Quorvel

// The review of a proposed vault: where it goes, the folders it gets, and whether it becomes the
// connected vault. Create, Choose… and Don't go to the cards, which plan and create.
Item {
    id: root

    required property VaultCards cards
    readonly property var card: cards.vaultCreateCard
    readonly property string stage: card.stage !== undefined ? card.stage : ""

    implicitHeight: Math.max(300, column.implicitHeight)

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
            closeDisabled: root.stage === "creating"
            onClose: root.cards.cancelVaultCreate()
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.rgba(1, 1, 1, 0.085)
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 12
            spacing: 12
            ApprovalLabel { caption: root.stage === "creating" ? "Setting up " + (root.card.name || "") : "CREATES" }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "vaultCreatePath"
                    Layout.fillWidth: true
                    text: root.card.displayPath || ""
                    elide: Text.ElideMiddle
                    font.family: "monospace"
                    font.pointSize: Theme.textSize(12.5)
                    color: Theme.textPrimary
                }
                ApprovalButton {
                    visible: root.stage === "confirm"
                    text: "Choose…"
                    role: "secondary"
                    compact: true
                    onClicked: root.cards.browseVaultLocation()
                }
            }
            Text {
                font.family: Theme.fontFamily
                visible: root.stage === "confirm"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: root.card.placeCaption || ""
                font.pointSize: Theme.textSize(10.5)
                color: Theme.textSecondary
            }
            ApprovalLabel {
                visible: root.stage !== "failed"
                caption: root.card.foldersTitle || ""
            }
            Text {
                font.family: Theme.fontFamily
                visible: root.stage !== "failed"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: root.card.folders || ""
                font.pointSize: Theme.textSize(11.5)
                color: Theme.textPrimary
            }
            Text {
                font.family: Theme.fontFamily
                visible: root.stage === "confirm"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "Empty folders, plus the .obsidian config that makes it a real vault. No notes are written."
                font.pointSize: Theme.textSize(10.5)
                color: Theme.textSecondary
            }
            Text {
                font.family: Theme.fontFamily
                visible: root.stage === "confirm" && root.card.becomesConnected === true
                text: "You have no vault connected, so this becomes it."
                font.pointSize: Theme.textSize(11.5)
                color: Theme.textPrimary
            }
            Text {
                font.family: Theme.fontFamily
                objectName: "vaultCreateMessage"
                visible: root.stage === "failed"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "The vault wasn't created. " + (root.card.message || "")
                font.pointSize: Theme.textSize(12)
                color: Theme.textSecondary
            }
            Item { Layout.fillHeight: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    font.family: Theme.fontFamily
                    visible: root.stage === "confirm"
                    text: "Nothing is read or moved."
                    font.pointSize: Theme.textSize(10.5)
                    color: Theme.textSecondary
                }
                Item { Layout.fillWidth: true }
                ApprovalButton {
                    visible: root.stage === "failed"
                    text: "Choose Somewhere Else"
                    role: "secondary"
                    onClicked: root.cards.browseVaultLocation()
                }
                ApprovalButton {
                    text: "Don't"
                    role: "secondary"
                    enabled: root.stage !== "creating"
                    onClicked: root.cards.cancelVaultCreate()
                }
                ApprovalButton {
                    objectName: "vaultCreateConfirm"
                    text: root.stage === "failed" ? "Try Again" : "Create Vault"
                    enabled: root.stage !== "creating"
                    onClicked: root.cards.createVault()
                }
            }
        }
    }
}
