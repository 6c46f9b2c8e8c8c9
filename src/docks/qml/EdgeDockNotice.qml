import QtQuick
import Quorvel

// An error line in a dock.
Text {
    property string message
    text: message
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(11)
    color: Qt.rgba(EdgeDockPalette.danger.r, EdgeDockPalette.danger.g, EdgeDockPalette.danger.b, 0.92)
}
