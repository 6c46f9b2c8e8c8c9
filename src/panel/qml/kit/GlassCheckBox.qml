import QtQuick
import QtQuick.Controls.Basic

// The check box of the sheets: a small rounded well that fills with the tint and shows a check when
// on, beside its label in the primary text colour. Drawn here rather than by the desktop's style,
// whose dark label and light box would not read on the dark glass. A caller may give its own
// `contentItem` (it is placed after the box by `leftPadding`, as the default label is).
CheckBox {
    id: control

    property color tint: Theme.tint

    spacing: 8
    padding: 2
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(Theme.bodySize)
    background: null

    indicator: Rectangle {
        id: box
        implicitWidth: 16
        implicitHeight: 16
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 4
        color: control.checked ? control.tint : Qt.rgba(1, 1, 1, control.hovered ? 0.16 : 0.10)
        border.width: 1
        border.color: control.checked ? Qt.rgba(0, 0, 0, 0.10) : Qt.rgba(1, 1, 1, 0.16)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }

        Symbol {
            anchors.centerIn: parent
            visible: control.checked
            name: "checkmark"
            size: 9
            color: Qt.rgba(0, 0, 0, 0.82)
        }

        GlassFocusRing { radius: 6; visible: control.visualFocus }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: Theme.textPrimary
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
