import QtQuick
import Quorvel

// The chrome of a whole row: 12/10 points of padding inside, a 10-point rounded fill while hovered
// (5%) or open (3.5%), and 4/1 points of padding outside. The row's content is the children.
Item {
    id: root

    property bool hovering: false
    property bool isOpen: false
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    default property alias content: inner.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: inner.childrenRect.width + 32
    implicitHeight: inner.childrenRect.height + 22

    Rectangle {
        objectName: "rowChromeFill"
        x: 4
        y: 1
        width: parent.width - 8
        height: parent.height - 2
        radius: 10
        color: TodoDockKit.rowChromeFill(root.hovering, root.isOpen)
        Behavior on color {
            enabled: !root.reduceMotion
            ColorAnimation { duration: TodoDockKit.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.hoverCurve }
        }
    }
    Item {
        id: inner
        x: 16
        y: 11
        width: parent.width - 32
        height: childrenRect.height
    }
}
