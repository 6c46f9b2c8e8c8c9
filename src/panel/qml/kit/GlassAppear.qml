import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvel

// The staggered entrance of a group revealed together: hidden (transparent, 10 lower, blurred by
// 3) until it first comes on screen, then fades in, rises and sharpens on the appear curve after
// index x 45 ms. It animates once; with reduce motion on it shows at once.
//
// The blur is a shader effect: the software renderer (previews, display tests) cannot draw one (a
// layer with an effect comes out empty there), so on it the element only fades and rises.
Item {
    id: root

    property int index: 0
    property bool shown: false
    default property alias content: holder.data

    readonly property bool canBlur: GraphicsInfo.api !== GraphicsInfo.Software
                                    && GraphicsInfo.api !== GraphicsInfo.Unknown

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function reveal() {
        if (shown)
            return;
        shown = true;
        if (AccessibilitySettings.reduceMotion) {
            holder.opacity = 1;
            holder.offset = 0;
            holder.blur = 0;
            return;
        }
        entrance.start();
    }

    Component.onCompleted: if (visible) reveal()
    onVisibleChanged: if (visible) reveal()

    Item {
        id: holder
        property real offset: 10
        // Blur radius in points (the Gaussian's standard deviation).
        property real blur: 3
        width: root.width
        height: root.height
        opacity: 0
        transform: Translate { y: holder.offset }
        // Only while blurred: once sharp the content draws directly again.
        layer.enabled: root.canBlur && blur > 0
        layer.effect: GaussianBlur {
            // The kernel is built once for 13 taps at deviation 3; the radius (in device pixels)
            // spreads the taps, so it scales the blur without rebuilding the shader.
            samples: 13
            deviation: 3
            radius: holder.blur * 2 * Screen.devicePixelRatio
            transparentBorder: true
        }
    }

    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: Math.max(0, root.index) * Theme.appearStagger }
        ParallelAnimation {
            GlassNumberAnimation { target: holder; property: "opacity"; to: 1 }
            GlassNumberAnimation { target: holder; property: "offset"; to: 0 }
            GlassNumberAnimation { target: holder; property: "blur"; to: 0 }
        }
    }
}
