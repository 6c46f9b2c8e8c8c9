import QtQuick
import QtQuick.Shapes
import Quorvel

// The flat background of glass cards: gradient fill behind, gradient hairline over the content.
// No material and no clipping: content may overflow the card.
Item {
    id: root

    readonly property real radius: 18
    default property alias content: contentArea.data

    implicitWidth: contentArea.childrenRect.width
    implicitHeight: contentArea.childrenRect.height

    GlassShape {
        id: fill
        anchors.fill: parent
        radius: root.radius
        gradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: fill.height
            GradientStop { position: 0; color: Theme.cardFillTop }
            GradientStop { position: 1; color: Theme.cardFillBottom }
        }
    }
    Item {
        id: contentArea
        anchors.fill: parent
    }
    GlassShape {
        id: stroke
        anchors.fill: parent
        radius: root.radius
        ringWidth: 0.75
        gradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: stroke.height
            GradientStop { position: 0; color: Theme.cardStrokeTop }
            GradientStop { position: 1; color: Theme.cardStrokeBottom }
        }
    }
}
