import QtQuick
import QtQuick.Shapes
import Quorvel

// The surface of the main floating panel: material, dark body, glow and sheen behind the content;
// rim and inner highlight over it. Focus brightens glow, sheen, rim and highlight; callers ease it.
Item {
    id: root

    property bool focused: false
    readonly property real radius: 26
    default property alias content: contentArea.data

    clip: true

    GlassEffectView {
        anchors.fill: parent
        radius: root.radius
    }
    GlassSolidFill {
        id: body
        anchors.fill: parent
        radius: root.radius
    }
    GlassGlow {
        anchors.fill: parent
        radius: root.radius
        opacity: root.focused ? 1 : 0.62
    }
    GlassSheen {
        anchors.fill: parent
        radius: root.radius
        opacity: root.focused ? 1 : 0.72
    }
    Item {
        id: contentArea
        anchors.fill: parent
    }
    GlassShape {
        id: rim
        anchors.fill: parent
        radius: root.radius
        ringWidth: root.focused ? 1 : 0.75
        gradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: rim.height
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.12) }
            GradientStop { position: 0.22; color: Qt.rgba(1, 1, 1, 0.065) }
            GradientStop { position: 0.58; color: Qt.rgba(1, 1, 1, 0.07) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0.14) }
        }
    }
    GlassShape {
        id: highlight
        anchors.fill: parent
        radius: root.radius
        inset: 1
        ringWidth: 0.75
        gradient: LinearGradient {
            x1: highlight.width / 2; y1: 0; x2: highlight.width / 2; y2: highlight.height * 0.34
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, root.focused ? 0.045 : 0.025) }
            GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
        }
    }
}
