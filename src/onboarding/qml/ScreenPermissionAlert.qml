import QtQuick
import QtQuick.Window
import Quorvel

// A modal alert in the glass style: a message, an informative text and one or two buttons. The
// first button accepts; the second and closing the window decline.
Window {
    id: window
    property string message
    property string informativeText
    property var buttons: []
    signal answered(bool accepted)

    title: "Quorvel"
    width: 420
    height: body.implicitHeight + 40
    minimumWidth: 420; maximumWidth: 420
    color: "transparent"
    modality: Qt.ApplicationModal
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint

    FirstRunBackdrop { anchors.fill: parent }
    Column {
        id: body
        x: 24; y: 20
        width: parent.width - 48
        spacing: 10
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: window.message
            font.pointSize: Theme.textSize(14); font.weight: Font.DemiBold; color: Qt.rgba(1, 1, 1, 0.92)
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: window.informativeText
            font.pointSize: Theme.textSize(11.5); color: Qt.rgba(1, 1, 1, 0.55)
        }
        Row {
            anchors.right: parent.right
            topPadding: 8
            spacing: 10
            layoutDirection: Qt.RightToLeft
            Repeater {
                model: window.buttons
                GlassPrimaryButton {
                    required property string modelData
                    required property int index
                    text: modelData
                    onClicked: window.answered(index === 0)
                }
            }
        }
    }
}
