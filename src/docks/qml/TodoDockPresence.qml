import QtQuick
import Quorvel

// A part of the to-do dock that comes and goes with `shown`. It fades with the dock curve while its
// content moves by `offset` points at the hidden end (negative: up), or, with `slides`, in from the
// top edge of its room; the room it takes follows the same progress (its height in a column, its
// width in a row with `horizontal`), so what sits after it moves along. Created shown it is there at
// once; under reduce motion every change takes effect at once. Gone, it takes no room and is not
// drawn; leaving, it takes no clicks. `present` holds until the fade-out ends: content made on
// demand binds a Loader's `active` to it. The content goes in as its child.
Item {
    id: root

    property bool shown: false
    property real offset: 0
    property bool slides: false
    property bool horizontal: false
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    default property alias content: holder.data

    // 0: gone, 1: in place.
    property real progress: shown ? 1 : 0
    readonly property bool present: shown || progress > 0
    Behavior on progress {
        enabled: !root.reduceMotion
        NumberAnimation {
            duration: TodoDockKit.dockDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: TodoDockKit.dockCurve
        }
    }

    implicitWidth: horizontal ? progress * holder.width : 0
    implicitHeight: horizontal ? holder.height : progress * holder.height
    visible: present

    Item {
        id: holder
        width: root.horizontal ? childrenRect.width : root.width
        height: childrenRect.height
        y: root.slides ? (root.progress - 1) * height : root.offset * (1 - root.progress)
        opacity: root.progress
        enabled: root.shown
    }
}
