import QtQuick
import QtQuick.Layouts
import Quorvel

// The account card: who is signed in and the sign-out button.
ColumnLayout {
    id: root

    required property SettingsView model

    spacing: 10
    Text {
        Layout.fillWidth: true
        text: root.model.accountName
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(13)
        font.weight: Font.Medium
        color: Theme.textPrimary
        elide: Text.ElideRight
    }
    GlassSecondaryButton {
        objectName: "signOutButton"
        Layout.fillWidth: true
        text: qsTr("Sign Out")
        destructive: true
        onClicked: root.model.signOut()
    }
}
