import QtQuick
import Quorvel

// A part of the sign-in form that comes and goes. When `shown` changes, its room in the column
// (with the gaps it brings, so the column itself uses no spacing around it) opens or closes with
// an ease-out over `duration` ms while the content fades; with `slides` set the content also moves
// in from the top edge and back out to it. Created shown it is there at once; with reduce motion
// every change takes effect at once. Gone, it takes no room, focus or clicks; leaving, no clicks.
// The content goes in as a child as wide as the reveal (`width: parent.width`).
Item {
    id: root

    property bool shown: false
    property bool slides: false
    property int duration: 180
    property real topGap: 0
    property real bottomGap: 0
    default property alias content: holder.data

    // 0: gone, 1: in place.
    property real progress: shown ? 1 : 0
    Behavior on progress {
        enabled: !AccessibilitySettings.reduceMotion
        NumberAnimation { duration: root.duration; easing.type: Easing.OutQuad }
    }

    implicitWidth: holder.children.length > 0 ? holder.children[0].implicitWidth : 0
    implicitHeight: progress * (topGap + holder.height + bottomGap)
    visible: shown || progress > 0

    Item {
        id: holder
        width: root.width
        height: childrenRect.height
        // Sliding, the content's bottom edge follows the opening edge of its room.
        y: root.slides ? root.progress * (root.topGap + height) - height : root.topGap
        opacity: root.progress
        enabled: root.shown
    }
}
