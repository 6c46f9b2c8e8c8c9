import QtQuick

// A soft shadow under a rounded shape, drawn from a few spread, faint rounded rectangles (no
// shader effects, so it renders on every scene-graph backend).
Item {
    id: root
    property real radius: 0
    property real blur: 16
    property real offsetY: 8
    property real strength: 0.4
    enabled: false
    Accessible.ignored: true
    Repeater {
        model: 6
        Rectangle {
            required property int index
            readonly property real spread: root.blur * (index + 1) / 6
            x: -spread / 2
            y: root.offsetY - spread / 2
            width: root.width + spread
            height: root.height + spread
            radius: root.radius + spread / 2
            color: Qt.rgba(0, 0, 0, root.strength / 6)
        }
    }
}
