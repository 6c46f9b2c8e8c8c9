import QtQuick
import Quorvel

// A muted text with a band of light sweeping from the leading to the trailing edge every 2.4 s.
// The band is drawn as nested clips of a highlight copy of the text (brighter towards its middle),
// since masking by the letter shapes needs shader effects that not every backend has.
Item {
    id: root

    property string text
    property real size: 12
    property int weight: Font.Normal
    property bool isAnimating: true
    property int elide: Text.ElideMiddle
    readonly property bool sweeping: isAnimating && !AccessibilitySettings.reduceMotion
    readonly property color baseColor: Qt.rgba(0.76, 0.78, 0.81, 0.56)
    readonly property color highlightColor: Qt.rgba(0.93, 0.95, 0.98, 1)
    readonly property real bandWidth: Math.max(0.72 * Math.max(width, 1), 32)
    // Left edge of the band: -bandWidth at rest, width + bandWidth at the far end.
    property real bandX: -bandWidth

    implicitWidth: base.implicitWidth
    implicitHeight: base.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Text {
        id: base
        width: root.width
        text: root.text
        elide: root.elide
        font.family: Theme.fontFamily
        font.pointSize: Theme.textSize(root.size)
        font.weight: root.weight
        color: root.baseColor
    }

    // Bands of the stop list: 0.26-0.74 at 0.10, 0.42-0.58 at 0.34, a narrow core at 0.95.
    Repeater {
        model: [[0.26, 0.74, 0.10], [0.42, 0.58, 0.34 - 0.10], [0.47, 0.53, 0.95 - 0.34]]
        Item {
            required property var modelData
            visible: root.sweeping
            x: root.bandX + modelData[0] * root.bandWidth
            width: (modelData[1] - modelData[0]) * root.bandWidth
            height: root.height
            clip: true
            enabled: false
            Text {
                x: -parent.x
                width: root.width
                text: root.text
                elide: root.elide
                font: base.font
                color: Qt.rgba(root.highlightColor.r, root.highlightColor.g, root.highlightColor.b, modelData[2])
            }
        }
    }

    NumberAnimation on bandX {
        running: root.sweeping && root.visible
        from: -root.bandWidth
        to: root.width + root.bandWidth
        duration: 2400
        loops: Animation.Infinite
    }
    onSweepingChanged: if (!sweeping) bandX = -bandWidth
}
