import QtQuick
import Quorvel

// The plain style of small buttons: the label as given, dimmed to 72 % while pressed.
GlassButtonBase {
    id: root
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: pressed ? 0.72 : 1
    pressTimingOnly: true
}
