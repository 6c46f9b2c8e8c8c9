import QtQuick
import Quorvel

// The projects screen's own buttons: the label scaled while pressed and drawn at 85 %.
GlassButtonBase {
    id: root
    property real pressScale: 0.96
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    pressTimingOnly: true
    transform: Scale {
        origin.x: root.width / 2
        origin.y: root.height / 2
        xScale: root.pressed ? root.pressScale : 1
        yScale: root.pressed ? root.pressScale : 1
        Behavior on xScale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        Behavior on yScale { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }
    opacity: pressed ? 0.85 : 1
}
