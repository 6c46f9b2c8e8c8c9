import QtQuick
import QtQuick.Layouts
import Quorvel

// The sign-in window's primary button: white, 42 high, full width; its label is the title with a
// trailing arrow, or only a dark spinner while `loading`. `looksEnabled` draws the dim look; the
// window disables the button itself when it cannot act.
GlassButtonBase {
    id: root

    property bool loading: false
    property bool looksEnabled: true
    readonly property color ink: Qt.rgba(19 / 255, 20 / 255, 24 / 255, 1)

    implicitHeight: 42
    implicitWidth: 240
    leftPadding: 14
    rightPadding: 14
    showsPointingHand: looksEnabled
    // 0 at rest, 1 pressed; only the pressed state animates (scale and fill), not the enabled look.
    property real pressAmount: pressed ? 1 : 0
    scale: 1 - 0.015 * pressAmount
    Accessible.name: text

    Behavior on pressAmount {
        enabled: !AccessibilitySettings.reduceMotion
        NumberAnimation { duration: 120; easing.type: Easing.OutQuad }
    }

    background: GlassShape {
        radius: 9
        color: Qt.rgba(1, 1, 1, !root.looksEnabled ? 0.24 : 0.90 - 0.18 * root.pressAmount)
    }
    contentItem: Item {
        opacity: root.looksEnabled ? 1 : 0.46
        SmallSpinner {
            anchors.centerIn: parent
            visible: root.loading
            color: root.ink
        }
        RowLayout {
            anchors.fill: parent
            visible: !root.loading
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: root.text
                font.family: Theme.fontFamily
                font.pointSize: Theme.textSize(12.5)
                font.weight: Font.DemiBold
                color: root.ink
                verticalAlignment: Text.AlignVCenter
            }
            Symbol {
                name: "arrow.right"
                size: 11
                color: root.ink
            }
        }
    }
}
