import QtQuick
import Quorvel

// A small note with an icon, wrapping to its full height.
Row {
    property string icon
    property string text
    width: parent ? parent.width : 480
    spacing: 10
    Symbol {
        width: 22
        name: parent.icon; size: 11; color: Qt.rgba(1, 1, 1, 0.5)
    }
    Text {
        width: parent.width - 32
        text: parent.text
        wrapMode: Text.WordWrap
        font.pointSize: Theme.textSize(10.5)
        color: Qt.rgba(1, 1, 1, 0.36)
    }
}
