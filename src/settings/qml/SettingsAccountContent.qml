import QtQuick
import QtQuick.Layouts
import Quorvel

// The account card: who is signed in and the sign-out button (none while signed out).
ColumnLayout {
    id: root

    required property SettingsView model

    spacing: 10
    Text {
        objectName: "accountName"
        Layout.fillWidth: true
        text: root.model.isAuthenticated ? root.model.accountName : qsTr("Not signed in")
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(13)
        font.weight: Font.Medium
        color: Theme.textPrimary
        elide: Text.ElideRight
    }
    GlassSecondaryButton {
        objectName: "signOutButton"
        Layout.fillWidth: true
        visible: root.model.isAuthenticated
        text: qsTr("Sign Out")
        destructive: true
        onClicked: root.model.signOut()
    }
}
