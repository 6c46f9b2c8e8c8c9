import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// A 28-point round icon button that grows to 104% under the pointer (not under reduce motion).
PlainClickableButton {
    id: root

    property string symbol
    property string help
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool hovering: hovered
    readonly property var look: TodoDockKit.roundButton(hovering)

    padding: 0
    Accessible.name: help
    PanelToolTip.visible: hovered && help.length > 0
    PanelToolTip.text: help

    contentItem: Item {
        implicitWidth: 28
        implicitHeight: 28
        scale: root.hovering && !root.reduceMotion ? 1.04 : 1
        Behavior on scale {
            enabled: !root.reduceMotion
            NumberAnimation { duration: TodoDockKit.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.hoverCurve }
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: root.look.fill
            border.width: 1
            border.color: root.look.stroke
        }
        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            size: 12
            color: root.look.ink
        }
    }
}
