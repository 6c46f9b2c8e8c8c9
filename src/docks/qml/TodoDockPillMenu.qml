import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// A pull-down menu shown as a pill with a chevron; its entries are the children (MenuItem,
// MenuSeparator, Menu).
PlainClickableButton {
    id: root

    property string label
    property string mark
    property real maxTextWidth: -1
    property string help
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool hovering: hovered
    readonly property var look: TodoDockKit.pillMenu(hovering)
    readonly property alias menu: menu
    default property alias items: menu.contentData

    padding: 0
    onClicked: menu.opened ? menu.close() : menu.popup(root, 0, root.height + 4)
    PanelToolTip.visible: hovered && help.length > 0 && !menu.opened
    PanelToolTip.text: help

    contentItem: TodoDockPillLabel {
        text: root.label
        mark: root.mark
        trailingChevron: true
        maxTextWidth: root.maxTextWidth
        ink: root.look.ink
        fill: root.look.fill
        stroke: root.look.stroke
        Behavior on fill {
            enabled: !root.reduceMotion
            ColorAnimation { duration: TodoDockKit.hoverDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: TodoDockKit.hoverCurve }
        }
    }
    Menu { id: menu }
}
