import QtQuick
import Quorvel

// One shown comment of a thread: author, age and context, then its prose (none when the body
// renders to nothing).
Column {
    id: root

    property string author
    property string age
    property string context
    /// The comment's rendered prose, or nothing.
    property var prose

    spacing: 5

    Row {
        spacing: 6
        width: root.width
        Text {
            id: name
            text: root.author
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11.5)
            font.weight: Font.DemiBold
            color: Qt.rgba(1, 1, 1, 0.75)
        }
        Text {
            visible: root.age.length > 0
            anchors.baseline: name.baseline
            text: root.age
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            color: Qt.rgba(1, 1, 1, 0.32)
        }
        Text {
            visible: root.context.length > 0
            anchors.baseline: name.baseline
            width: Math.min(implicitWidth, Math.max(0, root.width - name.width - 60))
            text: root.context
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            color: Qt.rgba(1, 1, 1, 0.32)
        }
    }

    Loader {
        active: root.prose !== undefined && root.prose !== null
        visible: active
        width: root.width
        sourceComponent: TodoDockProse { text: root.prose; lines: 5; size: 11.5 }
    }
}
