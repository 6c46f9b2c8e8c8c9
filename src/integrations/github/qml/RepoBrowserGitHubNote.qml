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
        font.family: "Inter"
        font.pointSize: 8.25
        font.weight: Font.Medium
        color: "#57ffffff"
    }
}
