import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Quorvel

// The body of the e-mail card in review: To and Cc, the subject, the message, the chips (attach,
// generate, one per file), the error line and the footer with the summary and Send. While the
// message is being written the whole form is one progress line. The state lives in `form`, made
// anew each time the form is shown.
Item {
    id: root

    property EmailReviewCard cardModel
    readonly property alias form: formModel
    readonly property color red: Qt.rgba(1, 0.27, 0.23, 0.84)

    EmailReviewFormModel {
        id: formModel
        card: root.cardModel
        onFocusChanged: root.applyFocus()
    }

    function applyFocus() {
        if (formModel.focusedField === "to")
            toRow.field.forceActiveFocus()
        else if (formModel.focusedField === "cc")
            ccRow.field.forceActiveFocus()
        else if (formModel.focusedField === "subject")
            subjectField.editor.forceActiveFocus()
    }
    property int lastBodyToken: 0
    Connections {
        target: formModel
        function onFocusChanged() {
            if (formModel.bodyFocusToken !== root.lastBodyToken) {
                root.lastBodyToken = formModel.bodyFocusToken
                bodyEditor.forceActiveFocus()
            }
        }
    }

    Component.onCompleted: formModel.autoGenerateIfNeeded()

    Shortcut {
        sequence: "Ctrl+Shift+A"
        enabled: !formModel.showsProgress
        onActivated: root.chooseFiles()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: !formModel.showsProgress
        onActivated: formModel.send()
    }
    // Escape is the header's close control, which cancels the same way.

    function chooseFiles() {
        fileDialog.open()
    }

    FileDialog {
        id: fileDialog
        title: "Choose files to attach to this email"
        acceptLabel: "Attach"
        fileMode: FileDialog.OpenFiles
        onAccepted: if (selectedFiles.length > 0) formModel.addAttachments(selectedFiles)
    }

    CompactTaskProgress {
        objectName: "emailWriting"
        visible: formModel.showsProgress
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        title: "Writing the email…"
        isAnimating: visible
        canCancel: true
        hasCancel: true
        onCancel: formModel.cancel()
    }

    component RecipientRow: ApprovalChipSurface {
        id: row
        property string label
        property string placeholder
        property bool invalid: false
        property alias field: input
        property string fieldName
        Layout.fillWidth: true
        Layout.preferredHeight: 32
        hovering: input.activeFocus
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 8
            Text {
                Layout.preferredWidth: 20
                text: row.label
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                font.weight: Font.Medium
                color: row.invalid ? root.red : Qt.rgba(1, 1, 1, 0.34)
            }
            TextInput {
                id: input
                objectName: row.fieldName + "Field"
                Layout.fillWidth: true
                clip: true
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                font.weight: Font.Medium
                color: row.invalid ? root.red : Qt.rgba(1, 1, 1, 0.92)
                selectionColor: Qt.rgba(1, 1, 1, 0.3)
                cursorDelegate: Rectangle { width: 1; color: Qt.rgba(1, 1, 1, 0.72); visible: input.cursorVisible }
                Accessible.name: row.label
                Accessible.description: "Separate multiple recipients with commas"
                onActiveFocusChanged: if (activeFocus) formModel.focusedField = row.fieldName
                Keys.onReturnPressed: event => {
                    if (event.modifiers & Qt.ControlModifier) { event.accepted = false; return }
                    formModel.focusNext(row.fieldName)
                }
                Keys.onEnterPressed: event => {
                    if (event.modifiers & Qt.ControlModifier) { event.accepted = false; return }
                    formModel.focusNext(row.fieldName)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: input.text.length === 0
                    text: row.placeholder
                    font: input.font
                    color: Qt.rgba(1, 1, 1, 0.3)
                }
            }
        }
    }

    ColumnLayout {
        objectName: "emailForm"
        visible: !formModel.showsProgress
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 12
            spacing: 0

            RecipientRow {
                id: toRow
                label: "To"
                fieldName: "to"
                placeholder: "name@example.com"
                invalid: formModel.toInvalid
            }
            RecipientRow {
                id: ccRow
                Layout.topMargin: 6
                label: "Cc"
                fieldName: "cc"
                placeholder: "Optional"
                invalid: formModel.ccInvalid
            }
            ApprovalTitleField {
                id: subjectField
                objectName: "subjectField"
                Layout.fillWidth: true
                Layout.topMargin: 12
                placeholder: "Subject"
                isInvalid: formModel.subjectInvalid
                wraps: false
                Accessible.name: "Subject"
                text: formModel.subject
                onTextChanged: if (text !== formModel.subject) formModel.subject = text
                Keys.onReturnPressed: event => {
                    if (event.modifiers & Qt.ControlModifier) { event.accepted = false; return }
                    formModel.focusNext("subject")
                }
            }
            ApprovalFieldSurface {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 92
                Layout.topMargin: 10
                isInvalid: formModel.bodyInvalid
                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: "transparent"
                    border.width: 0.5
                    border.color: Qt.rgba(1, 1, 1, 0.2)
                    visible: bodyEditor.activeFocus
                }
                Basic.ScrollView {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    anchors.topMargin: 5
                    anchors.bottomMargin: 5
                    Basic.TextArea {
                        id: bodyEditor
                        objectName: "bodyEditor"
                        text: formModel.bodyText
                        onTextChanged: if (text !== formModel.bodyText) formModel.bodyText = text
                        readOnly: formModel.isGenerating
                        wrapMode: TextEdit.Wrap
                        placeholderText: "Write the message — or a rough note, then Generate"
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.3)
                        font.family: Theme.fontFamily
                        font.pointSize: Theme.textSize(13)
                        color: Qt.rgba(1, 1, 1, 0.92)
                        selectionColor: Qt.rgba(1, 1, 1, 0.3)
                        background: null
                        padding: 0
                        onActiveFocusChanged: if (activeFocus) formModel.focusedField = ""
                    }
                }
            }
            Flow {
                objectName: "chipRow"
                Layout.fillWidth: true
                Layout.topMargin: 12
                spacing: 6
                ApprovalActionChip {
                    objectName: "attachChip"
                    title: "Attach"
                    symbol: "paperclip"
                    help: "Attach files to this email (Ctrl+Shift+A) — or drop them anywhere on this card"
                    onClicked: root.chooseFiles()
                }
                ApprovalActionChip {
                    objectName: "generateChip"
                    title: "Generate"
                    symbol: "wand.and.stars"
                    help: "Draft the message with AI from your rough note and autofill the subject"
                    enabled: formModel.canGenerate
                    onClicked: formModel.generate()
                }
                Repeater {
                    model: formModel.attachments
                    Rectangle {
                        id: chip
                        objectName: "attachmentChip"
                        required property var modelData
                        height: 26
                        width: Math.min(200, chipRow.implicitWidth + 14)
                        radius: 7
                        color: Qt.rgba(1, 1, 1, 0.065)
                        border.width: 0.5
                        border.color: Qt.rgba(1, 1, 1, 0.095)
                        HoverHandler { id: chipHover }
                        GlassTooltip { shown: chipHover.hovered; text: chip.modelData.help }
                        RowLayout {
                            id: chipRow
                            anchors.fill: parent
                            anchors.leftMargin: 9
                            anchors.rightMargin: 5
                            spacing: 6
                            Symbol { name: chip.modelData.symbol; size: 10; color: Qt.rgba(1, 1, 1, 0.56) }
                            Text {
                                Layout.fillWidth: true
                                Layout.maximumWidth: 110
                                text: chip.modelData.filename
                                elide: Text.ElideMiddle
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(11)
                                font.weight: Font.Medium
                                color: Qt.rgba(1, 1, 1, 0.92)
                            }
                            Text {
                                text: chip.modelData.sizeText
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(9.5)
                                font.weight: Font.Medium
                                color: Qt.rgba(1, 1, 1, 0.34)
                            }
                            PlainClickableButton {
                                objectName: "removeAttachment"
                                implicitWidth: 16
                                implicitHeight: 16
                                Accessible.name: "Remove " + chip.modelData.filename
                                contentItem: Symbol { name: "xmark"; size: 8; color: Qt.rgba(1, 1, 1, 0.56) }
                                onClicked: formModel.removeAttachment(chip.modelData.id)
                            }
                        }
                    }
                }
            }
            Text {
                objectName: "emailErrorLine"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: text.length > 0
                text: formModel.errorLine
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: root.red
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    id: summary
                    objectName: "emailSummary"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                    text: formModel.summaryText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pointSize: Theme.textSize(10.5)
                    font.weight: Font.Medium
                    color: Qt.rgba(1, 1, 1, 0.34)
                    HoverHandler { id: summaryHover }
                    GlassTooltip {
                        shown: summaryHover.hovered
                        text: "Nothing sends until you choose Send — " + formModel.summaryText
                    }
                }
                ApprovalButton {
                    objectName: "dontSendButton"
                    text: "Don't Send"
                    role: "secondary"
                    onClicked: formModel.cancel()
                }
                ApprovalButton {
                    id: sendButton
                    objectName: "sendButton"
                    text: "Send"
                    role: "primary"
                    enabled: !formModel.isGenerating
                    onClicked: formModel.send()
                    contentItem: Row {
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: sendButton.text
                            font: sendButton.font
                            color: sendButton.labelColor
                        }
                        ApprovalShortcutHint {
                            anchors.verticalCenter: parent.verticalCenter
                            tint: sendButton.labelColor
                        }
                    }
                    HoverHandler { id: sendHover }
                    GlassTooltip { shown: sendHover.hovered; text: "Send with Gmail (Ctrl+Return)" }
                }
            }
            Text {
                objectName: "validationMessage"
                Layout.fillWidth: true
                visible: text.length > 0
                text: formModel.validationMessage
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                font.weight: Font.Medium
                color: root.red
            }
        }
    }

    // The recipient fields both ways: typing writes the model, a reloaded draft writes the fields.
    Binding { target: toRow.field; property: "text"; value: formModel.to }
    Binding { target: ccRow.field; property: "text"; value: formModel.cc }
    Connections {
        target: formModel
        function onChanged() {
            if (subjectField.text !== formModel.subject)
                subjectField.text = formModel.subject
            if (bodyEditor.text !== formModel.bodyText)
                bodyEditor.text = formModel.bodyText
        }
    }
    Connections {
        target: toRow.field
        function onTextEdited() { formModel.to = toRow.field.text }
    }
    Connections {
        target: ccRow.field
        function onTextEdited() { formModel.cc = ccRow.field.text }
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drag => {
            if (!drag.hasUrls || !formModel.handleDrop(drag.urls))
                return
            drag.acceptProposedAction()
        }
    }
    Rectangle {
        objectName: "dropOverlay"
        visible: drop.containsDrag && !formModel.showsProgress
        anchors.fill: parent
        anchors.margins: 6
        radius: 9
        color: Qt.rgba(1, 1, 1, 0.05)
        Canvas {
            // The dashed border: 5-point dashes with 4-point gaps.
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.45)
                ctx.lineWidth = 1.5
                ctx.setLineDash([5, 4])
                ctx.beginPath()
                ctx.roundedRect(0.75, 0.75, width - 1.5, height - 1.5, 9, 9)
                ctx.stroke()
            }
        }
        Rectangle {
            anchors.centerIn: parent
            height: 30
            width: dropLabel.implicitWidth + 24
            radius: 15
            color: Qt.rgba(0, 0, 0, 0.55)
            Text {
                id: dropLabel
                anchors.centerIn: parent
                text: "Drop to attach"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.92)
            }
        }
    }
}
