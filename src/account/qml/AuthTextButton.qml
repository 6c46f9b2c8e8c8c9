import QtQuick
import Quorvel

// A small text button: 11 medium, secondary white, primary white while pressed; no background.
GlassButtonBase {
    id: root
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.name: text
    contentItem: Text {
        id: label
        text: root.text
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(11)
        font.weight: Font.Medium
        color: root.pressed ? Theme.textPrimary : Theme.textSecondary
    }
}
