import QtQuick
import Quorvel

// The dark backdrop of a screen laid over a dock's content: the palette's backdrop gradient, top to
// bottom. It fades in and out with its opacity (at once under reduce motion), shows only while
// not fully faded, and keeps the pointer from what lies under it.
Rectangle {
    id: root

    readonly property var stops: EdgeDockPalette.backdrop

    visible: opacity > 0
    gradient: Gradient {
        GradientStop { position: root.stops[0].position; color: root.stops[0].color }
        GradientStop { position: root.stops[1].position; color: root.stops[1].color }
        GradientStop { position: root.stops[2].position; color: root.stops[2].color }
    }
    Behavior on opacity {
        enabled: !AccessibilitySettings.reduceMotion
        NumberAnimation { duration: EdgeDockPalette.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: EdgeDockPalette.standardCurve }
    }
    MouseArea { anchors.fill: parent; hoverEnabled: true }
}
