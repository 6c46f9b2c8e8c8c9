import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The dimming layer and the two floating cards over the chat body: the edit-and-resend card at
// the top, the expanded composer at the bottom. Keys go to ComposerControlsState.handleEditorKey.
Item {
    id: root

    property QtObject controls
    property QtObject viewState

    visible: controls ? controls.showsScrim : false

    component CapsuleLabel: Rectangle {
        property alias text: label.text
        property bool primary: false
        implicitWidth: label.implicitWidth + (primary ? 30 : 26)
        implicitHeight: label.implicitHeight + 10
        radius: height / 2
        color: Qt.rgba(1, 1, 1, primary ? 0.16 : 0.06)
        Text {
            id: label
            anchors.centerIn: parent
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            font.weight: primary ? Font.DemiBold : Font.Medium
            color: Qt.rgba(1, 1, 1, primary ? 0.92 : 0.52)
        }
    }
    component CapsuleButton: AbstractButton {
        id: capsuleButton
        property bool primary: false
        focusPolicy: Qt.TabFocus // a click leaves the keys with the editor
        scale: pressed && !AccessibilitySettings.reduceMotion ? 0.96 : 1
        opacity: enabled ? 1 : 0.4
        contentItem: CapsuleLabel { text: capsuleButton.text; primary: capsuleButton.primary }
        background: Item {}
    }
    component CardHeader: RowLayout {
        property string title
        property string hint
        Text {
            text: parent.title.toUpperCase()
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.42)
        }
        Item { Layout.fillWidth: true }
        Text {
            text: parent.hint
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.3)
        }
    }
    component Card: Rectangle {
        default property alias content: column.data
        implicitHeight: column.implicitHeight + 28
        radius: 13
        color: Qt.rgba(0.15, 0.15, 0.15, 1)
        border.color: Qt.rgba(1, 1, 1, 0.14)
        border.width: 0.5
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12
        }
    }

    Rectangle {
        objectName: "editScrim"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.28)
        TapHandler { onTapped: root.controls.dismissFloatingCard() }
    }

    Card {
        objectName: "promptEditorCard"
        visible: root.controls && root.controls.isEditingPromptTitle
        z: 2
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 12; rightMargin: 12; topMargin: 8 }
        CardHeader { Layout.fillWidth: true; title: qsTr("Edit & resend"); hint: qsTr("⏎ resend · esc cancel") }
        TextArea {
            id: promptField
            objectName: "promptEditorField"
            Layout.fillWidth: true
            Layout.maximumHeight: 6 * 22
            placeholderText: qsTr("Prompt")
            placeholderTextColor: Theme.textTertiary
            wrapMode: TextEdit.Wrap
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(15)
            color: Qt.rgba(1, 1, 1, 0.92)
            background: null
            text: root.controls ? root.controls.promptTitleDraft : ""
            onTextChanged: if (root.controls && text !== root.controls.promptTitleDraft) root.controls.promptTitleDraft = text
            Keys.onPressed: (event) => { event.accepted = root.controls.handleEditorKey("prompt", event.key, event.modifiers) }
            readonly property int focusToken: root.controls ? root.controls.editorFocusToken : 0
            onFocusTokenChanged: forceActiveFocus()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            CapsuleButton { objectName: "cancelPromptEdit"; text: qsTr("Cancel"); onClicked: root.controls.cancelPromptTitleEdit() }
            CapsuleButton {
                objectName: "resendPrompt"
                text: qsTr("Resend")
                primary: true
                enabled: root.controls && root.controls.canResend
                onClicked: root.controls.resendEditedPrompt()
            }
        }
    }

    Card {
        objectName: "expandedComposerCard"
        visible: root.controls && root.controls.isExpandedComposing
        z: 2
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 12; rightMargin: 12; bottomMargin: 8 }
        CardHeader { Layout.fillWidth: true; title: qsTr("Edit prompt"); hint: qsTr("⏎ send · esc close") }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(Math.max(composerField.implicitHeight, 6 * 22), 16 * 22)
            TextArea {
                id: composerField
                objectName: "expandedComposerField"
                placeholderText: qsTr("Write your prompt…")
                placeholderTextColor: Theme.textTertiary
                wrapMode: TextEdit.Wrap
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(15)
                color: Qt.rgba(1, 1, 1, 0.92)
                background: null
                text: root.viewState && root.viewState.viewModel ? root.viewState.viewModel.query : ""
                onTextChanged: {
                    const vm = root.viewState ? root.viewState.viewModel : null
                    if (vm && text !== vm.query)
                        vm.query = text
                }
                Keys.onPressed: (event) => { event.accepted = root.controls.handleEditorKey("composer", event.key, event.modifiers) }
                readonly property int focusToken: root.controls ? root.controls.composerFocusToken : 0
                onFocusTokenChanged: forceActiveFocus()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            CapsuleButton { objectName: "doneExpanded"; text: qsTr("Done"); onClicked: root.controls.collapseExpandedComposer() }
            CapsuleButton {
                objectName: "sendExpanded"
                text: qsTr("Send")
                primary: true
                enabled: root.viewState ? root.viewState.canSend : false
                onClicked: root.controls.submitExpandedComposer()
            }
        }
    }
}
