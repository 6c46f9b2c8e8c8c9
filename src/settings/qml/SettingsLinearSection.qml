import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The Linear section under its integrations row: the browser sign-in or a pasted personal API
// key, then the connected note with Disconnect. `connection` is the view's LinearConnection.
ColumnLayout {
    id: root

    required property var connection
    readonly property bool connected: connection.isConnected
    readonly property bool keyForm: !connected && (!connection.offersSignIn || connection.showKeyEntry)

    spacing: 8

    component Hint: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 1, 1, 0.36)
        wrapMode: Text.Wrap
    }

    component Link: GlassPressableButton {
        id: link
        pressedScale: 0.97
        padding: 0
        Accessible.role: Accessible.Link
        Accessible.name: text
        contentItem: Text {
            text: link.text
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: Qt.rgba(1, 1, 1, 0.36)
        }
    }

    // Connected: the note and Disconnect.
    RowLayout {
        objectName: "linearConnected"
        visible: root.connected
        Layout.fillWidth: true
        spacing: 12
        Hint { text: "Issues, comments, and state changes are always shown to you on a card before anything reaches Linear." }
        ApprovalButton {
            objectName: "linearDisconnect"
            text: "Disconnect"
            role: "destructive"
            compact: true
            ToolTip.visible: hovered
            ToolTip.text: "Remove the Linear credentials from your keyring"
            onClicked: root.connection.disconnectLinear()
        }
    }

    // The sign-in row: waiting with Cancel, or the explanation with Connect.
    ColumnLayout {
        objectName: "linearSignIn"
        visible: !root.connected && !root.keyForm
        Layout.fillWidth: true
        spacing: 8

        RowLayout {
            objectName: "linearWaiting"
            visible: root.connection.signInPhase === "waiting"
            Layout.fillWidth: true
            Layout.minimumHeight: 30
            spacing: 8
            Hint { text: "Waiting for you to approve Quorvel in the browser…" }
            ApprovalButton {
                objectName: "linearCancel"
                text: "Cancel"
                role: "quiet"
                compact: true
                onClicked: root.connection.cancelLinearConnect()
            }
        }
        RowLayout {
            visible: root.connection.signInPhase !== "waiting"
            Layout.fillWidth: true
            spacing: 12
            Hint {
                text: "Opens your browser to approve Quorvel on your Linear workspace. It reads issues and, once you approve each one on a card, files issues and comments as you."
            }
            ApprovalButton {
                objectName: "linearConnect"
                text: "Connect"
                role: "primary"
                compact: true
                Accessible.name: "Connect Linear"
                onClicked: root.connection.connectLinear()
            }
        }
        Text {
            objectName: "linearFailure"
            visible: root.connection.signInPhase === "failed"
            Layout.fillWidth: true
            text: root.connection.signInFailure
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: Qt.rgba(1, 0.27, 0.23, 0.9)
            wrapMode: Text.Wrap
        }
        Link {
            objectName: "linearShowKeyForm"
            visible: root.connection.signInPhase !== "waiting"
            text: "Paste an API key instead"
            onClicked: root.connection.showKeyEntry = true
        }
    }

    // The key form, with the way back to the sign-in when it is offered.
    ColumnLayout {
        objectName: "linearKeyForm"
        visible: root.keyForm
        Layout.fillWidth: true
        spacing: 8
        RowLayout {
            spacing: 6
            Text {
                text: "Personal API key"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            Text {
                visible: root.connection.keyStatus === "validating"
                text: "Checking…"
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                color: Theme.textTertiary
            }
        }
        SettingsKeyFieldRow {
            objectName: "linearKeyField"
            Layout.fillWidth: true
            text: root.connection.keyDraft
            revealed: root.connection.keyVisible
            placeholder: root.connection.keyPlaceholder
            busy: root.connection.keyStatus === "validating"
            canSave: root.connection.keyDraft.trim().length > 0 && root.connection.keyStatus !== "validating"
            canRemove: root.connection.keyDraft.length > 0
            onEdited: (value) => root.connection.keyDraft = value
            onToggleReveal: root.connection.keyVisible = !root.connection.keyVisible
            onSave: root.connection.saveLinearKey()
            onRemove: root.connection.clearLinearKeyDraft()
        }
        TextEdit {
            objectName: "linearKeyFailure"
            visible: root.connection.keyStatus === "invalid"
            Layout.fillWidth: true
            text: root.connection.keyFailure
            readOnly: true
            selectByMouse: true
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: Qt.rgba(1, 0.27, 0.23, 0.9)
            wrapMode: TextEdit.Wrap
        }
        Hint {
            objectName: "linearKeyHelp"
            visible: root.connection.keyStatus !== "invalid"
            text: "Create a key at linear.app under Settings ▸ Security & access ▸ Personal API keys. A key reaches everything your own Linear account can, so prefer Linear sign-in if it's offered"
        }
        Link {
            objectName: "linearShowSignIn"
            visible: root.connection.offersSignIn
            text: "Use Linear sign-in instead"
            onClicked: root.connection.useLinearSignIn()
        }
    }
}
