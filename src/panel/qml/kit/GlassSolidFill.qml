import QtQuick
import QtQuick.Shapes
import Quorvel

// The dark solid body of the glass surfaces (the main panel's, and the docks' card under reduce
// transparency).
GlassShape {
    id: root
    gradient: LinearGradient {
        x1: 0; y1: 0; x2: 0; y2: root.height
        GradientStop { position: 0; color: Qt.rgba(5 / 255, 6 / 255, 7 / 255, 0.97) }
        GradientStop { position: 0.24; color: Qt.rgba(8 / 255, 9 / 255, 10 / 255, 0.96) }
        GradientStop { position: 0.58; color: Qt.rgba(12 / 255, 13 / 255, 14 / 255, 0.95) }
        GradientStop { position: 1; color: Qt.rgba(18 / 255, 19 / 255, 20 / 255, 0.94) }
    }
}
