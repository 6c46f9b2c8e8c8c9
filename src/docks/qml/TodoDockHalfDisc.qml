import QtQuick
import QtQuick.Shapes

// The right half of a disc whose radius is half the shorter side, its flat edge vertical through
// the centre of the rectangle.
Shape {
    id: root

    property color color: "white"
    readonly property real radius: Math.min(width, height) / 2

    ShapePath {
        strokeWidth: 0
        strokeColor: "transparent"
        fillColor: root.color
        startX: root.width / 2
        startY: root.height / 2
        PathLine { x: root.width / 2; y: root.height / 2 - root.radius }
        PathArc {
            x: root.width / 2
            y: root.height / 2 + root.radius
            radiusX: root.radius
            radiusY: root.radius
            direction: PathArc.Clockwise
        }
        PathLine { x: root.width / 2; y: root.height / 2 }
    }
}
