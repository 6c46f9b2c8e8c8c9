import QtQuick
import Quorvel

// The dock card's layered background: glass, the dark fill (solid under reduce transparency), a
// faint glow in the top corner on the screen-edge side and the top sheen. Takes no pointer input.
Item {
    id: root

    property string edge: "right"
    property bool reduceTransparency: AccessibilitySettings.reduceTransparency

    enabled: false

    EdgeDockGlass { anchors.fill: parent; cornerRadius: 22 }
    GlassSolidFill {
        anchors.fill: parent
        radius: 22
        visible: root.reduceTransparency
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        visible: !root.reduceTransparency
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(5 / 255, 6 / 255, 7 / 255, 0.97) }
            GradientStop { position: 0.28; color: Qt.rgba(8 / 255, 9 / 255, 10 / 255, 0.86) }
            GradientStop { position: 0.64; color: Qt.rgba(12 / 255, 13 / 255, 14 / 255, 0.65) }
            GradientStop { position: 1; color: Qt.rgba(18 / 255, 19 / 255, 20 / 255, 0.46) }
        }
    }
    Rectangle {
        // The glow: 300 points of radius from the top corner on the screen-edge side.
        x: (root.edge === "left" ? 0.06 : 0.94) * root.width - 300
        y: 0.015 * root.height - 300
        width: 600
        height: 600
        radius: 300
        opacity: 0.018
        color: Qt.rgba(218 / 255, 224 / 255, 230 / 255, 1)
        visible: false
    }
    GlassSheen { anchors.fill: parent; radius: 22 }
}
