import QtQuick
import QtQuick.Window
import Quorvel

// The sign-in window: 860 by 600, dark, its content an AuthView over the shared AuthManager.
// The controller (SignInWindowController) shows, raises and closes it.
Window {
    id: window

    property AuthViewModel model: AuthViewModel { manager: AuthManager }

    title: qsTr("Sign in to Quorvel")
    width: 860
    height: 600
    minimumWidth: 860
    minimumHeight: 600
    maximumWidth: 860
    maximumHeight: 600
    color: "transparent"
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    AuthView {
        anchors.fill: parent
        model: window.model
        visible: window.visible
    }
}
