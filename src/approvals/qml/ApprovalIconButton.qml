import QtQuick
import QtQuick.Templates as T
import Quorvel

// The kit's icon-only button: the symbol `symbol` in a 28 pt square, brighter and on a faint fill
// while hovered, shrunk to 0.92 while pressed (not with reduce motion), dim when disabled.
T.AbstractButton {
    id: root

    property string symbol: "xmark"
    property real symbolSize: 11
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    readonly property bool isHovering: hovered
    readonly property color labelColor: ApprovalKitLogic.iconButtonLabel(enabled, isHovering)
    readonly property color fillColor: ApprovalKitLogic.iconButtonFill(enabled, isHovering)

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 0
    scale: ApprovalKitLogic.iconButtonScale(pressed, reduceMotion)
    Accessible.name: text

    Behavior on scale {
        enabled: !root.reduceMotion
        NumberAnimation {
            duration: ApprovalKitLogic.glassPressDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ApprovalKitLogic.glassCurve
        }
    }

    // The fill, animated here; its shape is made only while it shows (at rest the fill is clear,
    // and a shape drawing nothing still cost its making in every header).
    property color shownFill: fillColor
    Behavior on shownFill {
        enabled: !root.reduceMotion
        ColorAnimation {
            duration: ApprovalKitLogic.glassHoverDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ApprovalKitLogic.glassCurve
        }
    }
    background: Loader {
        active: root.shownFill.a > 0
        sourceComponent: GlassShape {
            radius: 7
            color: root.shownFill
        }
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            size: root.symbolSize
            color: root.labelColor
            Behavior on color {
                enabled: !root.reduceMotion
                ColorAnimation {
                    duration: ApprovalKitLogic.glassHoverDuration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: ApprovalKitLogic.glassCurve
                }
            }
        }
    }

    ClickableCursor {
        active: root.enabled
    }
}
