import QtQuick
import Quorvel

// A glass button that keeps its label's own look and shrinks to `pressedScale` while pressed;
// 92 % opaque at rest, full under the pointer.
GlassButtonBase {
    id: root
    property real pressedScale: 0.97
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    scale: pressed ? pressedScale : 1
    opacity: pressed ? 0.8 : (hovered ? 1 : 0.92)
}
