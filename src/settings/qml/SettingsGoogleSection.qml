import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import Quorvel

// The Google section under the "Gmail & Calendar" row: connect through the browser, the connected
// account and its send permission, disconnect, and whether local mail can be read.
ColumnLayout {
    id: root

    property GoogleConnection connection: GoogleConnection {}
    /// The notice before the sign-in is up; only its "Continue to Google" connects.
    property bool showGoogleDataNotice: false

    spacing: 12

    component Hint: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 1, 1, 0.36)
        wrapMode: Text.Wrap
    }

    component NoticeBox: Rectangle {
        id: box
        property bool warning: false
        property string text
        property string buttonText
        signal clicked()
        Layout.fillWidth: true
        implicitHeight: boxRow.implicitHeight + 20
        radius: 9
        color: warning ? Qt.rgba(1, 0.6, 0, 0.07) : Qt.rgba(1, 1, 1, 0.04)
        border.width: 0.5
        border.color: warning ? Qt.rgba(1, 0.6, 0, 0.16) : Qt.rgba(1, 1, 1, 0.07)
        RowLayout {
            id: boxRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 9
            Hint { text: box.text }
            ApprovalButton {
                visible: box.buttonText.length > 0
                text: box.buttonText
                role: "secondary"
                compact: true
                onClicked: box.clicked()
            }
        }
    }

    // The connection block.
    RowLayout {
        objectName: "googleConnected"
        visible: root.connection.accountEmail.length > 0
        Layout.fillWidth: true
        spacing: 12
        Hint {
            text: "Type @gmail to write an email, or ask in chat to manage your schedule — works with Claude, GPT, and Gemini models, the only ones Quorvel sends Google data to. Email always shows you a review card, in the top-right corner, before it sends."
        }
        ApprovalButton {
            objectName: "googleDisconnect"
            text: "Disconnect"
            role: "destructive"
            compact: true
            PanelToolTip.visible: hovered
            PanelToolTip.text: "Remove the Google tokens from your keyring and revoke access"
            onClicked: root.connection.disconnectGoogle()
        }
    }
    NoticeBox {
        objectName: "googleReconnect"
        visible: root.connection.accountEmail.length > 0 && !root.connection.canSendMail
        warning: true
        text: "Reconnect to allow sending — this account approved Calendar only."
        buttonText: "Reconnect"
        Accessible.name: "Reconnect Google to allow sending email"
        onClicked: root.showGoogleDataNotice = true
    }
    RowLayout {
        objectName: "googleWaiting"
        visible: root.connection.accountEmail.length === 0 && root.connection.configured
                 && root.connection.phase === "awaitingBrowser"
        Layout.fillWidth: true
        Layout.minimumHeight: 30
        spacing: 8
        Hint { text: "Waiting for you to approve in the browser…" }
        ApprovalButton {
            text: "Cancel"
            role: "quiet"
            compact: true
            onClicked: root.connection.cancelConnect()
        }
    }
    RowLayout {
        objectName: "googleConnectRow"
        visible: root.connection.accountEmail.length === 0 && root.connection.configured
                 && root.connection.phase !== "awaitingBrowser"
        Layout.fillWidth: true
        spacing: 12
        Hint {
            text: "Shows you exactly what Quorvel will access, then opens your browser to approve it. Lets you write email with @gmail, and lets chat manage your schedule and send email you approve. Reading mail is separate — it comes from the mail folder your mail client keeps on this computer."
        }
        ApprovalButton {
            objectName: "googleConnect"
            text: "Connect"
            role: "primary"
            compact: true
            Accessible.name: "Connect Google"
            onClicked: root.showGoogleDataNotice = true
        }
    }
    Text {
        objectName: "googleFailure"
        visible: root.connection.phase === "failed"
        Layout.fillWidth: true
        text: root.connection.failureMessage
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 0.45, 0.4, 0.9)
        wrapMode: Text.Wrap
    }
    Hint {
        objectName: "googleNotConfigured"
        visible: root.connection.accountEmail.length === 0 && !root.connection.configured
        text: "Add a Google OAuth client ID and secret to the build configuration to enable this integration (see the README for the Cloud Console steps)."
    }

    Text {
        objectName: "googleSendStatus"
        Layout.fillWidth: true
        text: root.connection.accountEmail.length > 0 ? "Send through Gmail: " + root.connection.accountEmail
                                                      : "Send through Gmail: not connected"
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 1, 1, 0.55)
    }

    NoticeBox {
        objectName: "localMailStatus"
        visible: root.connection.localMailStatus.length > 0
        warning: root.connection.localMailStatus !== "ready"
        text: root.connection.localMailStatus === "ready"
              ? "Read from local mail: ready. @gmail searches mail synced to this computer across your mail folders. Keep your mail client syncing for current results; no Google connection is needed to read."
              : root.connection.localMailStatus === "accessDenied"
                ? "Your mail folder is set, but Quorvel may not read its files. Make it readable by your user account, then try again."
                : "Read from local mail: not set up. Choose the Maildir folder your mail client or sync tool keeps to search local email. Gmail sending and Calendar have separate connections."
        buttonText: root.connection.localMailStatus === "ready" ? "" : "Choose Folder…"
        onClicked: folderDialog.open()
    }

    Popup {
        id: noticePopup
        objectName: "googleDataNoticePopup"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        dim: false
        closePolicy: Popup.NoAutoClose
        visible: root.showGoogleDataNotice
        background: null
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
        exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 } }
        contentItem: GoogleDataNotice {
            objectName: "googleDataNotice"
            connection: root.connection
            onCancelRequested: root.showGoogleDataNotice = false
            onContinueRequested: {
                root.showGoogleDataNotice = false
                root.connection.connectGoogle()
            }
        }
        onOpened: contentItem.forceActiveFocus()
    }

    FolderDialog {
        id: folderDialog
        title: "Choose your mail folder"
        onAccepted: root.connection.chooseMailFolder(selectedFolder)
    }
}
