import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Quorvel

// The sheet that edits one workspace's copy: where it lives, how it files, privacy and rules.
// Nothing reaches the store before Save; Delete and Cancel only report to the card.
Popup {
    id: root

    property WorkspaceCardModel model
    readonly property var editor: model ? model.editor : ({})

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 520
    height: 620
    modal: true
    visible: model !== null && model.editorOpen
    closePolicy: Popup.CloseOnEscape
    onClosed: if (model && model.editorOpen) model.cancel()
    background: Rectangle { color: Qt.rgba(0.1, 0.11, 0.14, 0.98); radius: 12; border.color: Theme.rim }

    component Header: Text {
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        color: Theme.textSecondary
        Layout.topMargin: 8
    }
    component Help: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }
    // Wide enough for the longest label, "Never capture from domains".
    component Label150: Text {
        Layout.preferredWidth: 180
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(12)
        color: Theme.textPrimary
    }
    // The kit's field: the desktop style's white box would hide the light text.
    component Field: GlassField {
        Layout.fillWidth: true
        implicitHeight: 30
        leftPadding: 10
        rightPadding: 10
        font.pointSize: Theme.textSize(12)
    }

    FolderDialog {
        id: vaultDialog
        title: "Choose the vault folder for this workspace."
        acceptLabel: "Choose"
        onAccepted: root.model.setEditorField("vaultPath", decodeURIComponent(String(selectedFolder).replace(/^file:\/\//, "")))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Text {
            objectName: "editorTitle"
            text: root.editor.title || "Workspace"
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(15)
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn

            ColumnLayout {
                // Clear of the scroll bar, which stays drawn over the right edge.
                width: parent.width - 16
                spacing: 8

                Header { text: "Where it lives" }
                RowLayout {
                    Label150 { text: "Name" }
                    Field {
                        objectName: "nameField"
                        placeholderText: "Work"
                        text: root.editor.name || ""
                        onTextEdited: root.model.setEditorField("name", text)
                    }
                }
                RowLayout {
                    Label150 { text: "Folder" }
                    Field {
                        placeholderText: "Work"
                        text: root.editor.folder || ""
                        onTextEdited: root.model.setEditorField("folder", text)
                    }
                }
                RowLayout {
                    Label150 { text: "Vault" }
                    Field {
                        placeholderText: "The connected vault"
                        text: root.editor.vaultPath || ""
                        onTextEdited: root.model.setEditorField("vaultPath", text)
                    }
                    GlassSecondaryButton { text: "Choose…"; onClicked: vaultDialog.open() }
                }
                Help { text: "Leave the vault blank unless this workspace lives in a different Obsidian vault entirely." }
                GlassCheckBox {
                    text: "Make this the default workspace"
                    checked: root.editor.isDefault === true
                    onToggled: root.model.setEditorField("isDefault", checked)
                }
                Help { text: "Anything Quorvel can't route lands in the default. Exactly one workspace has it." }

                Header { text: "How it files" }
                GlassCheckBox {
                    text: "Sort into category folders"
                    checked: root.editor.foldersByCategory === true
                    onToggled: root.model.setEditorField("foldersByCategory", checked)
                }
                Help { text: root.editor.filingHelp || "" }
                GlassCheckBox {
                    text: "Add to an existing note when the subject already has one"
                    checked: root.editor.merge === true
                    onToggled: root.model.setEditorField("merge", checked)
                }
                Help { text: "Keeps one note per person, project, or company instead of a second one each time they come up." }
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: "File automatically above"; color: Theme.textPrimary; font.family: Theme.fontFamily }
                    Item { Layout.fillWidth: true }
                    Text { text: root.editor.thresholdText || ""; color: Theme.textPrimary; font.family: Theme.monoFontFamily }
                }
                GlassSlider {
                    Layout.fillWidth: true
                    from: 0.3
                    to: 0.95
                    value: root.editor.threshold || 0.72
                    onMoved: root.model.setEditorField("threshold", value)
                }
                Help { text: "Below this, a note waits in the inbox instead. Higher means Quorvel asks more often." }

                Header { text: "Privacy" }
                GlassCheckBox {
                    text: "Allow a hosted model to process this workspace"
                    checked: root.editor.allowsRemote === true
                    onToggled: root.model.setEditorField("allowsRemote", checked)
                }
                Help { text: "Quorvel always prefers the on-device model. Turn this off and a workspace with no local model available holds items for review instead of sending them anywhere." }
                GlassCheckBox {
                    text: "Ask before writing anything that held a credential"
                    checked: root.editor.requireApproval === true
                    onToggled: root.model.setEditorField("requireApproval", checked)
                }
                RowLayout {
                    Label150 { text: "Never capture from" }
                    Field {
                        placeholderText: "1Password, Messages"
                        text: root.editor.blockedApps || ""
                        onTextEdited: root.model.setEditorField("blockedApps", text)
                    }
                }
                RowLayout {
                    Label150 { text: "Never capture from domains" }
                    Field {
                        placeholderText: "bank.com"
                        text: root.editor.blockedDomains || ""
                        onTextEdited: root.model.setEditorField("blockedDomains", text)
                    }
                }
                Help { text: "Comma-separated. A blocked domain covers its subdomains." }
                RowLayout {
                    Label150 { text: "Only accept from apps" }
                    Field {
                        placeholderText: "Any app"
                        text: root.editor.allowedApps || ""
                        onTextEdited: root.model.setEditorField("allowedApps", text)
                    }
                }
                Help { text: "Leave blank to accept from anywhere." }

                Header { text: "Rules" }
                Repeater {
                    model: root.editor.rules || []
                    // The rule's own index, named: a drop-down's `activated` hands its choice's
                    // index as `index`, which would pick another rule.
                    delegate: ColumnLayout {
                        id: rule
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        RowLayout {
                            GlassComboBox {
                                Layout.preferredWidth: 120
                                textRole: "label"
                                valueRole: "value"
                                model: [ { label: "Text", value: "text" }, { label: "App", value: "app" },
                                    { label: "Domain", value: "domain" }, { label: "Category", value: "category" },
                                    { label: "Tag", value: "tag" }, { label: "Linked memory", value: "memoryKey" } ]
                                Component.onCompleted: currentIndex = indexOfValue(rule.modelData.field)
                                onActivated: root.model.setRuleField(rule.index, "field", currentValue)
                            }
                            GlassComboBox {
                                Layout.preferredWidth: 110
                                textRole: "label"
                                valueRole: "value"
                                model: [ { label: "contains", value: "contains" }, { label: "is", value: "equals" },
                                    { label: "starts with", value: "prefix" } ]
                                Component.onCompleted: currentIndex = indexOfValue(rule.modelData.match)
                                onActivated: root.model.setRuleField(rule.index, "match", currentValue)
                            }
                            Field {
                                placeholderText: "value"
                                text: rule.modelData.value
                                onTextEdited: root.model.setRuleField(rule.index, "value", text)
                            }
                            PlainClickableButton {
                                Accessible.name: "Remove rule"
                                contentItem: Symbol { name: "minus.circle"; size: 12; color: Theme.textTertiary }
                                onClicked: root.model.removeRule(rule.modelData.id)
                            }
                        }
                        RowLayout {
                            GlassCheckBox {
                                text: "Never route here"
                                checked: rule.modelData.isVeto
                                onToggled: root.model.setRuleField(rule.index, "isVeto", checked)
                            }
                            Text { visible: !rule.modelData.isVeto; text: "Weight"; color: Theme.textPrimary; font.family: Theme.fontFamily }
                            GlassSlider {
                                visible: !rule.modelData.isVeto
                                Layout.preferredWidth: 140
                                from: -2
                                to: 2
                                value: rule.modelData.weight
                                onMoved: root.model.setRuleField(rule.index, "weight", value)
                            }
                            Text { visible: !rule.modelData.isVeto; text: rule.modelData.weightText; color: Theme.textPrimary; font.family: Theme.monoFontFamily }
                        }
                    }
                }
                GlassSecondaryButton { text: "Add Rule"; onClicked: root.model.addRule() }
                Help { text: "Rules lean, they don't decide. A veto is the only hard \"never\" — everything else is weighed against where your notes already live." }
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.hairline }
        RowLayout {
            Layout.fillWidth: true
            GlassSecondaryButton { objectName: "deleteButton"; text: "Delete"; onClicked: root.model.deleteEdited() }
            Item { Layout.fillWidth: true }
            GlassSecondaryButton { objectName: "cancelButton"; text: "Cancel"; onClicked: root.model.cancel() }
            GlassSecondaryButton { objectName: "saveButton"; text: "Save"; onClicked: root.model.save() }
        }
    }
    Shortcut { sequence: "Return"; enabled: root.visible; onActivated: root.model.save() }
}
