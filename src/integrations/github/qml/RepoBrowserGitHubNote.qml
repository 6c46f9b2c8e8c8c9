import QtQuick
import Quorvel

// "On GitHub": the text standing in for the list. `entry` is the entry's map.
Item {
    id: note
    property var model
    property var sheet: ({})
    property var entry: ({})
    implicitHeight: githubText.implicitHeight + 10
    Text {
        id: githubText
        objectName: "githubText"
        x: 16
        width: parent.width - 32
        wrapMode: Text.Wrap
        text: note.entry.text || ""
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, 0.34)
    }
}
