import QtQuick
import QtQuick.Shapes
import Quorvel

// What covers the panel card while files are dragged over it: a dim fill, a dashed border 4 in
// from its edge and "Drop to attach".
Item {
    id: root

    property bool shown: false

    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 320; easing.type: Easing.Bezier; easing.bezierCurve: [0.23, 1, 0.32, 1, 1, 1] }
    }

    Rectangle {
        anchors.fill: parent
        radius: 26
        color: Qt.rgba(0, 0, 0, 0.32)
    }
    Shape {
        anchors.fill: parent
        anchors.margins: 4
        ShapePath {
            id: border
            strokeColor: Qt.rgba(1, 1, 1, 0.6)
            strokeWidth: 1.5
            strokeStyle: ShapePath.DashLine
            dashPattern: [7 / 1.5, 5 / 1.5]
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            fillColor: "transparent"
            readonly property real w: root.width - 8 - 1.5
            readonly property real h: root.height - 8 - 1.5
            readonly property real r: 22
            startX: 0.75 + r
            startY: 0.75
            PathLine { x: 0.75 + border.w - border.r; y: 0.75 }
            PathArc { x: 0.75 + border.w; y: 0.75 + border.r; radiusX: border.r; radiusY: border.r }
            PathLine { x: 0.75 + border.w; y: 0.75 + border.h - border.r }
            PathArc { x: 0.75 + border.w - border.r; y: 0.75 + border.h; radiusX: border.r; radiusY: border.r }
            PathLine { x: 0.75 + border.r; y: 0.75 + border.h }
            PathArc { x: 0.75; y: 0.75 + border.h - border.r; radiusX: border.r; radiusY: border.r }
            PathLine { x: 0.75; y: 0.75 + border.r }
            PathArc { x: 0.75 + border.r; y: 0.75; radiusX: border.r; radiusY: border.r }
        }
    }
    Column {
        anchors.centerIn: parent
        spacing: 8
        opacity: 0.92
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "arrow.down.doc.fill"
            size: 26
            color: "white"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Drop to attach"
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(14)
            font.weight: Font.DemiBold
            color: "white"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "PDF, Word, or text file"
            font.family: Theme.fontFamily
            font.pointSize: Theme.textSize(11)
            color: Qt.rgba(1, 1, 1, 0.55)
        }
    }
}
