import QtQuick
import Quorvel

// A 26-point square icon button of the bubble's rail. It highlights under the pointer and reports
// its hover with its horizontal centre in `pill`'s coordinates.
Item {
    id: root

    property string symbol
    property real symbolRotation: 0
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    property Item pill
    readonly property bool hovering: hover.hovered
    signal clicked()
    signal hoverReported(bool inside, real centerX)

    width: 26
    height: 26

    BubbleScaleButton {
        anchors.fill: parent
        reduceMotion: root.reduceMotion
        onClicked: root.clicked()
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Qt.rgba(1, 1, 1, root.hovering ? 0.11 : 0)
            Behavior on color {
                enabled: !root.reduceMotion
                ColorAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.glassCurve }
            }
        }
        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            size: 11.5
            color: Qt.rgba(1, 1, 1, root.hovering ? 0.97 : 0.72)
            rotation: root.symbolRotation
            Behavior on rotation {
                enabled: !root.reduceMotion
                NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.glassCurve }
            }
            Behavior on color {
                enabled: !root.reduceMotion
                ColorAnimation { duration: 150; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.glassCurve }
            }
        }
    }
    HoverHandler {
        id: hover
        onHoveredChanged: {
            const centre = root.pill ? root.mapToItem(root.pill, root.width / 2, 0).x : 0
            root.hoverReported(hovered, centre)
        }
    }
}
