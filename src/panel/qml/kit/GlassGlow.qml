import QtQuick
import QtQuick.Shapes

// The faint radial glow from above the top edge, shared by the panel and floating surfaces.
GlassShape {
    id: root
    gradient: RadialGradient {
        centerX: root.width * 0.42; centerY: -root.height * 0.18; centerRadius: 360
        focalX: centerX; focalY: centerY; focalRadius: 0
        GradientStop { position: 0; color: Qt.rgba(218 / 255, 224 / 255, 230 / 255, 0.018) }
        GradientStop { position: 0.42; color: Qt.rgba(218 / 255, 224 / 255, 230 / 255, 0.006) }
        GradientStop { position: 1; color: Qt.rgba(218 / 255, 224 / 255, 230 / 255, 0) }
    }
}
