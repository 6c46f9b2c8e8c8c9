import QtQuick
import Quorvel

// The staggered entrance of a group revealed together: hidden (transparent, 10 lower) until it
// first comes on screen, then fades in and rises on the appear curve after index x 45 ms. It
// animates once; with reduce motion on it shows at once.
Item {
    id: root

    property int index: 0
    property bool shown: false
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function reveal() {
        if (shown)
            return;
        if (AccessibilitySettings.reduceMotion) {
            shown = true;
            holder.opacity = 1;
            holder.offset = 0;
            return;
        }
        shown = true;
        entrance.start();
    }

    Component.onCompleted: if (visible) reveal()
    onVisibleChanged: if (visible) reveal()

    Item {
        id: holder
        property real offset: 10
        width: root.width
        height: root.height
        opacity: 0
        transform: Translate { y: holder.offset }
    }

    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: Math.max(0, root.index) * Theme.appearStagger }
        ParallelAnimation {
            GlassNumberAnimation { target: holder; property: "opacity"; to: 1 }
            GlassNumberAnimation { target: holder; property: "offset"; to: 0 }
        }
    }
}
