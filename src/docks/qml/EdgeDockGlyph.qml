import QtQuick
import QtQuick.Controls.Basic
import Quorvel

// The docks' icon button: rest ink that brightens and grows a little under the pointer.
Item {
    id: root

    property string symbol
    property real size: 12
    property real target: 22
    property string help
    property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool hovering: hover.hovered
    signal clicked()

    implicitWidth: target
    implicitHeight: target

    Symbol {
        anchors.centerIn: parent
        name: root.symbol
        size: root.size
        color: root.hovering && root.enabled ? EdgeDockPalette.hoverInk : EdgeDockPalette.restInk
        scale: root.hovering && root.enabled && !root.reduceMotion ? 1.08 : 1
        Behavior on scale {
            enabled: !root.reduceMotion
            NumberAnimation { duration: EdgeDockPalette.quickDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: EdgeDockPalette.quickCurve }
        }
    }
    HoverHandler { id: hover }
    TapHandler { enabled: root.enabled; onTapped: root.clicked() }
    ClickableCursor {}
    PanelToolTip.visible: hover.hovered && root.help.length > 0
    PanelToolTip.text: root.help
}
