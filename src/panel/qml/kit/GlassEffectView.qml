import QtQuick
import Quorvel

// The behind-window material. Where the compositor blurs what lies behind the window
// (WindowEffects.blurAvailable) this layer is light and lets the blur show; elsewhere it draws the
// dark solid that stands in for the material. Like the material, it ignores reduce transparency.
Rectangle {
    color: WindowEffects.blurAvailable
           ? Qt.rgba(22 / 255, 23 / 255, 27 / 255, 0.35)
           : Qt.rgba(22 / 255, 23 / 255, 27 / 255, 1)
    enabled: false
    Accessible.ignored: true
}
