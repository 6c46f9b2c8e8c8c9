import QtQuick
import Quorvel

// What a feed's group shows in place of its list when the list is empty: its text, wrapped, coming
// and going with `shown`. `lineName` names the line for finding it.
TodoDockPresence {
    id: root

    property string text
    property string lineName

    Item {
        objectName: root.lineName
        width: root.width
        height: emptyText.implicitHeight + 18
        Text {
            id: emptyText
            x: 12
            y: 9
            width: parent.width - 24
            wrapMode: Text.Wrap
            text: root.text
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(12)
            color: Qt.rgba(1, 1, 1, 0.48)
        }
    }
}
