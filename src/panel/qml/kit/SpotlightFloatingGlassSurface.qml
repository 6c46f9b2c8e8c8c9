import QtQuick
import QtQuick.Shapes
import Quorvel

// A dark floating surface whose lower part lets more of the material through.
Item {
    id: root

    property real radius: 0
    default property alias content: contentArea.data

    clip: true

    GlassEffectView {
        anchors.fill: parent
        radius: root.radius
    }
    // The body group fades from opaque (down to 42 % of the height) to 62 % at the bottom; each
    // layer carries that fall-off in its own stops, since the group cannot be masked without shaders.
    Item {
        anchors.fill: parent
        enabled: false
        Accessible.ignored: true
        GlassShape {
            id: body
            anchors.fill: parent
            radius: root.radius
            gradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: body.height
                GradientStop { position: 0; color: Qt.rgba(16 / 255, 17 / 255, 18 / 255, 0.96) }
                GradientStop { position: 0.42; color: Qt.rgba(22.7 / 255, 23.7 / 255, 24.7 / 255, 0.9516) }
                GradientStop { position: 0.5; color: Qt.rgba(24 / 255, 25 / 255, 26 / 255, 0.95 * 0.948) }
                GradientStop { position: 1; color: Qt.rgba(36 / 255, 37 / 255, 38 / 255, 0.94 * 0.62) }
            }
        }
        GlassGlow {
            anchors.fill: parent
            radius: root.radius
        }
        GlassSheen {
            anchors.fill: parent
            radius: root.radius
        }
    }
    Item {
        id: contentArea
        anchors.fill: parent
    }
    GlassShape {
        anchors.fill: parent
        radius: root.radius
        ringWidth: 0.8
        color: Qt.rgba(1, 1, 1, 0.085)
    }
}
