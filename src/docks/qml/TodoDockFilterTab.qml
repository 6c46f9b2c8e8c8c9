import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// One lens tab: a pill whose title is cut in the middle beyond 140 points.
PlainClickableButton {
    id: root

    property string title
    property string mark
    property bool selected: false
    property string help
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool hovering: hovered
    readonly property var look: TodoDockKit.filterTab(selected, hovering)

    padding: 0
    Accessible.name: title
    Accessible.selected: selected
    PanelToolTip.visible: hovered && help.length > 0
    PanelToolTip.text: help

    contentItem: TodoDockPillLabel {
        text: root.title
        mark: root.mark
        maxTextWidth: 140
        ink: root.look.ink
        fill: root.look.fill
        stroke: root.look.stroke
        weight: root.look.semibold ? Font.DemiBold : Font.Medium
        Behavior on fill {
            enabled: !root.reduceMotion
            ColorAnimation { duration: TodoDockKit.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.hoverCurve }
        }
    }
}
