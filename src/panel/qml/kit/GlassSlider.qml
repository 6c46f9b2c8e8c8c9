import QtQuick
import QtQuick.Controls.Basic

// The cards' slider: a thin pill groove, filled up to the value with the tint (white 85 % unless told
// otherwise), and a round knob. Drawn here rather than by the desktop's style, whose blue groove and
// square handle would not sit on the dark glass.
Slider {
    id: control

    property color tint: Theme.tint

    padding: 0
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    implicitWidth: 200
    implicitHeight: 20

    background: Rectangle {
        x: control.leftPadding + knob.width / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth - knob.width
        height: 4
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.14)

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: control.tint
        }
    }

    handle: GlassKnob {
        id: knob
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 18
        implicitHeight: 18
        pressed: control.pressed

        GlassFocusRing { visible: control.visualFocus }
    }
}
