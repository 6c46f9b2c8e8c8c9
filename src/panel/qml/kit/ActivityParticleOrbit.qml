import QtQuick
import Quorvel

// Fourteen dots on a turning sphere (one turn every 3.2 s, in step with every other sphere on
// screen); nearer dots larger and brighter. Still at phase 0 when not animating or with reduce
// motion on. Decorative.
Item {
    id: root

    property bool isAnimating: true
    property real size: 16
    property real phase: 0
    readonly property bool moving: isAnimating && !AccessibilitySettings.reduceMotion && visible

    implicitWidth: size
    implicitHeight: size
    enabled: false
    Accessible.ignored: true

    onMovingChanged: if (!moving) phase = 0

    FrameAnimation {
        running: root.moving
        onTriggered: root.phase = ActivityEffects.orbitPhaseNow()
    }

    Repeater {
        model: ActivityEffects.orbitFrame(root.phase, root.width, root.height)
        Rectangle {
            required property var modelData
            x: modelData.x - modelData.diameter / 2
            y: modelData.y - modelData.diameter / 2
            width: modelData.diameter
            height: modelData.diameter
            radius: modelData.diameter / 2
            antialiasing: true
            color: Qt.rgba(1, 1, 1, modelData.opacity)
        }
    }
}
