import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The memory import sheet: copy the prompt, paste the other assistant's answer, tick what to keep.
Rectangle {
    id: root

    property var sheet: null

    color: Qt.rgba(0, 0, 0, 0.45)
    z: 10
    visible: sheet !== null

    MouseArea { anchors.fill: parent }
    Keys.onEscapePressed: if (root.sheet) root.sheet.cancel()

    component StepHeading: Text {
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(12.5)
        font.weight: Font.DemiBold
        color: Qt.rgba(1, 1, 1, 0.92)
    }
    component QuietText: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11.5)
        color: Qt.rgba(1, 1, 1, 0.36)
        wrapMode: Text.Wrap
    }

    GlassCardBackground {
        anchors.centerIn: parent
        width: 540
        height: 640
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            Text {
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 18
                Layout.bottomMargin: 12
                text: qsTr("Import memories")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(15)
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.92)
            }
            ScrollView {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                ScrollBar.vertical.policy: ScrollBar.AlwaysOn
                contentWidth: availableWidth
                ColumnLayout {
                    x: 20
                    width: scroller.availableWidth - 40
                    spacing: 18

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        StepHeading { text: qsTr("1. Ask ChatGPT or Claude what it remembers") }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: prompt.implicitHeight + 20
                            radius: 8
                            color: Qt.rgba(1, 1, 1, 0.10)
                            TextEdit {
                                id: prompt
                                x: 10
                                y: 10
                                width: parent.width - 20
                                readOnly: true
                                selectByMouse: true
                                text: root.sheet ? root.sheet.importPrompt : ""
                                wrapMode: TextEdit.Wrap
                                font.family: Theme.fontFamily
                                font.pointSize: Theme.textSize(12)
                                color: Qt.rgba(1, 1, 1, 0.55)
                            }
                        }
                        RowLayout {
                            spacing: 8
                            GlassSecondaryButton {
                                objectName: "importCopyPrompt"
                                text: root.sheet ? root.sheet.copyPromptTitle : ""
                                onClicked: root.sheet.copyPrompt()
                            }
                            GlassSecondaryButton { text: qsTr("Open ChatGPT"); onClicked: root.sheet.openChatGPT() }
                            GlassSecondaryButton { text: qsTr("Open Claude"); onClicked: root.sheet.openClaude() }
                        }
                        QuietText {
                            text: qsTr("In ChatGPT you can also copy the list from Settings ▸ Personalization ▸ Manage memories.")
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        StepHeading { text: qsTr("2. Paste the answer here") }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 120
                            radius: 8
                            color: Qt.rgba(1, 1, 1, 0.10)
                            ScrollView {
                                anchors.fill: parent
                                TextArea {
                                    objectName: "importPaste"
                                    placeholderText: qsTr("One fact per line — bullets and numbering are fine.")
                                    placeholderTextColor: Theme.textTertiary
                                    readOnly: !root.sheet || root.sheet.isSaving
                                    wrapMode: TextEdit.Wrap
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(13)
                                    color: Theme.textPrimary
                                    background: null
                                    onTextChanged: if (root.sheet) root.sheet.pasted = text
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.bottomMargin: 16
                        spacing: 8
                        visible: root.sheet !== null && root.sheet.showsChoices
                        StepHeading { text: qsTr("3. Choose what Quorvel keeps") }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: root.sheet !== null && root.sheet.facts.length > 0
                            QuietText { Layout.fillWidth: false; text: root.sheet ? root.sheet.selectionText : "" }
                            Item { Layout.fillWidth: true }
                            GlassPressableButton {
                                objectName: "importToggleAll"
                                enabled: root.sheet && !root.sheet.isSaving
                                onClicked: root.sheet.toggleAll()
                                contentItem: Text {
                                    text: root.sheet ? root.sheet.toggleAllTitle : ""
                                    font.family: Theme.fontFamily
                                    font.pointSize: Theme.textSize(11.5)
                                    font.weight: Font.Medium
                                    color: Qt.rgba(1, 1, 1, 0.55)
                                }
                            }
                        }
                        Repeater {
                            model: root.sheet ? root.sheet.facts : []
                            delegate: GlassCheckBox {
                                required property var modelData
                                Layout.fillWidth: true
                                checked: modelData.selected
                                enabled: !root.sheet.isSaving
                                onToggled: root.sheet.setSelected(modelData.key, checked)
                                contentItem: ColumnLayout {
                                    spacing: 2
                                    Text {
                                        Layout.fillWidth: true
                                        leftPadding: 28
                                        text: modelData.text
                                        wrapMode: Text.Wrap
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(12)
                                        color: Qt.rgba(1, 1, 1, 0.92)
                                    }
                                    Text {
                                        leftPadding: 28
                                        visible: modelData.mayHoldSecret
                                        text: "⚠ " + qsTr("May contain a password or key — tick only if it doesn't")
                                        font.family: Theme.fontFamily
                                        font.pointSize: Theme.textSize(10.5)
                                        color: Qt.rgba(1, 1, 1, 0.36)
                                    }
                                }
                            }
                        }
                        QuietText {
                            visible: root.sheet !== null && root.sheet.facts.length === 0
                            text: qsTr("Nothing new to import — every line is empty, a heading, or already remembered.")
                        }
                        Repeater {
                            model: root.sheet ? root.sheet.notes : []
                            delegate: QuietText { required property string modelData; text: modelData }
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Qt.rgba(1, 1, 1, 0.07)
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 20
                Layout.topMargin: 14
                Layout.bottomMargin: 14
                spacing: 8
                GlassProgressBar {
                    Layout.preferredWidth: 120
                    visible: root.sheet !== null && root.sheet.isSaving
                    from: 0
                    to: root.sheet ? Math.max(1, root.sheet.selectedCount) : 1
                    value: root.sheet ? root.sheet.savedCount : 0
                }
                QuietText {
                    Layout.fillWidth: false
                    visible: root.sheet !== null && root.sheet.isSaving
                    text: root.sheet ? root.sheet.savingText : ""
                }
                Item { Layout.fillWidth: true }
                GlassSecondaryButton {
                    text: qsTr("Cancel")
                    enabled: root.sheet && !root.sheet.isSaving
                    onClicked: root.sheet.cancel()
                }
                GlassSecondaryButton {
                    objectName: "importConfirm"
                    text: root.sheet ? root.sheet.importTitle : ""
                    enabled: root.sheet && root.sheet.canImport
                    onClicked: root.sheet.requestImport()
                }
            }
        }
    }
}
