import QtQuick
import Quorvel

// The layered backdrop of the sign-in and first-run windows: material, dark tint, top glow.
Item {
    enabled: false
    Accessible.ignored: true
    GlassEffectView { anchors.fill: parent }
    Rectangle { anchors.fill: parent; color: Qt.rgba(8 / 255, 9 / 255, 12 / 255, 0.56) }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        height: parent.height * 0.42
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.045) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
