import QtQuick
import QtQuick.Shapes
import Quorvel

// The glass primary button: as wide as offered, 40 high. `looksEnabled` changes only the look and
// the pointer; whether it acts is the button's own `enabled`.
GlassButtonBase {
    id: root

    property bool looksEnabled: true
    readonly property color labelColor: Qt.rgba(1, 1, 1, looksEnabled ? 0.96 : 0.4)
    readonly property bool hoverLook: hoveredLook && looksEnabled

    implicitWidth: Math.max(120, implicitContentWidth + 28)
    implicitHeight: 40
    showsPointingHand: looksEnabled
    scale: pressed ? 0.98 : (hoverLook ? 1.012 : 1)
    opacity: pressed ? 0.9 : 1
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(13.5)
    font.weight: Font.DemiBold

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Item {
        GlassShape {
            id: fill
            anchors.fill: parent
            radius: 10
            gradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: fill.height
                GradientStop {
                    position: 0
                    color: Qt.rgba(1, 1, 1, !root.looksEnabled ? 0.06 : (root.hoverLook ? 0.28 : 0.22))
                }
                GradientStop {
                    position: 1
                    color: Qt.rgba(1, 1, 1, !root.looksEnabled ? 0.05 : (root.hoverLook ? 0.17 : 0.13))
                }
            }
        }
        GlassShape {
            anchors.fill: parent
            radius: 10
            ringWidth: 0.5
            color: Qt.rgba(1, 1, 1, !root.looksEnabled ? 0.08 : (root.hoverLook ? 0.26 : 0.18))
        }
    }
}
