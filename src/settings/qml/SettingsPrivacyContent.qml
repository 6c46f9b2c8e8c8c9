import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel

// The privacy card: the screen-sharing switch (unavailable on Linux), the wipe and the account
// deletion.
ColumnLayout {
    id: root

    required property SettingsView model

    spacing: 14

    GlassRow {
        Layout.fillWidth: true
        Layout.minimumHeight: 38
        title: qsTr("Hide from screen sharing")
        description: root.model.screenSharePrivacySupported
            ? qsTr("Excludes the Quorvel window from screen recordings, shares, and screenshots taken by other apps. Quorvel stays fully visible to you on your own display.")
            : root.model.screenSharePrivacyNote
        // Where the desktop can't keep a window out of shares, there is no switch to offer.
        GlassSwitch {
            objectName: "hideFromScreenShareSwitch"
            visible: root.model.screenSharePrivacySupported
            enabled: root.model.screenSharePrivacySupported
            checked: root.model.hideFromScreenShare
            Accessible.name: qsTr("Hide from screen sharing")
            onToggled: root.model.hideFromScreenShare = checked
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10
        Text {
            Layout.fillWidth: true
            objectName: "deleteAllDescription"
            // Only a signed-in user is signed out; in a build without accounts nobody is.
            text: root.model.isAuthenticated
                ? qsTr("Deletes conversations, projects, memories, and saved API keys on this computer, then signs you out.")
                : qsTr("Deletes conversations, projects, memories, and saved API keys on this computer.")
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
        GlassSecondaryButton {
            objectName: "deleteAllButton"
            text: root.model.isDeletingAll ? qsTr("Deleting…") : qsTr("Delete All Local Data")
            destructive: true
            enabled: !root.model.isDeletingAll
            onClicked: root.model.showDeleteAllConfirm = true
        }
        Text {
            objectName: "deleteAllFailure"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.model.deleteAllFailure
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Qt.rgba(1, 0.27, 0.23, 0.85)
            wrapMode: Text.Wrap
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.model.isAuthenticated
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: qsTr("Closes your Quorvel account: your profile and memories are deleted from Quorvel's servers, and this computer is wiped too.")
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Theme.textTertiary
            wrapMode: Text.Wrap
        }
        GlassSecondaryButton {
            objectName: "deleteAccountButton"
            text: root.model.isDeletingAccount ? qsTr("Deleting…") : qsTr("Delete Account")
            destructive: true
            enabled: !root.model.isDeletingAccount && !root.model.isDeletingAll
            onClicked: root.model.showDeleteAccountConfirm = true
        }
        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.model.deleteAccountFailure
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            color: Qt.rgba(1, 0.27, 0.23, 0.85)
            wrapMode: Text.Wrap
        }
    }
}
