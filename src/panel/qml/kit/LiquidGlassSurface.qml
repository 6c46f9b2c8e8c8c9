import QtQuick
import QtQuick.Shapes
import Quorvel

// A tinted glass surface of any corner radius; focus strengthens the rim and its highlight.
Item {
    id: root

    property real radius: 0
    property bool focused: false
    default property alias content: contentArea.data

    clip: true

    GlassEffectView {
        anchors.fill: parent
        radius: root.radius
    }
    GlassShape {
        id: tint
        anchors.fill: parent
        radius: root.radius
        gradient: LinearGradient {
            x1: tint.width * Theme.surfaceTintFrom.x; y1: tint.height * Theme.surfaceTintFrom.y
            x2: tint.width * Theme.surfaceTintTo.x; y2: tint.height * Theme.surfaceTintTo.y
            GradientStop { position: 0; color: Theme.surfaceTintStart }
            GradientStop { position: 1; color: Theme.surfaceTintEnd }
        }
    }
    Item {
        id: contentArea
        anchors.fill: parent
    }
    GlassShape {
        id: sheen
        anchors.fill: parent
        radius: root.radius
        gradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: sheen.height
            GradientStop { position: 0; color: Theme.surfaceSheenStart }
            GradientStop { position: Theme.surfaceSheenEndLocation; color: Theme.surfaceSheenEnd }
        }
    }
    GlassShape {
        anchors.fill: parent
        radius: root.radius
        ringWidth: 1
        color: Theme.rim
        opacity: root.focused ? 1 : 0.65
    }
    GlassShape {
        id: rimHighlight
        anchors.fill: parent
        radius: root.radius
        ringWidth: 1
        opacity: root.focused ? 1 : 0.6
        gradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: rimHighlight.height / 2
            GradientStop { position: 0; color: Theme.rimHighlight }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
