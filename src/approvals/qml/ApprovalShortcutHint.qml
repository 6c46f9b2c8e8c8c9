import QtQuick
import Quorvel

// The key hint inside a button a card binds to Ctrl+Return; it binds no key itself.
Text {
    property color tint: ApprovalKitLogic.textPrimary

    text: ApprovalKitLogic.shortcutHint
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(10.5)
    font.weight: Font.Medium
    color: tint
    opacity: 0.5
    Accessible.ignored: true
}
