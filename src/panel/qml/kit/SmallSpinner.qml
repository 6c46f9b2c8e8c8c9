import QtQuick
import QtQuick.Shapes
import Quorvel

// A small indeterminate spinner: a three-quarter ring turning once a second (still with reduce
// motion on). Decorative.
Item {
    id: root
    property color color: Theme.textPrimary
    property real lineWidth: 1.6
    implicitWidth: 14
    implicitHeight: 14
    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Loading")

    Shape {
        id: ring
        anchors.fill: parent
        enabled: false
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.width / 2 - root.lineWidth; radiusY: ring.height / 2 - root.lineWidth
                startAngle: 0; sweepAngle: 270
            }
        }
        RotationAnimation on rotation {
            running: root.visible && !AccessibilitySettings.reduceMotion
            from: 0; to: 360; duration: 1000; loops: Animation.Infinite
        }
    }
}
