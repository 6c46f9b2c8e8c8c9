import QtQuick
import QtQuick.Layouts
import Quorvel

// The Linear section under its integrations row: the shared connection section (the browser
// sign-in or a pasted personal API key, then the connected note with Disconnect) over the view's
// LinearConnection, whose names `face` gives the section.
ColumnLayout {
    id: root
    objectName: "linearSection"

    required property var connection

    spacing: 0

    IntegrationConnectionSection {
        id: section
        Layout.fillWidth: true
        connection: face
    }

    QtObject {
        id: face
        readonly property var texts: root.connection.texts
        readonly property bool isConnected: root.connection.isConnected
        readonly property bool offersSignIn: root.connection.offersSignIn
        readonly property string phase: root.connection.signInPhase === "waiting" ? "awaitingBrowser"
                                                                                 : root.connection.signInPhase
        readonly property string failureMessage: root.connection.signInFailure
        readonly property string tokenStatus: root.connection.keyStatus
        readonly property string tokenMessage: root.connection.keyFailure
        // Written by the section: each write goes on to the connection, whose state comes back
        // through the Bindings below.
        property bool showTokenEntry
        property string tokenDraft
        onShowTokenEntryChanged: if (root.connection.showKeyEntry !== showTokenEntry) root.connection.showKeyEntry = showTokenEntry
        onTokenDraftChanged: if (root.connection.keyDraft !== tokenDraft) root.connection.keyDraft = tokenDraft

        function connectService() { root.connection.connectLinear() }
        function cancelConnect() { root.connection.cancelLinearConnect() }
        function saveToken() { root.connection.saveLinearKey() }
        function clearTokenDraft() { root.connection.clearLinearKeyDraft() }
        function useSignIn() { root.connection.useLinearSignIn() }
        function disconnectService() { root.connection.disconnectLinear() }
    }
    Binding { target: face; property: "showTokenEntry"; value: root.connection.showKeyEntry }
    Binding { target: face; property: "tokenDraft"; value: root.connection.keyDraft }
    // The key's visibility is the connection's (Disconnect hides it again).
    Binding { target: section; property: "tokenRevealed"; value: root.connection.keyVisible }
    Connections {
        target: section
        function onTokenRevealedChanged() {
            if (root.connection.keyVisible !== section.tokenRevealed)
                root.connection.keyVisible = section.tokenRevealed
        }
    }
}
