import QtQuick

// The card's two soft shadows, falling toward the middle of the screen and downward: the card's
// rounded shape in black at 22% blurred over 24 points and at 30% over 9 points. Without shader
// effects each is its shape at a third of its opacity.
Item {
    id: root

    property bool leftEdge: false

    enabled: false

    component Shadow: EdgeDockBlurredShape {
        property real dx
        property real dy
        property real alpha
        x: root.leftEdge ? dx : -dx
        y: dy
        width: root.width
        height: root.height
        cornerRadius: 22
        color: Qt.rgba(0, 0, 0, alpha)
        cached: true
        paintsBlur: false
    }

    Shadow { objectName: "edgeDockShadowFar"; dx: 7; dy: 7; radius: 24; alpha: 0.22 }
    Shadow { objectName: "edgeDockShadowNear"; dx: 2; dy: 3; radius: 9; alpha: 0.30 }
}
