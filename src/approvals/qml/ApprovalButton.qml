import QtQuick
import QtQuick.Templates as T
import Quorvel

// The approval kit's text button: a label in a rounded rectangle drawn by `role` ("primary",
// "secondary", "warning", "destructive", "quiet") and state, regular or `compact`, at least
// `minWidth` wide (0: no minimum). A disabled button (or one in a disabled view) has one dim look.
T.AbstractButton {
    id: root

    property string role: "primary"
    property bool compact: false
    property real minWidth: 0
    readonly property bool reduceMotion: AccessibilitySettings.reduceMotion
    // Starts false; on a disabled button hovering changes nothing.
    readonly property bool isHovering: hovered
    readonly property color labelColor: ApprovalButtonLogic.labelColor(role, enabled, isHovering)
    readonly property color fillColor: ApprovalButtonLogic.fillColor(role, enabled, isHovering)
    readonly property color borderColor: ApprovalButtonLogic.borderColor(role, enabled, isHovering)

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: ApprovalButtonLogic.horizontalPadding(compact)
    rightPadding: leftPadding
    implicitWidth: Math.max(minWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(ApprovalButtonLogic.minHeight(compact), implicitContentHeight + topPadding + bottomPadding)
    font.family: Theme.fontFamily
    font.pointSize: Theme.textSize(ApprovalButtonLogic.fontSize(compact))
    font.weight: Font.DemiBold
    scale: ApprovalButtonLogic.scale(pressed, reduceMotion)
    opacity: ApprovalButtonLogic.opacity(pressed)

    Behavior on scale {
        enabled: !root.reduceMotion
        NumberAnimation {
            duration: ApprovalButtonLogic.pressDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ApprovalButtonLogic.curve
        }
    }
    Behavior on opacity {
        enabled: !root.reduceMotion
        NumberAnimation {
            duration: ApprovalButtonLogic.pressDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: ApprovalButtonLogic.curve
        }
    }

    contentItem: Text {
        text: root.text
        font: root.font
        color: root.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Behavior on color {
            enabled: !root.reduceMotion
            ColorAnimation {
                duration: ApprovalButtonLogic.hoverDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: ApprovalButtonLogic.curve
            }
        }
    }
    background: Item {
        GlassShape {
            anchors.fill: parent
            radius: 7
            color: root.fillColor
            Behavior on color {
                enabled: !root.reduceMotion
                ColorAnimation {
                    duration: ApprovalButtonLogic.hoverDuration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: ApprovalButtonLogic.curve
                }
            }
        }
        GlassShape {
            anchors.fill: parent
            radius: 7
            ringWidth: 0.5
            color: root.borderColor
        }
    }

    ClickableCursor {
        active: root.enabled
    }
}
