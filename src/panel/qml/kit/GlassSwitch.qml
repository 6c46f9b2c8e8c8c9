import QtQuick
import QtQuick.Controls.Basic

// The on/off switch of the cards: a pill track with a round knob, tinted when on (white 85 % unless
// told otherwise), with no visible label. Drawn here rather than by the desktop's style, whose light
// colours would not sit on the dark glass.
Switch {
    id: control

    property color tint: Theme.tint

    padding: 0
    spacing: 0
    text: ""
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    background: null
    contentItem: null
    implicitWidth: leftPadding + rightPadding + indicator.implicitWidth
    implicitHeight: topPadding + bottomPadding + indicator.implicitHeight

    indicator: Rectangle {
        id: track
        implicitWidth: 34
        implicitHeight: 20
        x: control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? control.tint : Qt.rgba(1, 1, 1, control.hovered ? 0.20 : 0.14)
        border.width: 1
        border.color: control.checked ? Qt.rgba(0, 0, 0, 0.10) : Qt.rgba(1, 1, 1, 0.10)
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }

        GlassKnob {
            width: track.height - 4
            height: width
            x: control.checked ? track.width - width - 2 : 2
            y: 2
            pressed: control.pressed
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }

        GlassFocusRing { visible: control.visualFocus }
    }
}
