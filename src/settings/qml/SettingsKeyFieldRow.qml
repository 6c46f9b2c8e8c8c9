import QtQuick
import QtQuick.Layouts
import Quorvel

// A key or token field: masked unless revealed, the eye toggle, Save and the remove button.
RowLayout {
    id: root

    property string text
    property bool revealed: false
    property string placeholder
    /// The field's name on the accessibility bus, as its label reads ("Anthropic API key").
    property string accessibleName: placeholder
    property bool canSave: false
    property bool canRemove: false
    property bool busy: false
    signal edited(string value)
    signal toggleReveal()
    signal save()
    signal remove()

    spacing: 8

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 36
        radius: 9
        color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.10)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            TextInput {
                id: input
                objectName: "keyInput"
                Layout.fillWidth: true
                clip: true
                text: root.text
                echoMode: root.revealed ? TextInput.Normal : TextInput.Password
                passwordCharacter: "•"
                font.family: Theme.monoFontFamily
                font.pointSize: Theme.textSize(13)
                color: "white"
                selectionColor: Theme.tint
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                Accessible.ignored: true
                onTextEdited: root.edited(text)
                Keys.onReturnPressed: {}
                MaskedFieldAccess {
                    field: input
                    name: root.accessibleName
                }
                Text {
                    anchors.fill: parent
                    visible: input.text.length === 0
                    text: root.placeholder
                    font: input.font
                    color: Theme.textTertiary
                    verticalAlignment: Text.AlignVCenter
                }
            }
            GlassPressableButton {
                Accessible.name: root.revealed ? qsTr("Hide key") : qsTr("Show key")
                contentItem: Symbol {
                    name: root.revealed ? "eye.slash" : "eye"
                    size: 12
                    color: Theme.textTertiary
                }
                onClicked: root.toggleReveal()
            }
        }
    }
    GlassSecondaryButton {
        objectName: "saveButton"
        text: qsTr("Save")
        enabled: root.canSave && !root.busy
        onClicked: root.save()
    }
    GlassPressableButton {
        objectName: "removeButton"
        visible: root.canRemove
        enabled: !root.busy
        Accessible.name: qsTr("Remove this key from your keyring")
        contentItem: Symbol {
            name: "trash"
            size: 12
            color: Qt.rgba(1, 0.27, 0.23, 0.85)
        }
        onClicked: root.remove()
    }
}
