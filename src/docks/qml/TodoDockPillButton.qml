import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// A pill button of the to-do dock; `role` is "normal", "primary" (accent fill) or "destructive".
// Disabled, it is drawn at 40% and never takes the hover look.
PlainClickableButton {
    id: root

    property string label
    property string symbol
    property string mark
    property string role: "normal"
    property string help
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool hovering: hovered && enabled
    readonly property var look: { EdgeDockTheme.revision; return TodoDockKit.pillButton(role, hovering, enabled) }

    opacity: enabled ? (pressed ? 0.72 : 1) : 0.4
    padding: 0
    showsPointingHand: enabled
    Accessible.name: label
    PanelToolTip.visible: hovered && help.length > 0
    PanelToolTip.text: help

    contentItem: TodoDockPillLabel {
        text: root.label
        symbol: root.symbol
        mark: root.mark
        ink: root.look.ink
        fill: root.look.fill
        stroke: root.look.stroke
        weight: root.look.semibold ? Font.DemiBold : Font.Medium
        Behavior on fill {
            enabled: !root.reduceMotion
            ColorAnimation { duration: TodoDockKit.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.hoverCurve }
        }
        Behavior on ink {
            enabled: !root.reduceMotion
            ColorAnimation { duration: TodoDockKit.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.hoverCurve }
        }
    }
}
