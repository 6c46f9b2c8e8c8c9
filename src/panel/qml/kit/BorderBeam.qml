import QtQuick
import QtQuick.Shapes
import Quorvel

// A comet of colour running around a rounded outline once every `period` seconds: a 1-point line
// inside the edge and a soft glow on the inner side. Fill it over the view it decorates. With
// reduce motion on it stands still at -90 degrees. Decorative: no clicks, not read aloud.
Item {
    id: root

    property real radius: 26
    property bool active: false
    property real strength: 0.9
    property real period: 3.2
    property real angle: 0
    readonly property bool spinning: !AccessibilitySettings.reduceMotion

    enabled: false
    Accessible.ignored: true
    opacity: active ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }

    // Conic stop lists; the conical gradient starts at 3 o'clock and runs counter-clockwise in Qt,
    // so locations are mirrored (1 - location) to run clockwise as the beam does.
    component GlowGradient: ConicalGradient {
        centerX: root.width / 2; centerY: root.height / 2
        angle: -root.angle
        GradientStop { position: 0; color: "transparent" }
        GradientStop { position: 1 - 0.94; color: Qt.rgba(0.95, 0.38, 0.62, 0.65) }
        GradientStop { position: 1 - 0.88; color: Qt.rgba(0.62, 0.40, 0.95, 0.55) }
        GradientStop { position: 1 - 0.80; color: Qt.rgba(0.24, 0.70, 0.86, 0.70) }
        GradientStop { position: 1 - 0.72; color: Qt.rgba(0.30, 0.78, 0.48, 0.50) }
        GradientStop { position: 1 - 0.66; color: "transparent" }
        GradientStop { position: 1; color: "transparent" }
    }
    component LineGradient: ConicalGradient {
        centerX: root.width / 2; centerY: root.height / 2
        angle: -root.angle
        GradientStop { position: 0; color: "transparent" }
        GradientStop { position: 1 - 0.97; color: Qt.rgba(1, 1, 1, 0.75) }
        GradientStop { position: 1 - 0.92; color: Qt.rgba(1.00, 0.78, 0.88, 0.60) }
        GradientStop { position: 1 - 0.84; color: Qt.rgba(0.62, 0.88, 1.00, 0.45) }
        GradientStop { position: 1 - 0.74; color: Qt.rgba(0.62, 0.92, 0.74, 0.25) }
        GradientStop { position: 1 - 0.68; color: "transparent" }
        GradientStop { position: 1; color: "transparent" }
    }

    // The glow: the inner half of a 28-point band, fading inwards (stacked rings stand in for the blur).
    Repeater {
        model: 4
        GlassShape {
            required property int index
            anchors.fill: parent
            radius: root.radius
            ringWidth: 3.5 * (index + 1)
            opacity: root.strength * 0.25
            gradient: GlowGradient {}
        }
    }
    GlassShape {
        anchors.fill: parent
        radius: root.radius
        ringWidth: 1
        gradient: LineGradient {}
    }

    NumberAnimation on angle {
        running: root.active && root.spinning && root.visible
        from: 0
        to: 360
        duration: root.period * 1000
        loops: Animation.Infinite
    }
    onSpinningChanged: if (!spinning) angle = -90
    onActiveChanged: if (active) angle = spinning ? 0 : -90
    Component.onCompleted: if (!spinning) angle = -90
}
