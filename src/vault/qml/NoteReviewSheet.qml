import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Quorvel

// The note review card: the editable draft, where it goes, and the ways on. It decides nothing
// itself; every action hands the current edits to `cards`, which runs the flow.
Item {
    id: root

    required property VaultCards cards
    readonly property var card: cards.noteCard
    readonly property string stage: card.stage !== undefined ? card.stage : ""
    // The texts the user edits, loaded from the draft whenever its title or body changes.
    property string loadedKey: ""
    property string alertText: ""

    // Reads the card itself, not `stage`: that binding may not have followed the card yet when the
    // card's change arrives here.
    function load() {
        if (card.stage !== "review" || card.loadKey === loadedKey)
            return
        loadedKey = card.loadKey
        titleField.text = card.title
        bodyField.text = card.body
        tagField.text = card.tagText
    }
    onCardChanged: load()
    onStageChanged: load()
    Component.onCompleted: load()

    // The panel gives the card its section's height; the draft scrolls inside it.
    implicitHeight: 300
    focus: true
    Keys.onEscapePressed: root.cards.dismissNote()

    component Rule: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Qt.rgba(1, 1, 1, 0.085)
    }

    Connections {
        target: root.cards
        function onNoteAlert(text) {
            root.alertText = text
            if (text !== "")
                outsideDialog.open()
        }
    }
    // The alert of a pick outside the vault, drawn in the card so it shows on every desktop.
    GlassAlert {
        id: outsideDialog
        objectName: "noteOutsideVaultAlert"
        parent: root
        title: "That's outside your vault."
        informativeText: root.alertText
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        ApprovalCardHeader {
            Layout.fillWidth: true
            markName: "books.vertical.fill"
            title: root.card.header !== undefined ? root.card.header : ""
            subtitle: root.card.service !== undefined ? root.card.service : "Obsidian"
            closeLabel: "Close note"
            onClose: root.cards.dismissNote()

            Basic.Button {
                id: destinationButton
                objectName: "noteDestinationMenu"
                focusPolicy: Qt.TabFocus // a click leaves the keys with the note
                visible: root.stage === "review" || (root.stage === "failed" && root.card.hasDraft)
                enabled: root.stage === "review"
                flat: true
                Layout.maximumWidth: 240
                text: (root.card.destinationLabel || "") + (root.stage === "review" ? "  ▾" : "")
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                PanelToolTip.visible: hovered && root.stage === "review"
                PanelToolTip.text: root.card.destinationTooltip || ""
                onClicked: destinationMenu.popup()
                contentItem: Text {
                    text: destinationButton.text
                    elide: Text.ElideMiddle
                    font: destinationButton.font
                    color: root.stage === "review" ? Theme.textSecondary : Qt.rgba(1, 1, 1, 0.34)
                }
                background: Item {}

                Basic.Menu {
                    id: destinationMenu
                    Repeater {
                        model: root.card.menu || []
                        delegate: Basic.MenuItem {
                            required property var modelData
                            text: (modelData.checked ? "✓ " : "") + modelData.title
                            onTriggered: root.cards.retargetNote(titleField.text, bodyField.text, tagField.text,
                                                                 modelData.storage)
                        }
                    }
                    Basic.MenuSeparator {}
                    Basic.MenuItem {
                        text: "Append to a Note…"
                        onTriggered: root.cards.browseNoteDestination(titleField.text, bodyField.text, tagField.text, false)
                    }
                    Basic.MenuItem {
                        text: "New Note in a Folder…"
                        onTriggered: root.cards.browseNoteDestination(titleField.text, bodyField.text, tagField.text, true)
                    }
                }
            }
        }
        Rule {}

        // Drafting and saving: the progress line.
        RowLayout {
            visible: root.stage === "drafting" || root.stage === "saving"
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            Basic.BusyIndicator {
                running: parent.visible
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
            }
            Text {
                Layout.fillWidth: true
                text: root.stage === "drafting" ? "Drafting your note…" : "Saving your note…"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                color: Theme.textSecondary
            }
            ApprovalButton {
                visible: root.stage === "drafting"
                text: "Cancel"
                role: "secondary"
                compact: true
                onClicked: root.cards.dismissNote()
            }
        }

        // The editable draft, scrolled inside the card so the buttons below stay in the panel.
        Flickable {
            id: draftScroll
            objectName: "noteDraftScroll"
            visible: root.stage === "review"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 60
            clip: true
            contentWidth: width
            contentHeight: draftColumn.implicitHeight + 28
            boundsBehavior: Flickable.StopAtBounds
            Basic.ScrollBar.vertical: Basic.ScrollBar {
                policy: draftScroll.contentHeight > draftScroll.height ? Basic.ScrollBar.AlwaysOn : Basic.ScrollBar.AlwaysOff
            }

        ColumnLayout {
            id: draftColumn
            x: 16
            y: 14
            width: draftScroll.width - 32
            spacing: 14

            Text {
                font.family: Theme.fontFamily
                objectName: "noteSecretsNotice"
                visible: (root.card.secretsNotice || "") !== ""
                Layout.fillWidth: true
                text: root.card.secretsNotice || ""
                wrapMode: Text.Wrap
                font.pointSize: Theme.textSize(10.5)
                color: Theme.textSecondary
            }
            Text {
                font.family: Theme.fontFamily
                objectName: "noteFilingLine"
                visible: (root.card.filingLine || "") !== ""
                Layout.fillWidth: true
                text: root.card.filingLine || ""
                wrapMode: Text.Wrap
                font.pointSize: Theme.textSize(10.5)
                color: Qt.rgba(1, 1, 1, 0.40)
            }
            ApprovalLabel { caption: "Title" }
            ApprovalFieldSurface {
                Layout.fillWidth: true
                implicitHeight: titleField.implicitHeight + 14
                Basic.TextField {
                    font.family: Theme.fontFamily
                    id: titleField
                    objectName: "noteTitleField"
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    placeholderText: "From Quorvel"
                    font.pointSize: Theme.textSize(14)
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                    background: Item {}
                }
            }
            ApprovalLabel { caption: "Note" }
            ApprovalFieldSurface {
                Layout.fillWidth: true
                implicitHeight: Math.max(110, bodyField.implicitHeight + 14)
                Basic.TextArea {
                    font.family: Theme.fontFamily
                    id: bodyField
                    objectName: "noteBodyField"
                    anchors.fill: parent
                    anchors.margins: 7
                    wrapMode: TextEdit.Wrap
                    font.pointSize: Theme.textSize(12.5)
                    color: Theme.textPrimary
                    background: Item {}
                }
            }
            ApprovalLabel { caption: "Tags" }
            ApprovalFieldSurface {
                Layout.fillWidth: true
                implicitHeight: tagField.implicitHeight + 14
                Basic.TextField {
                    font.family: Theme.fontFamily
                    id: tagField
                    objectName: "noteTagField"
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    placeholderText: "space-separated, no #"
                    font.pointSize: Theme.textSize(12)
                    color: Qt.rgba(1, 1, 1, 0.72)
                    background: Item {}
                }
            }
            ApprovalLabel {
                visible: (root.card.links || []).length > 0
                caption: "Links to existing notes"
            }
            Flow {
                visible: (root.card.links || []).length > 0
                Layout.fillWidth: true
                spacing: 6
                Repeater {
                    model: root.card.links || []
                    delegate: Text {
                        required property string modelData
                        text: modelData
                        font.pointSize: Theme.textSize(10.5)
                        color: Theme.textSecondary
                    }
                }
            }
        }

        }

        // Saved, or failed.
        ColumnLayout {
            visible: root.stage === "done" || root.stage === "failed"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 26
            Layout.bottomMargin: 26
            spacing: 14
            Symbol {
                name: root.stage === "done" ? "checkmark.circle.fill" : "exclamationmark.triangle"
                size: root.stage === "done" ? 20 : 15
                color: root.stage === "done" ? Qt.rgba(0.3, 0.85, 0.45, 0.76) : Qt.rgba(1, 1, 1, 0.64)
            }
            Text {
                font.family: Theme.fontFamily
                text: root.stage === "done" ? root.card.header : "Couldn't save the note"
                font.pointSize: Theme.textSize(16)
                font.weight: Font.DemiBold
                color: Theme.textPrimary
            }
            Text {
                font.family: Theme.fontFamily
                objectName: "noteOutcomeText"
                Layout.fillWidth: true
                text: root.stage === "done" ? (root.card.path || "") : (root.card.message || "")
                wrapMode: Text.Wrap
                font.pointSize: Theme.textSize(root.stage === "done" ? 11.5 : 12)
                color: Theme.textSecondary
            }
            RowLayout {
                spacing: 10
                ApprovalButton {
                    visible: root.stage === "done"
                    text: "Done"
                    onClicked: root.cards.dismissNote()
                }
                ApprovalButton {
                    visible: root.stage === "failed" && root.card.hasDraft
                    text: "Try Again"
                    onClicked: root.cards.retryNote()
                }
                ApprovalButton {
                    visible: root.stage === "failed"
                    text: "Close"
                    role: "secondary"
                    onClicked: root.cards.dismissNote()
                }
            }
        }

        Item { Layout.fillHeight: true; visible: root.stage !== "review" }
        Rule { visible: root.stage === "review" }

        RowLayout {
            visible: root.stage === "review"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 10
            GlassCheckBox {
                objectName: "noteScreenSwitch"
                visible: (root.card.sourceApp || "") !== ""
                checked: root.card.usesScreen === true
                text: "Use " + (root.card.sourceApp || "")
                PanelToolTip.visible: hovered
                PanelToolTip.text: "Re-draft from your typed text alone"
                onClicked: root.cards.regenerateNote(titleField.text, bodyField.text, tagField.text, true)
            }
            Item { Layout.fillWidth: true }
            ApprovalButton {
                text: "Regenerate"
                role: "secondary"
                onClicked: root.cards.regenerateNote(titleField.text, bodyField.text, tagField.text, false)
            }
            ApprovalButton {
                objectName: "noteSaveButton"
                text: root.card.saveTitle !== undefined ? root.card.saveTitle : "Save to Vault"
                onClicked: root.cards.saveNote(titleField.text, bodyField.text, tagField.text)
            }
        }
    }
}
