import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Quorvel

// A short alert over the window that opens it: a title, a sentence, OK and, when asked, Cancel. It is
// drawn in the window itself, in the dark look, so it reads the same on every desktop. `accepted`
// on OK or Return; `rejected` on Cancel or Escape.
Basic.Popup {
    id: root

    property string title
    property string informativeText
    property bool showsCancel: false
    property string acceptLabel: "OK"
    property bool acceptedThisTime: false

    signal accepted()
    signal rejected()

    function accept() {
        acceptedThisTime = true
        close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 40 : 380, 380)
    padding: 20
    modal: true
    focus: true
    closePolicy: Basic.Popup.CloseOnEscape
    onAboutToShow: acceptedThisTime = false
    onClosed: acceptedThisTime ? accepted() : rejected()

    // A dark dim: the style's own is a light grey that washes the dark window out.
    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    background: Rectangle {
        color: Qt.rgba(0.1, 0.11, 0.14, 0.98)
        radius: 12
        border.color: Theme.rim
    }
    contentItem: Column {
        spacing: 8
        focus: true
        Keys.onReturnPressed: root.accept()
        Keys.onEnterPressed: root.accept()

        Text {
            objectName: "alertTitle"
            width: root.availableWidth
            text: root.title
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(13.5)
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "alertText"
            width: root.availableWidth
            visible: text !== ""
            text: root.informativeText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
        }
        Item { width: 1; height: 4 }
        Row {
            anchors.right: parent.right
            spacing: 8
            GlassSecondaryButton {
                objectName: "alertCancel"
                visible: root.showsCancel
                text: "Cancel"
                onClicked: root.close()
            }
            GlassPrimaryButton {
                objectName: "alertAccept"
                text: root.acceptLabel
                onClicked: root.accept()
            }
        }
    }
}
