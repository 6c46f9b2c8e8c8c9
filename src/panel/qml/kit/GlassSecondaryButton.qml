import QtQuick
import Quorvel

// The glass secondary button: a capsule 30 high with 14 of padding each side.
GlassButtonBase {
    id: root

    property bool destructive: false
    readonly property color destructiveRed: Qt.rgba(1, 69 / 255, 58 / 255, 1)

    implicitWidth: implicitContentWidth + 28
    implicitHeight: 30
    leftPadding: 14
    rightPadding: 14
    scale: pressed ? 0.97 : 1
    opacity: pressed ? 0.82 : 1
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(12.5)
    font.weight: Font.Medium

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.destructive ? Qt.rgba(root.destructiveRed.r, root.destructiveRed.g, root.destructiveRed.b, 0.85)
                                : Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: height / 2
        color: root.destructive
               ? Qt.rgba(root.destructiveRed.r, root.destructiveRed.g, root.destructiveRed.b,
                         root.hoveredLook ? 0.18 : 0.12)
               : (root.hoveredLook ? Theme.controlFillHover : Theme.controlFill)
        Behavior on color {
            enabled: !AccessibilitySettings.reduceMotion
            GlassColorAnimation { press: root.lastChangeWasPress }
        }
    }
}
