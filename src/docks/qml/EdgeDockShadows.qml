import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// The card's two soft shadows, falling toward the middle of the screen and downward: the card's
// rounded shape in black at 22% blurred over 24 points and at 30% over 9 points. A renderer with
// shader effects blurs them; the software renderer draws each as its shape at a third of its opacity.
Item {
    id: root

    property bool leftEdge: false
    readonly property bool blurs: GraphicsInfo.api !== GraphicsInfo.Software
                                  && GraphicsInfo.api !== GraphicsInfo.Unknown

    enabled: false

    component Shadow: Item {
        id: shadow
        property real dx
        property real dy
        property real blur
        property real alpha
        anchors.fill: parent
        anchors.leftMargin: root.leftEdge ? dx : -dx
        anchors.rightMargin: root.leftEdge ? -dx : dx
        anchors.topMargin: dy
        anchors.bottomMargin: -dy
        Effects.RectangularGlow {
            visible: root.blurs
            anchors.fill: parent
            glowRadius: shadow.blur
            spread: 0
            cornerRadius: 22 + shadow.blur
            color: Qt.rgba(0, 0, 0, shadow.alpha)
        }
        Rectangle {
            visible: !root.blurs
            anchors.fill: parent
            radius: 22
            color: Qt.rgba(0, 0, 0, shadow.alpha / 3)
        }
    }

    Shadow { objectName: "edgeDockShadowFar"; dx: 7; dy: 7; blur: 24; alpha: 0.22 }
    Shadow { objectName: "edgeDockShadowNear"; dx: 2; dy: 3; blur: 9; alpha: 0.30 }
}
