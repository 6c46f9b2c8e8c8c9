import QtQuick
import Quorvel

// A symbol drawn from the icon font by its symbol name ("circle.dashed"). A name without a glyph
// shows a visible placeholder: a crossed box, so the gap is seen, not hidden.
Item {
    id: root

    property string name
    property real size: 13
    property color color: Theme.textPrimary
    readonly property string glyph: Symbols.glyph(name)

    implicitWidth: size * 1.2
    implicitHeight: size * 1.2
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        visible: root.glyph.length > 0
        text: root.glyph
        font.family: Symbols.fontFamily
        font.pointSize: Theme.textSize(root.size * 1.2)
        color: root.color
    }
    Rectangle {
        anchors.centerIn: parent
        visible: root.glyph.length === 0 && root.name.length > 0
        width: root.size
        height: root.size
        color: "transparent"
        border.color: "#ff2fd0"
        border.width: 1
        Rectangle {
            anchors.centerIn: parent
            width: parent.width * 1.3
            height: 1
            rotation: 45
            color: "#ff2fd0"
        }
    }
}
