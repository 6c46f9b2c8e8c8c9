import QtQuick
import Quorvel

// The blurred glass behind a dock card, rounded to `cornerRadius`.
GlassEffectView {
    property real cornerRadius: 22
    radius: cornerRadius
}
