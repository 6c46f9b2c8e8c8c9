import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Quorvel

// The GitHub connect section of the integrations card: device sign-in or a pasted token, then
// Disconnect and the clone and scan folders. `connection` is the view's GitHubConnection.
ColumnLayout {
    id: root

    required property var connection
    readonly property string webHost: connection.webHost

    spacing: 10

    component Hint: Text {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(10.5)
        color: Theme.textTertiary
        wrapMode: Text.Wrap
    }

    component FolderRow: RowLayout {
        id: folderRow
        property string title
        property string value
        property int lines: 1
        default property alias buttons: buttonRow.data
        Layout.fillWidth: true
        Layout.minimumHeight: 30
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: folderRow.title
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(11)
                font.weight: Font.Medium
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            Text {
                Layout.fillWidth: true
                text: folderRow.value
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                color: Theme.textTertiary
                elide: Text.ElideMiddle
                maximumLineCount: folderRow.lines
                wrapMode: folderRow.lines > 1 ? Text.Wrap : Text.NoWrap
            }
        }
        Item { Layout.minimumWidth: 12 }
        RowLayout { id: buttonRow; spacing: 8 }
    }

    // Connected: the note with Disconnect, then the two folder rows.
    ColumnLayout {
        objectName: "githubConnected"
        visible: root.connection.isConnected
        Layout.fillWidth: true
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Hint { text: qsTr("Pull requests and issues Quorvel opens are authored by your GitHub account.") }
            GlassSecondaryButton {
                objectName: "githubDisconnect"
                text: qsTr("Disconnect")
                destructive: true
                onClicked: root.connection.disconnectGitHub()
            }
        }
        FolderRow {
            title: qsTr("Clone folder")
            value: root.connection.cloneFolderDisplayPath
            GlassSecondaryButton {
                text: qsTr("Change…")
                onClicked: cloneDialog.open()
            }
        }
        FolderRow {
            title: qsTr("Also scan")
            value: root.connection.scanRootsSummary
            lines: 2
            GlassSecondaryButton {
                visible: root.connection.extraScanRoots.length > 0
                text: qsTr("Clear")
                onClicked: root.connection.clearScanRoots()
            }
            GlassSecondaryButton {
                text: qsTr("Add…")
                onClicked: scanDialog.open()
            }
        }
    }

    // Not connected, with an OAuth app: the sign-in row by phase.
    ColumnLayout {
        objectName: "githubSignIn"
        visible: !root.connection.isConnected && root.connection.offersDeviceSignIn
        Layout.fillWidth: true
        spacing: 8

        Text {
            visible: root.connection.phase === "requesting"
            Layout.minimumHeight: 30
            text: qsTr("Contacting GitHub…")
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            color: Theme.textSecondary
            verticalAlignment: Text.AlignVCenter
        }

        ColumnLayout {
            visible: root.connection.phase === "awaitingApproval"
            Layout.fillWidth: true
            spacing: 8
            RowLayout {
                spacing: 10
                TextEdit {
                    objectName: "githubUserCode"
                    text: root.connection.userCode
                    readOnly: true
                    selectByMouse: true
                    font.family: "monospace"
                    font.pointSize: Theme.textSize(20)
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.5
                    color: Qt.rgba(1, 1, 1, 0.92)
                }
                GlassSecondaryButton {
                    text: qsTr("Copy code")
                    onClicked: root.connection.copyCode()
                }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Hint {
                    text: qsTr("Code copied to your clipboard — paste it on %1/login/device. Waiting for approval…").arg(root.webHost)
                }
                GlassSecondaryButton {
                    text: qsTr("Open GitHub")
                    onClicked: root.connection.openVerificationPage()
                }
                GlassSecondaryButton {
                    objectName: "githubCancel"
                    text: qsTr("Cancel")
                    onClicked: root.connection.cancelGitHubConnect()
                }
            }
        }

        ColumnLayout {
            visible: root.connection.phase === "idle" || root.connection.phase === "failed"
            Layout.fillWidth: true
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Hint {
                    text: qsTr("Connect opens %1 to authorize Quorvel. Powers /pr — pull requests and issues.").arg(root.webHost)
                }
                GlassSecondaryButton {
                    objectName: "githubConnect"
                    text: qsTr("Connect")
                    Accessible.name: qsTr("Connect GitHub")
                    onClicked: root.connection.connectGitHub()
                }
            }
            Text {
                visible: root.connection.phase === "failed"
                Layout.fillWidth: true
                text: root.connection.failureMessage
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                color: Qt.rgba(1, 0.27, 0.23, 0.9)
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "githubTokenDisclosure"
                text: (root.connection.showTokenEntry ? "▾ " : "▸ ") + qsTr("Use a personal access token instead")
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(10.5)
                color: Theme.textTertiary
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.connection.showTokenEntry = !root.connection.showTokenEntry
                }
            }
        }
    }

    // The token form: alone without an OAuth app, else under the disclosure.
    ColumnLayout {
        objectName: "githubTokenForm"
        visible: !root.connection.isConnected
            && (!root.connection.offersDeviceSignIn || root.connection.showTokenEntry)
        Layout.fillWidth: true
        spacing: 8
        Text {
            text: qsTr("Personal access token")
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.55)
        }
        SettingsKeyFieldRow {
            id: tokenField
            Layout.fillWidth: true
            text: root.connection.tokenDraft
            revealed: false
            placeholder: "github_pat_… or ghp_…"
            accessibleName: qsTr("Personal access token")
            canSave: root.connection.tokenDraft.trim().length > 0
            canRemove: root.connection.tokenDraft.length > 0
            onEdited: (value) => root.connection.tokenDraft = value
            onToggleReveal: tokenField.revealed = !tokenField.revealed
            onSave: root.connection.saveGitHubToken()
            onRemove: root.connection.clearGitHubTokenDraft()
        }
        Hint {
            text: qsTr("Fine-grained token with Contents, Pull requests & Issues (Read and write) — %1/settings/personal-access-tokens").arg(root.webHost)
        }
    }

    FolderDialog {
        id: cloneDialog
        title: qsTr("Choose where Quorvel should clone repositories.")
        acceptLabel: qsTr("Use Folder")
        currentFolder: "file://" + root.connection.cloneFolder
        onAccepted: root.connection.setCloneFolder(selectedFolder.toString())
    }
    // One folder at a time: several scan folders are added one after another.
    FolderDialog {
        id: scanDialog
        title: qsTr("Choose a folder Quorvel should search for git repositories.")
        acceptLabel: qsTr("Scan Folder")
        onAccepted: root.connection.addScanRoot(selectedFolder.toString())
    }
}
