import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The vault card: connect a vault, the recall and takeaway switches, the instructions note,
// where saved notes go, the vault folder and its index. The rules live in VaultSettingsCard.
GlassCard {
    id: root

    property string alertTitle: ""
    property string alertText: ""
    property url pendingFolder
    /// The Notion pages shared with the integration ("id", "title"), for "New Page in Notion".
    property var notionPages: []

    VaultSettingsCard { id: vault }

    component Caption: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Qt.rgba(1, 1, 1, 0.55)
        wrapMode: Text.Wrap
    }

    icon: "books.vertical.fill"
    title: "Obsidian"
    subtitle: vault.subtitle
    accessory: AssistantActivityLabel {
        visible: vault.indexing
        activity: "usingTool"
        toolStatus: "Indexing notes…"
        size: 11
    }

    // The open panels come up dark in a window of their own (VaultSettingsCard.browse); what
    // they pick comes back here.
    Connections {
        target: vault
        function onPicked(purpose, url) {
            let refused = ""
            if (purpose === "vault") {
                if (vault.looksLikeVault(url)) {
                    vault.connectVault(url)
                } else {
                    root.pendingFolder = url
                    notVaultDialog.open()
                }
                return
            }
            if (purpose === "instructions")
                refused = vault.chooseInstructionsNote(url)
            else
                refused = vault.choosePickedDestination(url, purpose === "folderDestination")
            if (refused !== "") {
                root.alertText = refused
                outsideDialog.open()
            }
        }
    }
    GlassAlert {
        id: notVaultDialog
        objectName: "notVaultAlert"
        title: "That folder doesn't look like an Obsidian vault."
        informativeText: "There's no .obsidian folder inside " + decodeURIComponent(String(root.pendingFolder).split("/").pop())
                         + ". You can still connect it — Quorvel will index any Markdown it finds."
        showsCancel: true
        onAccepted: vault.connectVault(root.pendingFolder)
    }
    GlassAlert {
        id: outsideDialog
        objectName: "outsideVaultAlert"
        title: "That's outside your vault."
        informativeText: root.alertText
    }

    // No vault yet.
    ColumnLayout {
        Layout.fillWidth: true
        visible: !vault.connected
        spacing: 4
        Caption {
            text: "Connect your Obsidian vault and Quorvel can answer from your own notes — decisions, project context, and anything else you've written down."
        }
        Caption {
            visible: vault.statusMessage !== ""
            text: vault.statusMessage
        }
        GlassSecondaryButton {
            objectName: "vaultChooseFolder"
            Layout.topMargin: 4
            text: "Choose Vault Folder…"
            onClicked: vault.browse("vault")
        }
    }

    // A vault connected.
    ColumnLayout {
        Layout.fillWidth: true
        visible: vault.connected
        spacing: 0
        GlassRow {
            Layout.fillWidth: true
            title: "Recall notes automatically"
            description: "Searches your vault on every question and attaches the most relevant notes. Turn off to use /recall only."
            GlassSwitch {
                checked: vault.recallEnabled
                onToggled: vault.recallEnabled = checked
                Accessible.name: "Recall notes automatically"
            }
        }
        GlassInnerDivider { Layout.fillWidth: true }
        GlassRow {
            objectName: "vaultInstructionsRow"
            Layout.fillWidth: true
            title: "Vault instructions"
            description: vault.instructionsDetail
            RowLayout {
                spacing: 8
                GlassSecondaryButton {
                    text: vault.routerNotePath === "" ? "Choose Note…" : "Change…"
                    onClicked: vault.browse("instructions")
                }
                GlassSecondaryButton {
                    visible: vault.routerNotePath !== ""
                    text: "Clear"
                    onClicked: vault.clearInstructionsNote()
                }
            }
        }
        GlassInnerDivider { Layout.fillWidth: true }
        GlassRow {
            Layout.fillWidth: true
            title: "Save notes to"
            description: vault.destinationDetail
            GlassSecondaryButton {
                objectName: "vaultDestinationMenu"
                text: vault.destinationLabel
                onClicked: destinationMenu.popup()
                Menu {
                    id: destinationMenu
                    Repeater {
                        model: vault.destinationItems
                        delegate: MenuItem {
                            required property var modelData
                            text: (modelData.checked ? "✓ " : "") + modelData.title
                            onTriggered: vault.selectDestination(modelData.storage)
                        }
                    }
                    Menu {
                        id: notionPagesMenu
                        title: "New Page in Notion"
                        enabled: vault.notionConnected
                        // With no pages, one disabled row says so: a hidden row of its own kept its place at the
                        // top once the pages came, a blank first row.
                        Repeater {
                            model: root.notionPages.length > 0 ? root.notionPages
                                : [{ id: "", title: "No shared pages found — share one from Notion first", placeholder: true }]
                            delegate: MenuItem {
                                required property var modelData
                                text: modelData.title
                                enabled: !modelData.placeholder
                                onTriggered: vault.selectDestination("notion:" + modelData.id + "|" + modelData.title)
                            }
                        }
                    }
                    MenuSeparator {}
                    MenuItem {
                        text: "Append to a Note…"
                        onTriggered: vault.browse("noteDestination")
                    }
                    MenuItem {
                        text: "New Note in a Folder…"
                        onTriggered: vault.browse("folderDestination")
                    }
                }
            }
        }
        GlassInnerDivider { Layout.fillWidth: true }
        GlassRow {
            Layout.fillWidth: true
            title: "Save takeaways"
            description: "When a conversation reaches a decision, save it the same way /note does. Off by default — /note always works."
            GlassSwitch {
                checked: vault.autoSaveTakeaways
                onToggled: vault.autoSaveTakeaways = checked
                Accessible.name: "Save takeaways"
            }
        }
        GlassInnerDivider { Layout.fillWidth: true }
        GlassRow {
            Layout.fillWidth: true
            title: "Vault"
            description: vault.vaultPath
            RowLayout {
                spacing: 8
                GlassSecondaryButton {
                    text: "Change…"
                    onClicked: vault.browse("vault")
                }
                GlassSecondaryButton {
                    objectName: "vaultDisconnect"
                    text: "Disconnect"
                    onClicked: vault.disconnectVault()
                }
            }
        }
        GlassInnerDivider { Layout.fillWidth: true }
        GlassRow {
            objectName: "vaultIndexRow"
            Layout.fillWidth: true
            title: "Index"
            description: vault.indexStatus
            GlassSecondaryButton {
                text: vault.indexing ? "Indexing…" : "Rebuild"
                enabled: !vault.indexing
                onClicked: vault.rebuildIndex()
            }
        }
        Caption {
            visible: vault.statusMessage !== ""
            Layout.topMargin: 8
            text: vault.statusMessage
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Qt.rgba(1, 1, 1, 0.36)
            text: "Quorvel reads your notes to answer questions, and writes only by appending to a note or creating a new one — it never edits notes you wrote. Save with /note, or ask with /recall."
        }
    }
}
