import QtQuick
import QtQuick.Layouts
import Quorvel

// The Granola section of the integrations card: the connected note with Disconnect and the
// follow-up switch, or the connect row (its waiting row while the browser is open, and the
// failure line). `connection` is a GranolaConnection.
ColumnLayout {
    id: root

    objectName: "granolaSection"
    required property var connection
    readonly property var texts: connection.texts

    spacing: 10

    component Hint: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 1, 1, 0.36)
        wrapMode: Text.Wrap
    }

    // Connected.
    ColumnLayout {
        objectName: "connectedView"
        visible: root.connection.isConnected
        Layout.fillWidth: true
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Hint { Layout.alignment: Qt.AlignTop; text: root.texts.connectedNote }
            GlassSecondaryButton {
                objectName: "disconnectButton"
                Layout.alignment: Qt.AlignTop
                text: qsTr("Disconnect")
                destructive: true
                Accessible.description: root.texts.disconnectHelp
                onClicked: root.connection.disconnectGranola()
            }
        }
        SettingsPreferenceSwitchRow {
            objectName: "followUpSwitch"
            title: root.texts.followUpTitle
            description: root.texts.followUpDescription
            checked: root.connection.planFollowUps
            onToggled: on => root.connection.planFollowUps = on
        }
    }

    // The waiting row while the browser sign-in runs.
    RowLayout {
        objectName: "waitingRow"
        visible: !root.connection.isConnected && root.connection.phase === "awaitingBrowser"
        Layout.fillWidth: true
        Layout.minimumHeight: 30
        spacing: 8
        ActivityParticleOrbit { size: 14; isAnimating: parent.visible }
        Hint { text: root.texts.waiting }
        GlassSecondaryButton {
            objectName: "cancelConnect"
            text: qsTr("Cancel")
            onClicked: root.connection.cancelGranolaConnect()
        }
    }

    // The connect row, and the failure line under it.
    ColumnLayout {
        objectName: "connectRow"
        visible: !root.connection.isConnected && root.connection.phase !== "awaitingBrowser"
        Layout.fillWidth: true
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Hint { Layout.alignment: Qt.AlignTop; text: root.texts.signInExplanation }
            GlassSecondaryButton {
                objectName: "connectButton"
                Layout.alignment: Qt.AlignTop
                text: qsTr("Connect")
                Accessible.name: root.texts.connectLabel
                onClicked: root.connection.connectGranola()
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
    }
}
