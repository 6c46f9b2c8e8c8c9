import QtQuick
import Quorvel

// The ✕ of every dismiss button: the symbol "xmark" at `size`, white at `glyphOpacity`, centred
// in a frame of the item's size (the whole frame takes the button's clicks).
Item {
    id: root

    property real size: 10
    property real glyphOpacity: 0.4

    implicitWidth: 16
    implicitHeight: 16

    Symbol {
        anchors.centerIn: parent
        name: "xmark"
        size: root.size
        color: Qt.rgba(1, 1, 1, root.glyphOpacity)
    }
}
