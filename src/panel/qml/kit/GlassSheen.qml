import QtQuick
import QtQuick.Shapes

// The top-down sheen shared by the panel and floating surfaces.
GlassShape {
    id: root
    gradient: LinearGradient {
        x1: 0; y1: 0; x2: 0; y2: root.height
        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.018) }
        GradientStop { position: 0.16; color: Qt.rgba(1, 1, 1, 0.006) }
        GradientStop { position: 0.46; color: Qt.rgba(1, 1, 1, 0) }
    }
}
