import QtQuick
import Quorvel

// The divider between the repository browser's local part and its GitHub part.
Item {
    property var model
    property var sheet: ({})
    property var entry: ({})
    implicitHeight: 9
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#0fffffff" }
}
