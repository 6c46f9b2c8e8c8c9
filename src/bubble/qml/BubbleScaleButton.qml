import QtQuick
import Quorvel

// The press feedback of the bubble's and the card's buttons: the content shrinks to 0.92 while
// pressed, with the pointing hand over an enabled button.
Item {
    id: root

    property bool reduceMotion: AccessibilitySettings.reduceMotion
    default property alias content: face.data
    readonly property bool pressed: tap.pressed
    signal clicked()

    Item {
        id: face
        anchors.fill: parent
        scale: tap.pressed ? 0.92 : 1
        Behavior on scale {
            enabled: !root.reduceMotion
            NumberAnimation { duration: 120; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.glassCurve }
        }
    }
    TapHandler {
        id: tap
        enabled: root.enabled
        onTapped: root.clicked()
    }
    ClickableCursor {}
}
