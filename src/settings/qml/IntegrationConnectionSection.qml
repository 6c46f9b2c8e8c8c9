import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The connection section shared by the brokered connectors (Slack, Notion, Linear): the connected
// note with Disconnect, the sign-in row (or its waiting row), and the token form. `connection` is
// a ServiceConnection; its `texts` carry the service's words.
ColumnLayout {
    id: root

    required property var connection
    readonly property var texts: connection.texts
    /// The token field shows its text instead of dots.
    property bool tokenRevealed: false

    spacing: 10

    component Hint: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 1, 1, 0.36)
        wrapMode: Text.Wrap
    }
    component LinkButton: Text {
        id: link
        signal activated()
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 1, 1, 0.36)
        scale: linkArea.pressed ? 0.97 : 1
        Accessible.role: Accessible.Button
        Accessible.name: text
        MouseArea {
            id: linkArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: link.activated()
        }
    }

    // Connected.
    RowLayout {
        objectName: "connectedView"
        visible: root.connection.isConnected
        Layout.fillWidth: true
        spacing: 12
        Hint { text: root.texts.connectedNote }
        // The token just checked and kept: its badge stays beside the connected note.
        SettingsKeyFieldLabel {
            objectName: "connectedTokenLabel"
            visible: root.connection.tokenStatus === "valid"
            Layout.fillWidth: false
            status: root.connection.tokenStatus
        }
        GlassSecondaryButton {
            objectName: "disconnectButton"
            text: qsTr("Disconnect")
            destructive: true
            Accessible.description: root.texts.disconnectHelp
            PanelToolTip.visible: hovered
            PanelToolTip.text: root.texts.disconnectHelp
            onClicked: root.connection.disconnectService()
        }
    }

    // The brokered sign-in, or its waiting row.
    ColumnLayout {
        objectName: "signInRow"
        visible: !root.connection.isConnected && root.connection.offersSignIn && !root.connection.showTokenEntry
        Layout.fillWidth: true
        spacing: 8
        RowLayout {
            objectName: "waitingRow"
            visible: root.connection.phase === "awaitingBrowser"
            Layout.fillWidth: true
            Layout.minimumHeight: 30
            spacing: 8
            ActivityParticleOrbit { size: 14; isAnimating: parent.visible }
            Hint { text: root.texts.waiting }
            GlassSecondaryButton {
                objectName: "cancelConnect"
                text: qsTr("Cancel")
                onClicked: root.connection.cancelConnect()
            }
        }
        ColumnLayout {
            visible: root.connection.phase !== "awaitingBrowser"
            Layout.fillWidth: true
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Hint { text: root.texts.signInExplanation }
                GlassSecondaryButton {
                    objectName: "connectButton"
                    text: qsTr("Connect")
                    Accessible.name: root.texts.connectLabel
                    onClicked: root.connection.connectService()
                }
            }
            Text {
                objectName: "failureLine"
                visible: root.connection.phase === "failed"
                Layout.fillWidth: true
                text: root.connection.failureMessage
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                color: Qt.rgba(1, 0.27, 0.23, 0.9)
                wrapMode: Text.Wrap
            }
            LinkButton {
                objectName: "pasteTokenLink"
                text: root.texts.pasteToken
                onActivated: root.connection.showTokenEntry = true
            }
        }
    }

    // The token form: alone without the sign-in, else after "Paste a token instead".
    ColumnLayout {
        objectName: "tokenForm"
        visible: !root.connection.isConnected && (!root.connection.offersSignIn || root.connection.showTokenEntry)
        Layout.fillWidth: true
        spacing: 8
        SettingsKeyFieldLabel {
            objectName: "tokenLabel"
            title: root.texts.tokenTitle
            titleSize: 11
            status: root.connection.tokenStatus
        }
        SettingsKeyFieldRow {
            id: tokenField
            objectName: "tokenField"
            Layout.fillWidth: true
            text: root.connection.tokenDraft
            revealed: root.tokenRevealed
            placeholder: root.texts.tokenPlaceholder
            accessibleName: root.texts.tokenTitle
            canSave: root.connection.tokenDraft.trim().length > 0 && root.connection.tokenStatus !== "validating"
            canRemove: root.connection.tokenDraft.length > 0
            onEdited: (value) => root.connection.tokenDraft = value
            onToggleReveal: root.tokenRevealed = !root.tokenRevealed
            onSave: root.connection.saveToken()
            onRemove: root.connection.clearTokenDraft()
        }
        TextEdit {
            objectName: "tokenError"
            visible: root.connection.tokenStatus === "invalid"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: true
            text: root.connection.tokenMessage
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(10.5)
            color: Qt.rgba(1, 0.27, 0.23, 0.9)
            wrapMode: TextEdit.Wrap
        }
        Hint {
            objectName: "tokenHelp"
            visible: root.connection.tokenStatus !== "invalid"
            text: root.texts.tokenHelp
        }
        LinkButton {
            objectName: "useSignInLink"
            visible: root.connection.offersSignIn
            text: root.texts.useSignIn
            onActivated: root.connection.useSignIn()
        }
    }
}
