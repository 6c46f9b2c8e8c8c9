import QtQuick
import QtQuick.Shapes
import Quorvel

// The workflow state of a Linear issue, 14 by 14: backlog's dashed ring, started's ring with a
// half disc, completed's accent disc with a check, canceled's grey disc with a cross, else a ring.
Item {
    id: root

    // The state type, or undefined.
    property var stateType
    readonly property string glyph: TodoDockKit.linearGlyph(stateType)
    readonly property color accent: { EdgeDockTheme.revision; return EdgeDockTheme.accent }

    implicitWidth: 14
    implicitHeight: 14
    Accessible.ignored: true

    // Rings: drawn inside the frame (the stroke's centre line 0.7 in from the edge).
    Shape {
        objectName: "glyphRing"
        anchors.fill: parent
        visible: root.glyph !== "completed" && root.glyph !== "canceled"
        ShapePath {
            strokeWidth: 1.4
            strokeColor: root.glyph === "backlog" ? TodoDockKit.stateMuted
                : root.glyph === "started" ? root.accent : Qt.rgba(1, 1, 1, 0.58)
            fillColor: "transparent"
            strokeStyle: root.glyph === "backlog" ? ShapePath.DashLine : ShapePath.SolidLine
            dashPattern: [2 / 1.4, 1.8 / 1.4]
            PathAngleArc {
                centerX: 7; centerY: 7
                radiusX: 6.3; radiusY: 6.3
                startAngle: -90; sweepAngle: 360
            }
        }
    }
    TodoDockHalfDisc {
        visible: root.glyph === "started"
        x: 3.2; y: 3.2
        width: 14 - 6.4; height: 14 - 6.4
        color: root.accent
    }
    Rectangle {
        objectName: "glyphDisc"
        visible: root.glyph === "completed" || root.glyph === "canceled"
        anchors.fill: parent
        radius: 7
        color: root.glyph === "completed" ? root.accent : TodoDockKit.stateMuted
        Symbol {
            anchors.centerIn: parent
            name: root.glyph === "completed" ? "checkmark" : "xmark"
            size: root.glyph === "completed" ? 7 : 6.5
            color: Qt.rgba(0, 0, 0, root.glyph === "completed" ? 0.8 : 0.7)
        }
    }
}
