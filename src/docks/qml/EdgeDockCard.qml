import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Quorvel

// The card a screen-edge dock shows its content on: a fixed column (300 points against the left
// edge, 340 against the right) 10 points off the screen edge and off the top and bottom, clipped
// to 22-point corners over the dock surface, rim, highlight and shadows. The rest of the window
// stays clear and takes no click. The content is the children, aligned to the card's top.
Item {
    id: root

    property bool leading: false
    readonly property real cardWidth: leading ? 300 : 340
    readonly property alias card: card
    default property alias content: body.data

    // The filler: sizes the card to the window and takes no click.
    Item {
        anchors.fill: parent
        enabled: false
    }
    EdgeDockShadows {
        anchors.fill: card
        leftEdge: root.leading
    }
    Item {
        id: card
        objectName: "edgeDockCard"
        x: root.leading ? 10 : root.width - 10 - width
        y: 10
        width: root.cardWidth
        height: Math.max(0, root.height - 20)
        EdgeDockCardSurface { anchors.fill: parent; edge: root.leading ? "left" : "right" }
        Item {
            id: body
            objectName: "edgeDockCardBody"
            anchors.fill: parent
            // A renderer with shader effects masks the content to the rounded card; the software
            // renderer has none and clips it to the rectangle.
            readonly property bool masks: GraphicsInfo.api !== GraphicsInfo.Software
                                          && GraphicsInfo.api !== GraphicsInfo.Unknown
            clip: !masks
            layer.enabled: masks
            layer.effect: Effects.OpacityMask { maskSource: cardShape }
        }
        Rectangle {
            id: cardShape
            anchors.fill: parent
            radius: 22
            visible: false
        }
        EdgeDockRim { anchors.fill: parent; edge: root.leading ? "left" : "right" }
        EdgeDockInnerHighlight { anchors.fill: parent }
    }
}
